// The loader of the stored castle: the sector list, the sectors' metadata read at start,
// placing a sector with its metadata, and the generation hook that places each sector as
// its map chunk generates and lays the grass floor around the castle.
#include <string>

#include "engine/core/compress.h"
#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/world/schematics.h"
#include "tutorial/areas/areas.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/loader.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

using engine::v3i;

constexpr int kGrassChance = 51;  // one column in 51 gets a grass plant

// An offset of a metadata entry: a whole number inside the sector's box.
std::optional<int> offset(const engine::Value& v, int l) {
  // With l = 79, as load_region passes it, 0 and 79 are accepted, while 80, -1, 2.5 and a value
  // that is not a number give nothing.
  if (!v.is_number()) return std::nullopt;
  const double d = v.as_number();
  if (d != static_cast<int>(d) || d < 0 || d > l) return std::nullopt;
  return static_cast<int>(d);
}

}  // namespace

// Undoes write_sector_meta: decompresses, parses, then checks that there is a table of nodes. A
// failure at one of these steps gives an absent result. The size is not looked at here, and the
// entries are checked one by one in load_region.
std::optional<engine::Value> read_sector_meta(const std::string& bytes) {
  const std::optional<std::string> text = engine::decompress(bytes);
  if (!text) return std::nullopt;
  std::optional<engine::Value> record = engine::deserialize(*text);
  if (!record || !record->is_table() || !record->get("nodes").is_table()) return std::nullopt;
  return record;
}

std::string write_sector_meta(v3i size, const engine::Value& nodes) {
  engine::Value record = engine::Value::table();
  engine::Value s = engine::Value::table();
  s.set("x", size.x);
  s.set("y", size.y);
  s.set("z", size.z);
  record.set("size", s);
  record.set("nodes", nodes);
  // If the record cannot be serialized, an empty table is written instead; read_sector_meta turns
  // that down because it has no nodes.
  return engine::compress(engine::serialize(record).value_or("return {}"));
}

// The result is also the key into sector_data, so the reading at start and the callers of
// load_region must both take their path from here.
std::string Tutorial::sector_path(int k) const {
  return (map_directory / ("sector_" + std::to_string(k))).string();
}

std::optional<std::vector<v3i>> Tutorial::load_region(
    v3i minp, const std::string& path, engine::VoxelBuffer* buffer, std::string_view rotation,
    const engine::SchematicReplacements& replacements, bool force) {
  engine::Server& s = game_.server();
  const std::filesystem::path file = path + ".tvxs";
  std::optional<engine::PlaceResult> placed =
      buffer ? s.schematics().place_schematic_on_buffer(*buffer, minp, file, rotation, replacements,
                                                        force)
             : s.schematics().place_schematic(minp, file, rotation, replacements, force);
  if (!placed) {
    s.log().error("[tutorial] problem placing schematic on " + engine::text_of(minp) + ": " + path);
    return std::nullopt;
  }
  // A partial placement still counts as placed: the metadata follows and on_generated marks the
  // sector.
  if (*placed == engine::PlaceResult::Partial)
    s.log().action("[tutorial] schematic partionally loaded on " + engine::text_of(minp));

  const v3i maxp = minp + v3i{sector_size - 1, sector_size - 1, sector_size - 1};
  engine::Map& map = s.map();
  // A reset gives every cell of the box its stored metadata or none: a chest the player
  // placed keeps no inventory in the wall that replaced it.
  if (force)
    for (int x = minp.x; x <= maxp.x; ++x)
      for (int y = minp.y; y <= maxp.y; ++y)
        for (int z = minp.z; z <= maxp.z; ++z)
          if (const engine::BlockMeta* meta = map.find_meta({x, y, z}); meta && !meta->empty())
            map.meta({x, y, z})->clear();

  std::vector<v3i> spawners;
  auto record = sector_data.find(path);
  // A sector without a record is no failure: the empty list lets on_generated mark it, while an
  // absent result would not.
  if (record == sector_data.end()) return spawners;
  int skipped = 0;
  for (const engine::Value& entry : record->second.get("nodes").list_items()) {
    const std::optional<int> x = offset(entry.get("x"), sector_size - 1);
    const std::optional<int> y = offset(entry.get("y"), sector_size - 1);
    const std::optional<int> z = offset(entry.get("z"), sector_size - 1);
    // A bad offset leaves this null, as does a cell for which the map gives no metadata. Such an
    // entry is counted and passed over, so it does not cost the sector its other entries.
    engine::BlockMeta* meta = x && y && z ? map.meta(minp + v3i{*x, *y, *z}) : nullptr;
    if (!meta || !meta->from_table(entry.get("meta"))) {
      ++skipped;
      continue;
    }
    // The presence of the field decides, not its value. For sector 1 at (-32,-32,-32) an entry at
    // (35,33,32) gives the spawner position (3,1,0).
    if (entry.get("meta").get("fields").has("spawned")) spawners.push_back(minp + v3i{*x, *y, *z});
  }
  if (skipped)
    s.log().warning("[tutorial] " + std::to_string(skipped) + " metadata entries of " + path +
                    " could not be written.");
  s.log().action("[tutorial] schematic + metadata loaded on " + engine::text_of(minp));
  return spawners;
}

// Gathers the block changes of one chunk in the generation buffer and writes them back once at the
// end. The sectors come first, because the floor fills only those cells that are still air after
// them.
void Tutorial::on_generated(v3i minp, v3i maxp) {
  engine::Server& s = game_.server();
  engine::GenerationContext* ctx = s.mapgen().generation_context();
  if (!ctx) {
    s.log().error("[tutorial] the world loader ran outside chunk generation");
    return;
  }
  engine::VoxelBuffer& buffer = ctx->buffer();
  if (!state.loaded) state.loaded = engine::Value::table();
  bool changed = false;
  for (size_t i = 0; i < map_sector.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    if (state.loaded->get(engine::Key(k)).truthy()) continue;
    MapSector& sector = map_sector[i];
    if (!sector.maxp) sector.maxp = sector.origin + v3i{sector.l, sector.l, sector.l};
    const v3i lo = sector.origin, hi = *sector.maxp;
    // Both boxes include their upper corners, and being apart on one axis is enough to skip the
    // sector. A chunk that starts at x = 48 misses a sector that ends at -32 + 79 = 47.
    if (maxp.x < lo.x || minp.x > hi.x || maxp.y < lo.y || minp.y > hi.y || maxp.z < lo.z ||
        minp.z > hi.z)
      continue;
    // A sector that fails stays unmarked, so a later call whose chunk overlaps it tries again.
    if (std::optional<std::vector<v3i>> spawners =
            load_region(sector.origin, sector_path(k), &buffer)) {
      init_item_spawners(*spawners);
      state.loaded->set(engine::Key(k), true);
    }
    // Set after a failure too, so the chunk is written back and the record saved in either case.
    changed = true;
  }

  if (!debug_map_editing && minp.y <= 0 && maxp.y >= 0) {
    const engine::ContentId air = engine::kIdAir;
    const engine::Node grass{"default:dirt_with_grass", 0, 0}, plant{"default:grass_5", 0, 0};
    for (int x = minp.x; x <= maxp.x; ++x)
      for (int z = minp.z; z <= maxp.z; ++z) {
        const v3i floor{x, 0, z};
        if (buffer.get_id_at(floor) != air) continue;
        if (game_.areas && game_.areas->getAreasAtPos(engine::v3f(floor)).second > 0) continue;
        buffer.set_block_at(floor, grass);
        const v3i above{x, 1, z};
        // The air test comes first, so a column with a block at height 1 draws no random number.
        if (buffer.get_id_at(above) == air && s.random().next(0, kGrassChance - 1) == 0)
          buffer.set_block_at(above, plant);
      }
    changed = true;
  }

  if (!changed) return;
  // Light depends on the finished blocks, so this step follows the sectors and the floor and
  // precedes the write back.
  buffer.compute_light(minp, maxp, false);
  buffer.write_back(false);
  save_state();
}

void load_world_loader(Game& game) {
  engine::Server& s = game.server();
  Tutorial& t = *game.tutorial;
  // The nesting fixes the sector numbers, and with them the file names. x takes -32, 48, 128 and
  // 208, y takes -32 and 48, z takes -32, 48 and 128, which makes 4 * 2 * 3 = 24 sectors. The last
  // has i = 3, j = 1, m = 2 and so k = 18 + 3 + 2 + 1 = 24. Swapping two loops would pair files
  // with the wrong corners.
  for (int x = Tutorial::limits_min.x; x <= Tutorial::limits_max.x; x += Tutorial::sector_size)
    for (int y = Tutorial::limits_min.y; y <= Tutorial::limits_max.y; y += Tutorial::sector_size)
      for (int z = Tutorial::limits_min.z; z <= Tutorial::limits_max.z; z += Tutorial::sector_size)
        t.map_sector.push_back({.origin = {x, y, z}, .l = Tutorial::sector_size - 1, .maxp = {}});
  t.map_directory = s.package_path("tutorial").value_or(std::filesystem::path()) / "mapdata";
  // The metadata is read once here, so what a save writes during the run takes effect only after
  // the next start.
  for (size_t k = 1; k <= t.map_sector.size(); ++k) {
    const std::string path = t.sector_path(static_cast<int>(k));
    const std::optional<std::string> bytes = s.storage().read_file(path + ".meta");
    if (!bytes) continue;  // a sector without metadata
    if (std::optional<engine::Value> record = read_sector_meta(*bytes))
      t.sector_data[path] = *record;
    else
      s.log().error("[tutorial] " + path +
                    ".meta cannot be read; the sector is placed without its metadata.");
  }
  if (!t.state.loaded) t.state.loaded = engine::Value::table();
  t.debug_map_editing = s.settings().get_bool("tutorial_debug_map_editing", false);
  // The empty generator, no water, and a map chunk of exactly one sector (80 / 16 = 5).
  s.set_generator_setting("mg_name", "singlenode");
  s.set_generator_setting("water_level", "-31000");
  s.set_generator_setting("chunksize", std::to_string(Tutorial::sector_size / 16));
  s.hooks().generated.push_back([&t](v3i minp, v3i maxp, uint32_t) { t.on_generated(minp, maxp); });
  register_map_commands(game);
}

}  // namespace tutorial
