/*
 * Checks the rail blocks through the game's own lookups: registered fields and drops, crafting
 * results, power along a track, digging and help entries. The tests share a rail scene that
 * supplies the world, a player and the steps for laying track, flipping levers and digging. Lit
 * and unlit rails are separate blocks, so the tests on power and digging compare block names and
 * the names of dropped items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_testing.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;
using namespace vkr_minecarts;

using Rails = testing::RailScene;

TEST_F(Rails, EveryRailSharesItsGroupsAndCarriesItsOwnAcceleration) {
  struct Row {
    const char* name;
    bool hidden;
    double acceleration;  // 0: none
    const char* drop;     // "" itself
  };
  const Row rows[] = {
      {kRail, false, 0, ""},
      {kGoldenRail, false, -3, ""},
      {kGoldenRailOn, true, 4, kGoldenRail},
      {kActivatorRail, true, 0, ""},
      {kActivatorRailOn, true, 0, kActivatorRail},
      {kDetectorRail, false, 0, ""},
      {kDetectorRailOn, true, 0, kDetectorRail},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const engine::NodeDef* d = s().registry().block(r.name);
    ASSERT_NE(d, nullptr);
    for (const char* g : {"handy", "pickaxey", "attached_node", "rail", "connect_to_raillike",
                          "dig_by_water", "destroy_by_lava_flow", "transport"})
      EXPECT_EQ(d->group(g), 1) << g;
    EXPECT_EQ(d->group("not_in_creative_inventory"), r.hidden ? 1 : 0);
    EXPECT_FALSE(d->blocks_movement);
    // The default of 0 makes a rail without the field and one that sets 0 pass alike. Only the two
    // golden rails expect another value, -3 unlit and 4 lit.
    EXPECT_EQ(kRailAcceleration.get(*d, 0), r.acceleration);
    const std::string drop = *r.drop ? r.drop : r.name;
    EXPECT_EQ(s().interact().drops_for({r.name, 0, 0}, ""), std::vector<std::string>{drop});
  }
}

TEST_F(Rails, RecipesGiveSixteenRailsSixPoweredAndSixDetectorRails) {
  struct Case {
    std::vector<std::string> grid;
    const char* result;
  };
  const std::string i = "vkr_core:iron_ingot", g = "vkr_core:gold_ingot", st = "vkr_core:stick",
                    r = "ohmlinks:redstone",
                    pl = "ohmlinks_pressureplates:pressure_plate_stone_off";
  // Each grid reads row by row, three wide, so the first recipe is iron down both sides with a
  // stick in the centre.
  const Case cases[] = {
      {{i, "", i, i, st, i, i, "", i}, "vkr_minecarts:rail 16"},
      {{g, "", g, g, st, g, g, r, g}, "vkr_minecarts:golden_rail 6"},
      {{i, "", i, i, pl, i, i, r, i}, "vkr_minecarts:detector_rail 6"},
      {{i, "", i, i, i, i, "", "", ""}, "vkr_minecarts:minecart"},
  };
  engine::Player& p = player();
  engine::Inventory& inv = p.inventory();
  inv.set_width("craft", 3);
  inv.set_size("craft", 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // All nine slots are written, empty ones too, so nothing from the previous case stays in the
    // grid; the minecart uses just five.
    for (int k = 0; k < 9; ++k)
      inv.set_stack("craft", k,
                    c.grid[k].empty() ? engine::ItemStack() : engine::ItemStack(c.grid[k]));
    EXPECT_EQ(s().crafting().player_craft_result(p).to_string(), c.result);
  }
  EXPECT_TRUE(s().crafting().recipes_for(kActivatorRail).empty());
}

TEST_F(Rails, PowerSwapsPoweredRailsAlongTheTrackAndDiggingGivesTheUnlitRail) {
  // A lever beside the first of three powered rails.
  const v3i first = kBase + v3i{-1, 0, 0};
  track(first, kX, 3, kGoldenRail);
  lever(first - kZ);
  flip(first - kZ);
  // Waiting on each of the three in turn shows that power passes along the track from the one rail
  // beside the lever.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(step_until(first + kX * k, kGoldenRailOn)) << k;
  flip(first - kZ);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(step_until(first + kX * k, kGoldenRail)) << k;
  flip(first - kZ);
  // The rail must be lit again before the dig, or the drop would not show that a lit rail gives
  // the unlit item.
  ASSERT_TRUE(step_until(first + kX, kGoldenRailOn));
  ASSERT_TRUE(dig_rail(player(), first + kX));
  EXPECT_EQ(testing::dropped_items(*w, first + kX),
            std::vector<std::string>{std::string(kGoldenRail)});
}

TEST_F(Rails, ALitDetectorRailDugByHandDropsTheDetectorRail) {
  const v3i at = kBase;
  set(at, kDetectorRailOn);
  ASSERT_TRUE(dig_rail(player(), at));
  // The local position hides the fixture method of the same name, so the call needs this.
  EXPECT_EQ(this->at(at), "air");
  EXPECT_EQ(testing::dropped_items(*w, at), std::vector<std::string>{std::string(kDetectorRail)});
}

TEST_F(Rails, TheLitPoweredRailIsAHelpAliasOfThePoweredRail) {
  Doc& doc = *w->game().doc;
  EXPECT_TRUE(doc.entry_exists("nodes", kGoldenRailOn));
  EXPECT_FALSE(doc.entry_exists("nodes", kDetectorRailOn));
  EXPECT_FALSE(doc.entry_exists("nodes", kActivatorRailOn));
}

}  // namespace
}  // namespace survival
