// Concrete powder meeting water: placed against water it goes down as concrete at once,
// and powder with water among its 26 surrounding cells hardens by a timed rule.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_colorblocks/colorblocks_internal.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/game.h"

namespace survival {

namespace {

// The registered block that the powder block `name` hardens into, or "" when it has none.
std::string harden_target(const engine::Registry& reg, const std::string& name) {
  const engine::NodeDef* def = reg.block(name);
  if (!def) return "";
  const engine::Value& to = vkr_colorblocks::kHardenTo.value(*def);
  if (!to.is_string() || !reg.block(to.as_string())) return "";
  return to.as_string();
}

std::optional<engine::ItemStack> place_powder(Game& game, engine::ItemStack stack,
                                              const engine::ObjectRef& placer,
                                              const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();

  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  const engine::Player* player = engine::player_of(placer);
  if (player && !player->controls().sneak && under_def && under_def->on_right_click) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }

  // The stack goes down as the concrete when the cell in front of the face is water; the
  // player's stack keeps the powder's name.
  const std::string powder = stack.get_name();
  if (reg.group_rating(map.get_block(pointed.above).name, "water") != 0) {
    const std::string concrete = harden_target(reg, reg.resolve_alias(powder));
    if (!concrete.empty()) stack.set_name(concrete);
  }
  engine::ItemStack left = s.interact().place_block_item(std::move(stack), placer, pointed).first;
  if (!left.is_empty()) left.set_name(powder);
  return left;
}

// Swaps the powder for its concrete in place, keeping the state byte.
void harden(Game& game, engine::v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  const std::string concrete = harden_target(s.registry(), node.name);
  if (concrete.empty()) return;
  s.map().swap_block(pos, engine::Node{concrete, node.light, node.state});
}

}  // namespace

engine::OnPlace concrete_powder_place_handler(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) {
    return place_powder(game, std::move(stack), placer, pointed);
  };
}

void register_hardening_rule(Game& game) {
  engine::TimedRule rule;
  rule.label = kHardeningRule;
  rule.nodes = {"group:concrete_powder"};
  rule.neighbors = {"group:water"};
  rule.interval = 1;
  rule.chance = 1;
  rule.action = [&game](engine::v3i pos, const engine::Node& node, int, int) {
    harden(game, pos, node);
  };
  game.server().rules().register_timed_rule(std::move(rule));
}

}  // namespace survival
