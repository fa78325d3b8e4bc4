// The fire package's loader (the fire blocks and rules first, then the starters), the fire
// setting, lighting fire for the starters and the spreading search.
#include "survival/ITEMS/vkr_fire/vkr_fire.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/ITEMS/vkr_fire/fire_internal.h"
#include "survival/game.h"

namespace survival {

// Turns the settings into the two switches, places fire blocks, and wires the package into the
// game. set_fire places one fire at a pointed face, while spread and lava_ignite only choose boxes
// and leave the search to spread_in_box. load_vkr_fire creates the VkrFire object first, because
// the registrations and the ambience callbacks all work on that one object.
VkrFire::VkrFire(Game& game) : game_(game) {
  const engine::Settings& settings = game.server().settings();
  fire_enabled = settings.has("enable_fire") ? settings.get_bool("enable_fire", true)
                                             : !settings.get_bool("disable_fire", false);
  flame_sound = settings.get_bool("flame_sound", true);
}

void VkrFire::set_fire(const engine::PointedThing& pointed, const engine::ObjectRef& player) {
  if (!pointed.is_node()) return;
  engine::Server& s = game_.server();
  const engine::v3i cell = pointed.above;
  const std::string name = player ? player->player_name() : std::string();
  // Protection is tested before the cell's content, so a try on a protected cell is recorded even
  // when the cell is not air.
  if (s.interact().is_protected(cell, name)) {
    s.interact().record_protection_violation(cell, name);
    return;
  }
  if (s.map().get_block(cell).name == "air")
    s.map().set_block(cell, engine::Node{vkr_fire::kFire, 0, 0});
}

bool VkrFire::spread_in_box(engine::v3i p1, engine::v3i p2, bool lava) {
  engine::Server& s = game_.server();
  std::vector<engine::v3i> candidates = s.queries().find_in_area(p1, p2, {"air"}).positions;
  const std::vector<std::string> fuel =
      lava ? std::vector<std::string>{"group:flammable", "group:flammable_lava"}
           : std::vector<std::string>{"group:flammable"};
  while (!candidates.empty()) {
    // The upper bound is size - 1, which the loop condition keeps from falling below 0.
    const auto i =
        static_cast<size_t>(s.random().next(0, static_cast<int64_t>(candidates.size()) - 1));
    const engine::v3i cell = candidates[i];
    // Moving the last candidate into the drawn slot removes the drawn one without shifting the
    // rest: drawing index 1 of 5 moves the fifth there and leaves 4. No cell is tried twice, so
    // the loop ends.
    candidates[i] = candidates.back();
    candidates.pop_back();
    const engine::v3i one{1, 1, 1};
    // The neighbourhood reaches one block along each axis, so fuel that touches only diagonally
    // also counts.
    if (!s.queries().find_in_area(cell - one, cell + one, fuel).positions.empty()) {
      s.map().set_block(cell, engine::Node{vkr_fire::kFire, 0, 0});
      return true;
    }
  }
  return false;
}

bool VkrFire::spread(engine::v3i pos) {
  const AreaBox box = fire_box(pos);
  return spread_in_box(box.p1, box.p2, false);
}

bool VkrFire::lava_ignite(engine::v3i pos) {
  // A hit in the near layer ends the call, so one call lights at most one fire.
  if (spread_in_box(pos + engine::v3i{-1, 1, -1}, pos + engine::v3i{1, 1, 1}, true)) return true;
  return spread_in_box(pos + engine::v3i{-2, 2, -2}, pos + engine::v3i{2, 2, 2}, true);
}

void load_vkr_fire(Game& game) {
  engine::Server& s = game.server();
  game.vkr_fire = std::make_unique<VkrFire>(game);
  VkrFire& fire = *game.vkr_fire;
  register_fire_blocks(game, fire);
  register_fire_rules(game, fire);
  register_fire_starters(game);
  if (fire.flame_sound) {
    // The callbacks hold a reference to the object owned by game.vkr_fire, so that object must
    // outlive them.
    s.scheduler().on_step([&fire](double dtime) { fire.ambience_step(dtime); });
    // Without this, a departed player's handle would stay in the map, as ambience_step visits only
    // connected players.
    s.hooks().leave.push_back(
        [&fire](engine::Player& p, bool) { fire.stop_player_sound(p.name()); });
  }
}

}  // namespace survival
