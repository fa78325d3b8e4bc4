// Each player's bed spawn, kept as position text in player metadata, and the respawn hook
// that uses it while the bed is still there and free.
#include <string>

#include "engine/core/defs.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"
#include "survival/game.h"

namespace survival {

namespace {

// A new bed spawn closer than this to the stored one counts as the same.
constexpr double kSameSpawn = 0.1;

// The block of a cell, loading the cell's section first when it is not in memory.
engine::Node read_cell(engine::Map& map, engine::v3i cell) {
  engine::Node node = map.get_block(cell);
  if (node.name != "ignore") return node;
  engine::VoxelBuffer buffer(map);
  buffer.read_box(cell, cell);
  return map.get_block(cell);
}

// A cell to stand in: nothing that blocks movement or hurts. A block without a definition
// (never generated, or of no package) counts as blocking.
bool cell_is_free(const engine::Registry& reg, const engine::Node& node) {
  const engine::NodeDef* def = reg.block(node.name);
  return def && !def->blocks_movement && def->damage_per_second <= 0;
}

}  // namespace

VkrSpawn::VkrSpawn(Game& game) : game_(game), tr_(game.server().translator("vkr_spawn")) {}

std::optional<engine::v3f> VkrSpawn::stored_spawn(const engine::Player& player) const {
  const std::string text = player.meta().get_string(kSpawnKey);
  if (text.empty()) return std::nullopt;
  const std::optional<std::array<double, 3>> p = engine::text_to_pos(text);
  if (!p) return std::nullopt;
  return engine::v3f{(*p)[0], (*p)[1], (*p)[2]};
}

std::pair<engine::v3f, bool> VkrSpawn::get_spawn_pos(engine::Object* object) {
  engine::Player* player = engine::player_of(object);
  if (player)
    if (std::optional<engine::v3f> bed = stored_spawn(*player)) return {*bed, true};
  return {get_world_spawn_pos(), false};
}

bool VkrSpawn::set_spawn_pos(engine::Player& player, std::optional<engine::v3f> pos, bool message) {
  engine::Server& s = game_.server();
  if (!pos) {
    const bool changed = !player.meta().get_string(kSpawnKey).empty();
    if (changed && message) s.screens().send_chat(player.name(), tr_("Respawn position cleared!"));
    player.meta().set_string(kSpawnKey, "");
    return changed;
  }
  const std::optional<engine::v3f> old = stored_spawn(player);
  const bool changed = !old || engine::distance(*old, *pos) > kSameSpawn;
  if (changed && message) s.screens().send_chat(player.name(), tr_("New respawn position set!"));
  player.meta().set_string(kSpawnKey, engine::pos_to_text({pos->x, pos->y, pos->z}));
  return changed;
}

// Without a usable bed the platform's spawn rule places the player; when this run's world
// spawn lies elsewhere (the one void damage and the End portal use), the log says so, so
// that the respawn does not seem to contradict the logged world spawn.
void VkrSpawn::log_platform_respawn(const engine::Player& player) const {
  engine::Server& s = game_.server();
  if (!cached_) return;
  if (std::optional<std::string> fixed = s.settings().get("static_spawnpoint"))
    if (engine::text_to_pos(*fixed)) return;  // the platform's rule uses it as well
  s.log().action("[vkr_spawn] " + player.name() +
                 " respawns where the platform's spawn rule puts new players, not at the world "
                 "spawn " +
                 engine::pos_to_text({cached_->x, cached_->y, cached_->z}) +
                 " (that one serves void damage and the End portal): " +
                 (stored_spawn(player) ? "the bed spawn is not usable" : "no bed spawn"));
}

bool VkrSpawn::on_respawn(engine::Player& player) {
  const auto [spawn, is_bed] = get_spawn_pos(&player);
  if (!is_bed) {
    log_platform_respawn(player);
    return false;
  }
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  const engine::v3i cell = engine::cell_of(spawn);
  const engine::Node bed = read_cell(s.map(), cell);
  const engine::Node above1 = read_cell(s.map(), cell + engine::v3i{0, 1, 0});
  const engine::Node above2 = read_cell(s.map(), cell + engine::v3i{0, 2, 0});
  const engine::NodeDef* bed_def = reg.block(bed.name);
  const int bed_group = bed_def ? bed_def->group("bed") : 0;
  const bool bed_there = bed_group == 1 || bed_group == 2;
  const bool free = cell_is_free(reg, above1) && cell_is_free(reg, above2);
  if (bed_there && free) {
    player.set_pos(spawn);
    return true;
  }
  log_platform_respawn(player);
  if (!bed_there) set_spawn_pos(player, std::nullopt, false);
  s.screens().send_chat(player.name(), tr_("Your spawn bed was missing or blocked."));
  return false;
}

void load_vkr_spawn(Game& game) {
  game.vkr_spawn = std::make_unique<VkrSpawn>(game);
  VkrSpawn& spawn = *game.vkr_spawn;
  game.server().hooks().respawn.push_back(
      [&spawn](engine::Player& p) { return spawn.on_respawn(p); });
  // End portals in the End lead back to these positions.
  if (game.vkr_portals) {
    game.vkr_portals->get_spawn_pos = [&spawn](engine::Object* player) {
      return spawn.get_spawn_pos(player).first;
    };
    game.vkr_portals->get_world_spawn_pos = [&spawn] { return spawn.get_world_spawn_pos(); };
  }
}

}  // namespace survival
