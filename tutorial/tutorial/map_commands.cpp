// The map commands for editing the stored castle: `treset` puts every sector back from
// its files, `tsave` writes the world into them (only with the file-access grant).
#include <string>

#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/world/area_loader.h"
#include "engine/world/schematics.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/loader.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

using engine::v3i;

constexpr const char* kPriv = "tutorialmap";

}  // namespace

bool Tutorial::load_schematic() {
  engine::Server& s = game_.server();
  bool ok = true;
  for (size_t i = 0; i < map_sector.size(); ++i) {
    const v3i origin = map_sector[i].origin;
    const v3i maxp = origin + v3i{map_sector[i].l, map_sector[i].l, map_sector[i].l};
    s.log().action("loading sector " + engine::text_of(origin));
    // A sector never generated is generated first (which places it unless it was placed
    // before), so that the reset writes the map and not half a million pending cells.
    s.area_loader().prepare_area_now(origin, maxp);
    engine::VoxelBuffer buffer(s.map());
    buffer.read_box(origin, maxp);
    if (!load_region(origin, sector_path(static_cast<int>(i) + 1), &buffer, "0", {}, true)) {
      s.log().error("[tutorial] error loading Tutorial World sector " + engine::text_of(origin));
      ok = false;
    }
    buffer.write_back(true);
    buffer.mark_sent();
  }
  return ok;
}

std::optional<int> Tutorial::save_region(v3i minp, v3i maxp, const std::string& filename) {
  engine::Server& s = game_.server();
  if (!unrestricted) return std::nullopt;
  // A box never generated would be saved as cells not loaded, losing what its files
  // held: it is generated first (which places its stored sector).
  s.area_loader().prepare_area_now(minp, maxp);
  if (!s.schematics().write_schematic(minp, maxp, {}, filename + ".tvxs", {}, &*unrestricted)) {
    s.log().error("[tutorial] problem creating schematic on " + engine::text_of(minp) + ": " +
                  filename);
    return std::nullopt;
  }
  engine::VoxelBuffer buffer(s.map());
  buffer.read_box(minp, maxp);  // loads the box's sections
  engine::Value nodes = engine::Value::table();
  int count = 0;
  for (int x = minp.x; x <= maxp.x; ++x)
    for (int y = minp.y; y <= maxp.y; ++y)
      for (int z = minp.z; z <= maxp.z; ++z) {
        const v3i p{x, y, z};
        const engine::ContentId id = buffer.get_id_at(p);
        if (id == engine::kIdAir || id == engine::kIdIgnore) continue;
        const engine::BlockMeta* meta = s.map().find_meta(p);
        if (!meta || meta->empty()) continue;
        bool has_slot = false;
        for (const std::string& list : meta->inventory().lists())
          has_slot = has_slot || meta->inventory().get_size(list) > 0;
        if (meta->fields().empty() && !has_slot) continue;
        engine::Value entry = engine::Value::table();
        entry.set("x", x - minp.x);
        entry.set("y", y - minp.y);
        entry.set("z", z - minp.z);
        entry.set("meta", meta->to_table());
        nodes.push_back(entry);
        ++count;
      }
  const std::string meta_path = filename + ".meta";
  if (count == 0) {
    // An older file would put its entries into blocks that no longer carry them.
    if (!unrestricted->remove_file(meta_path)) return std::nullopt;
    s.log().action("[tutorial] schematic (no metadata) saved: " + filename);
    return 0;
  }
  if (!unrestricted->write_file(meta_path, write_sector_meta(maxp - minp, nodes))) {
    s.log().error("Couldn't write to \"" + meta_path + "\"");
    return std::nullopt;
  }
  s.log().action("[tutorial] schematic + metadata saved: " + filename);
  return count;
}

bool Tutorial::save_schematic() {
  bool ok = true;
  for (size_t i = 0; i < map_sector.size(); ++i) {
    const v3i origin = map_sector[i].origin;
    const int l = map_sector[i].l;
    ok = save_region(origin, origin + v3i{l, l, l}, sector_path(static_cast<int>(i) + 1)) && ok;
  }
  return ok;
}

void register_map_commands(Game& game) {
  engine::Server& s = game.server();
  Tutorial& t = *game.tutorial;
  const engine::Translator S = s.translator("tutorial");
  s.commands().register_chat_command(
      "treset", {.params = "",
                 .description = S("Resets the tutorial map"),
                 .privs = {kPriv},
                 .func = [&t, S](const std::string&, const std::string&) {
                   return engine::CommandResult{
                       true, t.load_schematic()
                                 ? S("Tutorial World schematic loaded")
                                 : S("An error occurred while loading Tutorial World schematic")};
                 }});
  // Saving writes into the package folder, which only the server owner's grant allows.
  if (!t.unrestricted) return;
  s.commands().register_chat_command(
      "tsave", {.params = "",
                .description = S("Saves the tutorial map"),
                .privs = {kPriv},
                .func = [&t, S](const std::string&, const std::string&) {
                  return engine::CommandResult{
                      true, t.save_schematic()
                                ? S("Tutorial World schematic saved")
                                : S("An error occurred while saving Tutorial World schematic")};
                }});
}

}  // namespace tutorial
