// Test support for the players and screens tests: a package with a few test items and a
// world whose wall clock the test sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"

namespace engine::testing {

// The package "t": t:stone (also the generator's stone), the craft item t:stick
// ("Stick" with a colour escape and a second line), the tool t:pick and the bare hand.
// `extra` registers what a test needs on top.
inline PackageSpec players_package(std::function<void(Server&)> extra = {}) {
  return test_package("t", [extra](Server& s) {
    Registry& reg = s.registry();
    reg.register_block(test_block("t:stone", {{"cracky", 3}}));
    reg.register_alias("mapgen_stone", "t:stone");
    ItemDef stick;
    stick.name = "t:stick";
    stick.description = "\x1b(c:#ff0000)Stick\x1b(c:)\nA plain stick";
    reg.register_craft_item(stick);
    ItemDef pick;
    pick.name = "t:pick";
    pick.description = "Pick";
    pick.range = 6;
    reg.register_tool(pick);
    ItemDef hand;
    hand.name = ":";
    reg.register_item(hand);
    if (extra) extra(s);
  });
}

// Loads the sections around the origin and keeps them active.
inline void load_origin(TestWorld& w) { w.activate_area({-16, -16, -16}, {15, 15, 15}); }

}  // namespace engine::testing
