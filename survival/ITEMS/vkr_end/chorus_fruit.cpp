// The chorus fruit: eaten through the game's eat procedure, it teleports the eater to a free
// spot on top of a block nearby.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

constexpr int kTries = 16;
constexpr int kReach = 8;       // the box of cells tried: 8 on every side of the eater
constexpr int kScanCells = 17;  // the chosen cell and the 16 below it
constexpr double kFoodPoints = 4;

// A cell a teleported player may stand in: walkable-through, no liquid, harmless.
bool safe(const engine::NodeDef& def) {
  return !def.blocks_movement && !def.is_liquid() && def.damage_per_second <= 0;
}

}  // namespace

bool VkrEnd::random_teleport(const engine::ObjectRef& object) {
  if (!object || !object->is_valid()) return false;
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const engine::v3f p = object->get_pos();
  const auto x0 = static_cast<int64_t>(std::floor(p.x + 0.5));
  const auto z0 = static_cast<int64_t>(std::floor(p.z + 0.5));
  const auto y0 = static_cast<int64_t>(std::ceil(p.y));
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const auto x = static_cast<int32_t>(s.random().next_int(x0 - kReach, x0 + kReach));
    const auto y = static_cast<int32_t>(s.random().next_int(y0 - kReach, y0 + kReach));
    const auto z = static_cast<int32_t>(s.random().next_int(z0 - kReach, z0 + kReach));
    // Down from the chosen cell to the first block that blocks movement.
    std::vector<const engine::NodeDef*> passed;  // the defs of the cells above the ground
    std::optional<int32_t> ground;
    for (int i = 0; i < kScanCells; ++i) {
      const std::string name = map.get_block({x, y - i, z}).name;
      const engine::NodeDef* def = reg.block(name);
      if (name == "vkr_core:void" || name == "ignore" || !def) break;
      if (def->blocks_movement) {
        ground = y - i;
        break;
      }
      passed.push_back(def);
    }
    // The two cells right above the ground are the last two passed.
    if (!ground || passed.size() < 2) continue;
    if (!safe(*passed[passed.size() - 1]) || !safe(*passed[passed.size() - 2])) continue;
    const engine::v3f to{static_cast<double>(x), *ground + 0.5, static_cast<double>(z)};
    object->set_pos(to);
    engine::SoundParams at;
    at.pos = to;
    at.distance = 16;
    s.screens().play_sound({"vkr_end_teleport", 0.8}, at);
    return true;
  }
  return false;
}

engine::ItemStack VkrEnd::eat_chorus_fruit(engine::ItemStack stack, const engine::ObjectRef& user,
                                           const engine::PointedThing& pointed) {
  engine::Server& s = game_.server();
  engine::Player* player = engine::player_of(user);
  if (player && pointed.is_node() && !player->controls().sneak) {
    const engine::Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* def = s.registry().block(under.name);
    if (def && def->on_right_click) {
      auto handler = def->on_right_click;
      std::optional<engine::ItemStack> result = handler(pointed.under, under, user, stack, pointed);
      return result ? *result : stack;
    }
  }
  const int count = stack.get_count();
  engine::ItemStack eaten =
      s.interact().eat_procedure()(kFoodPoints, "", std::move(stack), user, pointed);
  if (eaten.get_count() != count || eaten.get_name() != vkr_end::kChorusFruit || creative())
    random_teleport(user);
  return eaten;
}

}  // namespace survival
