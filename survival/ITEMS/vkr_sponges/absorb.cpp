// The sponges' absorption: draining the water of the cube around a cell, the dry sponge's
// place handler, and the timed rule for dry sponges that water reaches later.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_sponges/sponges_internal.h"
#include "survival/ITEMS/vkr_sponges/vkr_sponges.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/game.h"

namespace survival::vkr_sponges {

namespace {

using engine::v3i;

// What a drain of the cube around a cell takes (or would take).
struct Drained {
  int river = 0;
  int other = 0;
  bool any() const { return river + other > 0; }
};

bool is_river_water(const std::string& name) {
  return name == kRiverWaterSource || name == kRiverWaterFlowing;
}

// Counts the water blocks of the cube around `centre` and, with `drain`, sets them to air.
// A player's drain leaves the cells protected against that player as they are; a drain
// without a player (the timed rule) takes every water block.
Drained drain_cube(Game& game, v3i centre, const std::string& player, bool drain) {
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  engine::Map& map = s.map();
  Drained out;
  for (int dx = -kAbsorbReach; dx <= kAbsorbReach; ++dx)
    for (int dy = -kAbsorbReach; dy <= kAbsorbReach; ++dy)
      for (int dz = -kAbsorbReach; dz <= kAbsorbReach; ++dz) {
        const v3i at = centre + v3i{dx, dy, dz};
        const std::string name = map.get_block(at).name;
        if (reg.group_rating(name, "water") == 0) continue;
        if (!player.empty() && s.interact().is_protected(at, player)) continue;
        (is_river_water(name) ? out.river : out.other) += 1;
        if (drain) map.remove_block(at);
      }
  return out;
}

// The wet sponge that a drain turns a sponge into: the riverwaterlogged one when more river
// water than other water went (and the game has it), else the waterlogged one.
std::string wet_sponge_for(const engine::Registry& reg, const Drained& d) {
  if (d.river > d.other && reg.block(kSpongeWetRiverWater)) return kSpongeWetRiverWater;
  return kSpongeWet;
}

// Water in the cell or among its 26 neighbours.
bool water_within_one(Game& game, v3i centre) {
  engine::Server& s = game.server();
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        if (s.registry().group_rating(s.map().get_block(centre + v3i{dx, dy, dz}).name, "water"))
          return true;
  return false;
}

std::optional<engine::ItemStack> place_sponge(Game& game, engine::ItemStack stack,
                                              const engine::ObjectRef& placer,
                                              const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  const engine::Player* player = engine::player_of(placer);
  if (player && !player->controls().sneak && under_def && under_def->on_right_click) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }

  // The sponge lands where ordinary placement puts it: in the pointed block when that is
  // replaceable, else in front of the face; the water test and the drain centre on that
  // cell.
  const v3i target = under_def && under_def->replaceable ? pointed.under : pointed.above;
  const std::string name = player ? player->name() : "";
  const Drained found =
      water_within_one(game, target) ? drain_cube(game, target, name, false) : Drained{};
  if (!found.any()) return s.interact().place_block_item(std::move(stack), placer, pointed).first;

  // Placed first: a refused placement (protected or occupied cell) drains nothing and
  // keeps the stack.
  engine::ItemStack wet(wet_sponge_for(reg, found));
  const std::optional<v3i> placed = s.interact().place_block_item(wet, placer, pointed).second;
  if (!placed) return stack;
  drain_cube(game, *placed, name, true);
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

}  // namespace

engine::OnPlace sponge_place_handler(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) {
    return place_sponge(game, std::move(stack), placer, pointed);
  };
}

void register_absorb_rule(Game& game) {
  engine::TimedRule rule;
  rule.label = kAbsorbRule;
  rule.nodes = {kSponge};
  rule.neighbors = {"group:water"};
  rule.interval = 1;
  rule.chance = 1;
  rule.action = [&game](v3i pos, const engine::Node&, int, int) {
    const Drained d = drain_cube(game, pos, "", true);
    if (d.any())
      game.server().map().set_block(
          pos, engine::Node{wet_sponge_for(game.server().registry(), d), 0, 0});
  };
  game.server().rules().register_timed_rule(std::move(rule));
}

}  // namespace survival::vkr_sponges
