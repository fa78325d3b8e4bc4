/*
 * Checks the End's blocks through a running test world instead of by inspecting definitions. The
 * placement tests put a target block on the map, give the player a stack and send a secondary
 * click, then read back both the cell and the stack. Digging and falling are followed through to
 * the item dropped or the block landed. The recipe test asks the crafting system directly, so it
 * also covers recipes that other packages register.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::v3i;
constexpr v3i kUp{0, 1, 0};

// Walks through the branches of rod_facing that a player can reach. The four top cases differ only
// in where the block lies from the player, which is what selects 0 to 3; the other five depend on
// the face alone.
TEST(EndRod, FacesAwayFromTheBlockItIsPlacedOn) {
  struct Case {
    const char* what;
    v3i block;  // the pointed block; the player stands at the origin
    v3i face;   // from the pointed block to the cell in front
    int facing;
  };
  const Case cases[] = {
      {"top, the player west of it", {2, 2, 0}, kUp, 1},
      {"top, the player north of it", {0, 2, -2}, kUp, 2},
      {"top, the player east of it", {-2, 2, 0}, kUp, 3},
      {"top, the player south of it", {0, 2, 2}, kUp, 0},
      {"underside", {2, 3, 0}, {0, -1, 0}, 20},
      {"toward -X", {2, 2, 1}, {-1, 0, 0}, 16},
      {"toward +X", {-2, 2, 1}, {1, 0, 0}, 12},
      {"toward -Z", {1, 2, 2}, {0, 0, -1}, 8},
      {"toward +Z", {1, 2, -2}, {0, 0, 1}, 4},
  };
  // One world serves all the cases, so each pass has to clear away what it placed.
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  engine::Server& s = w.server();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.map().set_block(c.block, engine::Node{"vkr_core:stone", 0, 0});
    const v3i cell = c.block + c.face;
    testing::wield(p, engine::ItemStack::from_string(std::string(vkr_end::kEndRod) + " 3"));
    // An unsuccessful click ends the test here, before the map is read.
    ASSERT_TRUE(s.interact().secondary(p, engine::PointedThing::node(c.block, cell)));
    EXPECT_EQ(s.map().get_block(cell).name, vkr_end::kEndRod);
    EXPECT_EQ(s.map().get_block(cell).state, c.facing);
    // One of the three rods was used up by the placement.
    EXPECT_EQ(p.wielded().get_count(), 2);
    // Removes the rod and its support, so that a later case finds its cells empty.
    s.map().remove_block(cell);
    s.map().remove_block(c.block);
  }
}

// Covers the choice made in the rod's on_place: the same click on the same block either runs the
// block's handler or places a rod, depending on the sneak control alone.
TEST(EndRod, APointedBlocksRightClickHandlerAnswersUnlessThePlayerSneaks) {
  struct Case {
    bool sneak;
    const char* placed;   // what the cell in front holds after
    const char* wielded;  // the stack after
  };
  // Without sneaking, the handler's returned stick replaces the three rods and the cell stays air.
  // With sneaking, a rod is placed and two remain.
  const Case cases[] = {
      {false, "air", "vkr_core:stick"},
      {true, vkr_end::kEndRod, "vkr_end:end_rod 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sneak);
    // A new world per case keeps the first click's result out of the second.
    testing::SurvivalWorld w(testing::with_standins());
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w);
    engine::Server& s = w.server();
    const v3i block{2, 1, 0};
    s.map().set_block(block, engine::Node{testing::kClickable, 0, 0});
    engine::Controls controls;
    controls.sneak = c.sneak;
    // The controls must be set before the click, since sneaking is read while the click is
    // handled.
    p.set_controls(controls);
    testing::wield(p, engine::ItemStack::from_string(std::string(vkr_end::kEndRod) + " 3"));
    s.interact().secondary(p, engine::PointedThing::node(block, block + kUp));
    EXPECT_EQ(s.map().get_block(block + kUp).name, c.placed);
    EXPECT_EQ(p.wielded().to_string(), c.wielded);
  }
}

TEST(EndRod, IsDugAtOnceByAnythingAndDropsItself) {
  // The empty string stands for a bare hand. The others are an item that is no tool, a pickaxe and
  // a shovel, so the result cannot depend on a matching tool.
  const char* tools[] = {"", "vkr_core:stick", "vkr_tools:pick_wood", "vkr_tools:shovel_diamond"};
  for (const char* tool : tools) {
    SCOPED_TRACE(tool);
    testing::SurvivalWorld w(testing::with_standins());
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w);
    const v3i rod{2, 1, 0};
    w.server().map().set_block(rod, engine::Node{vkr_end::kEndRod, 0, 0});
    testing::wield(p, *tool ? engine::ItemStack(tool) : engine::ItemStack());
    const testing::DigOutcome dig = testing::dig_as_player(w, p, rod);
    EXPECT_TRUE(dig.dug);
    // Zero time is the point of the test: the rod's row gives no hardness and relies on its
    // dig_immediate group.
    EXPECT_EQ(dig.time, 0);
    EXPECT_EQ(testing::dropped_items(w, rod), std::vector<std::string>{vkr_end::kEndRod});
  }
}

TEST(DragonEgg, PlacedOverAirFallsToTheGround) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  engine::Server& s = w.server();
  // Placed against the side of a block standing three above the floor.
  const v3i block{2, 4, 0}, cell{2, 4, 1};
  s.map().set_block(block, engine::Node{"vkr_core:stone", 0, 0});
  testing::wield(p, engine::ItemStack(vkr_end::kDragonEgg));
  ASSERT_TRUE(s.interact().secondary(p, engine::PointedThing::node(block, cell)));
  // No time has passed since the click, yet the cell is already air: the egg has left the map and
  // is on its way down.
  EXPECT_EQ(s.map().get_block(cell).name, "air");
  w.step_seconds(3);
  // It lands three cells lower, from y 4 to y 1, in the same column. The stone beside it does not
  // hold it up.
  EXPECT_EQ(s.map().get_block({2, 1, 1}).name, vkr_end::kDragonEgg);
  EXPECT_EQ(s.map().get_block(cell).name, "air");
}

// What a grid of item names ("" empty) crafts, and the cooking result of one item.
std::string craft(engine::Server& s, int width, const std::vector<std::string>& grid) {
  std::vector<engine::ItemStack> items;
  for (const std::string& name : grid)
    items.push_back(name.empty() ? engine::ItemStack() : engine::ItemStack(name));
  // The grid is read row by row with the given width. Where no recipe matches, the result's text
  // is empty, which the pillar case relies on.
  return s.crafting()
      .craft_result(engine::CraftMethod::Normal, width, items)
      .first.item.to_string();
}

// Covers the block recipes, the eye of ender's shapeless recipe and the cooking of chorus fruit,
// plus one recipe that uses purpur blocks as an ingredient.
TEST(EndRecipes, TheEndsItemsAreMadeFromEachOther) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const std::string e = vkr_end::kEndStone, f = vkr_end::kChorusFruitPopped,
                    u = vkr_end::kPurpurBlock, g = "vkr_core:goldblock";
  struct Case {
    const char* what;
    int width;
    std::vector<std::string> grid;
    const char* result;
  };
  // The rod's two ingredients stand in the middle column of a 3 by 3 grid, so the case also shows
  // that a narrow shape need not start at the left edge. The eye's two lie on a diagonal, as its
  // recipe has no shape.
  const Case cases[] = {
      {"end stone bricks", 2, {e, e, e, e}, "vkr_end:end_bricks 4"},
      {"purpur blocks", 2, {f, f, f, f}, "vkr_end:purpur_block 4"},
      {"end rods",
       3,
       {"", "vkr_mobitems:blaze_rod", "", "", f, "", "", "", ""},
       "vkr_end:end_rod 4"},
      {"eye of ender",
       2,
       {"vkr_throwing:ender_pearl", "", "", "vkr_mobitems:blaze_powder"},
       "vkr_end:ender_eye"},
      // The basic materials' helper recipe makes shulker shells from purpur blocks.
      {"shulker shell", 3, {u, u, u, u, g, u, u, "", u}, "vkr_mobitems:shulker_shell"},
      {"purpur pillars make no purpur block", 2, {"vkr_end:purpur_pillar", "", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(craft(s, c.width, c.grid), c.result) << c.what;
  const auto cooked = s.crafting().craft_result(engine::CraftMethod::Cooking, 1,
                                                {engine::ItemStack(vkr_end::kChorusFruit)});
  EXPECT_EQ(cooked.first.item.to_string(), vkr_end::kChorusFruitPopped);
  // The fruit takes 10 seconds to cook.
  EXPECT_DOUBLE_EQ(cooked.first.time, 10);
  // The recipe book shows a real block for the purpur group.
  EXPECT_EQ(w.game().vkr_craftguide->groups_to_item({"purpur_block"}), vkr_end::kPurpurBlock);
}

}  // namespace
}  // namespace survival
