// Test support for the interaction tests: a small world with a floor of stone around the
// origin, a few test blocks and tools, and a joined player standing on the floor.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"

namespace engine::testing {

// A tool profile with one dig ability.
inline ToolProfile dig_profile(const std::string& group, std::map<int, double> times, int uses,
                               int max_level = 1) {
  ToolProfile p;
  p.dig[group] = DigAbility{std::move(times), uses, max_level};
  return p;
}

// The package "t": t:stone (cracky 3), t:dirt (crumbly 2), t:leaves (snappy 3,
// dig_immediate 3), t:water (a liquid, not pointable), t:grass (replaceable), the bare
// hand "" (crumbly 2 in 1 s; snappy 3 in 0.4 s) and t:pick (cracky 3 in 0.6 s, 60 uses,
// "t_breaks" when it breaks). `extra` registers what a test needs on top.
inline PackageSpec interact_package(std::function<void(Server&)> extra = {}) {
  return test_package("t", [extra](Server& s) {
    Registry& reg = s.registry();
    NodeDef stone = test_block("t:stone", {{"cracky", 3}});
    stone.sounds["dug"] = SoundSpec{"t_stone_dug", 1.0};
    reg.register_block(stone);
    reg.register_block(test_block("t:dirt", {{"crumbly", 2}}));
    reg.register_block(test_block("t:leaves", {{"snappy", 3}, {"dig_immediate", 3}}));
    NodeDef water = test_block("t:water", {});
    water.pointable = false;
    water.blocks_movement = false;
    water.diggable = false;
    water.liquid.kind = LiquidKind::Source;
    water.liquid.source = "t:water";
    reg.register_block(water);
    NodeDef grass = test_block("t:grass", {{"snappy", 3}});
    grass.replaceable = true;
    grass.blocks_movement = false;
    reg.register_block(grass);
    reg.register_alias("mapgen_stone", "t:stone");

    ItemDef hand;
    hand.name = ":";
    ToolProfile hp = dig_profile("crumbly", {{2, 1.0}}, 0);
    hp.dig["snappy"] = DigAbility{{{3, 0.4}}, 0, 1};
    hp.damage["fleshy"] = 1;
    hand.tool = hp;
    reg.register_item(hand);

    ItemDef pick;
    pick.name = "t:pick";
    pick.tool = dig_profile("cracky", {{3, 0.6}}, 60, 0);
    pick.tool->damage["fleshy"] = 4;
    pick.sounds["breaks"] = SoundSpec{"t_breaks", 1.0};
    reg.register_tool(pick);

    ItemDef stick;
    stick.name = "t:stick";
    reg.register_craft_item(stick);
    if (extra) extra(s);
  });
}

// Loads the sections around the origin (y 0 ... 15 above a stone underground) and puts a
// stone floor at y = 0 from -8 to 8.
inline void make_floor(TestWorld& w) {
  w.activate_area({-16, -16, -16}, {15, 15, 15});
  Map& map = w->map();
  for (int x = -8; x <= 8; ++x)
    for (int z = -8; z <= 8; ++z) map.set_block({x, 0, z}, Node{"t:stone", 0, 0});
}

// Joins a player and stands them on the floor at (x, 0.5, z) looking along +Z.
inline Player& join_at(TestWorld& w, const std::string& name, v3f pos = {0, 0.5, 0}) {
  JoinResult r = w->players().join(name);
  EXPECT_TRUE(r.player) << r.refusal;
  Player& p = *r.player;
  p.set_pos(pos);
  p.set_yaw(0);
  p.set_pitch(0);
  return p;
}

// Turns the player's eye toward a point.
inline void look_at(Player& p, v3f target) {
  const v3f d = target - p.eye_pos();
  p.set_yaw(dir_to_yaw(d));
  const double horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  p.set_pitch(-std::atan2(d.y, horizontal));
}

}  // namespace engine::testing
