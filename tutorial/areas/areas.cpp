// The named areas: reading areas.dat and looking up the areas that hold a position.
#include "tutorial/areas/areas.h"

#include <chrono>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/table_text.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

constexpr const char* kFile = "areas.dat";

// A corner needs all three coordinates as numbers; if one is missing or of another type the result
// is nothing, not a corner with a zero in it.
std::optional<engine::v3f> corner(const engine::Value& v) {
  const engine::Value &x = v.get("x"), &y = v.get("y"), &z = v.get("z");
  if (!x.is_number() || !y.is_number() || !z.is_number()) return std::nullopt;
  return engine::v3f{x.as_number(), y.as_number(), z.as_number()};
}

}  // namespace

std::string area_id_text(const engine::Key& key) {
  return key.is_number() ? engine::fmt_plain(key.number()) : key.string();
}

std::optional<std::map<std::string, Area>> read_areas(const std::string& text,
                                                      engine::Logger& log) {
  // Nothing is returned both for text that cannot be parsed and for a value that is no table. An
  // empty table is valid and gives an empty map.
  const std::optional<engine::Value> v = engine::deserialize(text);
  if (!v || !v->is_table()) return std::nullopt;
  std::map<std::string, Area> out;
  for (const auto& [key, record] : *v->table_ptr()) {
    const std::string id = area_id_text(key);
    const std::optional<engine::v3f> pos1 = corner(record.get("pos1"));
    const std::optional<engine::v3f> pos2 = corner(record.get("pos2"));
    if (!record.get("name").is_string() || !pos1 || !pos2) {
      log.warning("[areas] The area " + id + " has no name or no corners; it is skipped.");
      continue;
    }
    // A number key 1 and a text key "1" both become the id "1", and the record visited last then
    // wins. The corners are stored as written, and Area::contains needs pos1 to be the lower one
    // on each axis.
    out[id] = Area{record.get("name").as_string(), *pos1, *pos2};
  }
  return out;
}

std::optional<std::string> Areas::load() {
  engine::Server& s = game_.server();
  const std::optional<std::filesystem::path> folder = s.package_path("areas");
  // Without a package folder the bare file name serves only for the error text; no read is tried.
  const std::string path = folder ? (*folder / kFile).string() : kFile;
  const std::optional<std::string> text = folder ? s.storage().read_file(path) : std::nullopt;
  if (!text) return path + ": " + (folder ? s.storage().last_file_error() : "no package folder");
  std::optional<std::map<std::string, Area>> read = read_areas(*text, s.log());
  if (!read) s.log().warning("[areas] " + path + " is not a table of areas; there are none.");
  // A file that opens but holds no table empties the list and still counts as loaded, unlike a
  // file that cannot be read, which returned above.
  areas = read ? std::move(*read) : std::map<std::string, Area>{};
  return std::nullopt;
}

std::pair<std::map<std::string, Area>, int> Areas::getAreasAtPos(engine::v3f pos) const {
  std::map<std::string, Area> out;
  for (const auto& [id, area] : areas)
    if (area.contains(pos)) out.emplace(id, area);
  // Counted before the map is moved into the result, as its size cannot be relied on afterwards.
  const int count = static_cast<int>(out.size());
  return {std::move(out), count};
}

void load_areas(Game& game) {
  engine::Server& s = game.server();
  const auto start = std::chrono::steady_clock::now();
  game.areas = std::make_unique<Areas>(game);
  Areas& a = *game.areas;
  // Set before the step callback is registered, because display_text gives an empty text while
  // there is no translator.
  a.tr_.emplace(s.translator("areas"));
  // A missing list is no fault: the tutorial then has no areas.
  if (std::optional<std::string> error = a.load())
    s.log().info("[areas] No areas: " + *error + ".");
  if (s.settings().get_bool("log_mod", false)) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.log().action("Modified areas mod loaded in " + engine::fmt_plain(seconds) + "s.");
  }
  // Both callbacks hold a reference to the object owned by game.areas, so it must not be replaced
  // while the server can still call them.
  s.scheduler().on_step([&a](double) { a.on_step(); });
  s.hooks().leave.push_back([&a](engine::Player& p, bool) { a.on_leave(p); });
}

}  // namespace tutorial
