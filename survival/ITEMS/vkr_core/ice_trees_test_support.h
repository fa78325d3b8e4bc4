// Test support for the cold blocks and the trees: a world with the game's packages and
// stand-ins for the blocks of packages that are not in the game yet (flowing water, the
// soils, a slab, farmland, a dead bush, glass, the snowball), and placing as a player.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival::testing {

inline constexpr const char* kDeadBush = "test:dead_bush";
inline constexpr const char* kSlab = "test:slab";
inline constexpr const char* kLamp = "test:lamp";  // block light 14, like a glowing block

namespace cold_trees_detail {

inline bool absent(engine::Registry& reg, const std::string& name) {
  return reg.item(name) == nullptr;
}

inline void add_block(engine::Registry& reg, engine::NodeDef def) {
  if (absent(reg, def.name.substr(1))) reg.register_block(std::move(def));
}

inline engine::NodeDef block(const char* name, engine::Groups groups, double hardness = 0.5) {
  engine::NodeDef def = engine::testing::test_block(name, std::move(groups));
  vkr_autogroup::kHardness.set(def, hardness);
  return def;
}

// A block that is lower than a full cell: never `solid`.
inline engine::NodeDef low_block(const char* name, engine::Groups groups, double top) {
  engine::NodeDef def = block(name, std::move(groups));
  def.drawtype = "nodebox";
  def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, top, 0.5}}});
  return def;
}

inline void register_standins(engine::Server& s) {
  engine::Registry& reg = s.registry();
  if (absent(reg, "vkr_throwing:snowball")) {
    engine::ItemDef ball;
    ball.name = ":vkr_throwing:snowball";
    ball.description = "Snowball";
    reg.register_craft_item(ball);
  }
  // Water that flows, so that it can take top snow.
  for (const bool source : {true, false}) {
    engine::NodeDef water =
        engine::testing::test_block(source ? ":vkr_core:water_source" : ":vkr_core:water_flowing",
                                    {{"water", 3}, {"liquid", 3}});
    water.diggable = false;
    water.pointable = false;
    water.blocks_movement = false;
    water.carries_light = true;
    water.liquid.kind = source ? engine::LiquidKind::Source : engine::LiquidKind::Flowing;
    water.liquid.source = "vkr_core:water_source";
    water.liquid.flowing = "vkr_core:water_flowing";
    water.liquid.viscosity = 1;
    if (!source) water.state_mode = engine::StateMode::LiquidLevel;
    water.drop = engine::Drop(std::string());
    vkr_autogroup::kHardness.set(water, -1.0);
    add_block(reg, water);
  }
  add_block(reg, block(":vkr_core:dirt", {{"handy", 1}, {"shovely", 1}, {"dirt", 1}, {"soil", 1}}));
  add_block(reg, block(":vkr_core:coarse_dirt", {{"handy", 1}, {"shovely", 1}, {"dirt", 3}}));
  add_block(reg, block(":vkr_core:sand", {{"handy", 1}, {"shovely", 1}, {"sand", 1}}));
  add_block(reg, block(":vkr_core:podzol", {{"handy", 1}, {"shovely", 3}}));
  add_block(reg, block(":vkr_core:podzol_snow", {{"handy", 1}, {"shovely", 3}}));
  engine::NodeDef grass =
      block(":vkr_core:dirt_with_grass", {{"handy", 1}, {"shovely", 1}, {"grass_block", 1}});
  vkr_core::kSnowed.set(grass, std::string("vkr_core:dirt_with_grass_snow"));
  add_block(reg, grass);
  engine::NodeDef snowed =
      block(":vkr_core:dirt_with_grass_snow",
            {{"handy", 1}, {"shovely", 1}, {"grass_block", 1}, {"grass_block_snow", 1}});
  vkr_core::kSnowless.set(snowed, std::string("vkr_core:dirt_with_grass"));
  add_block(reg, snowed);
  add_block(reg, low_block(":vkr_core:grass_path", {{"handy", 1}, {"shovely", 1}}, 0.4375));
  add_block(reg, low_block(":vkr_farming:soil", {{"handy", 1}, {"shovely", 1}}, 0.4375));
  add_block(reg, low_block(":test:slab", {{"pickaxey", 1}, {"slab", 1}}, 0));
  engine::NodeDef glass = block(":vkr_core:glass", {{"handy", 1}, {"glass", 1}}, 0.3);
  glass.carries_light = true;
  glass.sunlight_passes = true;
  add_block(reg, glass);
  engine::NodeDef lamp = block(":test:lamp", {{"handy", 1}});
  lamp.light_source = 14;
  add_block(reg, lamp);
  engine::NodeDef void_block = block(":vkr_core:void", {}, -1);
  void_block.diggable = false;
  add_block(reg, void_block);
  engine::NodeDef bush = block(":test:dead_bush", {{"dig_immediate", 3}}, 0);
  bush.replaceable = true;
  bush.blocks_movement = false;
  bush.carries_light = true;
  bush.sunlight_passes = true;
  add_block(reg, bush);
}

}  // namespace cold_trees_detail

// Every package of the game, these stand-ins and the shared ones before the digging-time
// pass (so that the pass gives them `solid` as it would the real blocks).
inline SurvivalWorldOptions cold_trees_options(std::map<std::string, std::string> settings = {}) {
  SurvivalWorldOptions o = with_standins(std::move(settings));
  o.inserted.insert(
      o.inserted.begin(),
      engine::testing::test_package("cold_trees_standins", cold_trees_detail::register_standins));
  return o;
}

// Puts the stack into the wielded slot, places it against the face of `under` toward `above`
// through the player's secondary request and gives back what the wielded slot holds then.
inline engine::ItemStack place_as_player(SurvivalWorld& w, engine::Player& p,
                                         const engine::ItemStack& stack, engine::v3i under,
                                         engine::v3i above) {
  wield(p, stack);
  look_at(p, engine::v3f(under));
  EXPECT_TRUE(w.server().interact().secondary(p, engine::PointedThing::node(under, above)));
  return p.wielded();
}

// Digs the block as a player does (a punch, then the dig finished at its time), looking at a
// point just above the cell's floor, which thin blocks such as one layer of snow fill.
inline bool dig_low_block(SurvivalWorld& w, engine::Player& p, engine::v3i pos) {
  engine::Interact& interact = w.server().interact();
  look_at(p, engine::v3f(pos) + engine::v3f{0, -0.45, 0});
  const engine::PointedThing pointed = interact.pointed_from_player(p);
  EXPECT_TRUE(pointed.is_node() && pointed.under == pos)
      << "the player does not point at the block";
  if (!interact.primary(p, pointed) || !p.dig) return false;
  w.step_seconds(interact.player_dig_params(p, w.server().map().get_block(pos)).params.time);
  return interact.dig_finish(p, pos);
}

// Cells of the floor layer (y = 0) around the player at the origin, all within reach.
inline std::vector<engine::v3i> floor_cells_in_reach() {
  std::vector<engine::v3i> out;
  for (int z : {-3, -2, 2, 3})
    for (int x = -3; x <= 3; ++x) out.push_back({x, 0, z});
  return out;
}

inline void set_sneak(engine::Player& p, bool sneak) {
  engine::Controls c = p.controls();
  c.sneak = sneak;
  p.set_controls(c);
}

}  // namespace survival::testing
