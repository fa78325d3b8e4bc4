/*
 * Checks the registered tools and recipes by using them in a running world instead of reading
 * their definitions. The digging test places a block, wields a tool and digs as a player,
 * comparing the time with a table, once with creative mode off and once with it on. The recipe
 * test asks the crafting system directly for cooking, fuel and repair results. Expected numbers
 * are written out here, so a change to the item tables has to be repeated in this file.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::ItemStack;
using engine::v3i;

TEST(DefaultTools, EachToolDigsTheBaseBlocksOfItsGroup) {
  // The platform divides a profile's time by the tool's maximum level over the block's
  // level (0 for every base block): the steel tools dig at half their profile's times.
  struct Case {
    const char* tool;  // "" = the bare hand
    const char* block;
    // Zero is a real time, meaning dug at once, and differs from an absent one.
    std::optional<double> time;  // absent: not diggable
  };
  // The steel rows show the halving: 4.00 becomes 2.00 on diamond ore, 1.60 becomes 0.80 on gold
  // ore, and the axe's 1.40 becomes 0.70 on wood. The wooden and stone tools, with maximum level
  // 1, keep their profile times.
  const Case cases[] = {
      {"default:pick_wood", "default:stone", 1.60},
      {"default:pick_wood", "default:stone_with_coal", 1.60},
      {"default:pick_wood", "default:cobble", 1.60},
      {"default:pick_wood", "default:stone_with_iron", std::nullopt},
      {"default:pick_stone", "default:stone", 1.20},
      {"default:pick_stone", "default:stone_with_iron", 2.0},
      {"default:pick_stone", "default:stone_with_gold", 2.0},
      {"default:pick_stone", "default:stone_with_diamond", std::nullopt},
      {"default:pick_steel", "default:stone_with_diamond", 2.00},
      {"default:pick_steel", "default:stone_with_gold", 0.80},
      {"default:pick_steel", "default:stone", 0.40},
      {"default:axe_steel", "default:wood", 0.70},
      {"default:axe_steel", "default:tree", std::nullopt},
      {"default:shovel_wood", "default:dirt", std::nullopt},
      {"", "default:stone", std::nullopt},
      {"", "default:wood", std::nullopt},
      {"", "default:apple", 0},
      {"default:pick_steel", "default:apple", 0},
  };
  // The mode is a setting handed to the world when it is built, so each pass needs its own world
  // and player. The expected times are the same in both.
  for (const bool creative : {false, true}) {
    testing::TutorialWorldOptions o;
    o.settings = {{"creative_mode", creative ? "true" : "false"}};
    // The base package alone: the creative package replaces the hand in creative mode.
    o.stop_after = "default";
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w, "ana");
    const v3i at{2, 1, 0};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.tool) + " on " + c.block + (creative ? " (creative)" : ""));
      w.server().map().set_block(at, {c.block, 0, 0});
      // Tests the first character: an empty name gives an empty stack, which is the bare hand.
      testing::wield(p, *c.tool ? ItemStack(c.tool) : ItemStack());
      const testing::DigOutcome dug = testing::dig_as_player(w, p, at, {0, -0.25, 0});
      // Asks whether a time is present, not whether it is nonzero, so the apple's 0 goes on to the
      // checks below.
      if (!c.time) {
        EXPECT_FALSE(dug.started);
        // A refused dig must also leave the block in place.
        EXPECT_EQ(w.server().map().get_block(at).name, c.block);
        continue;
      }
      EXPECT_TRUE(dug.dug);
      // The time comes from a division, so it is compared with a tolerance.
      EXPECT_NEAR(dug.time, *c.time, 1e-9);
    }
    // Without the creative hand nothing of group creative_breakable is dug, in creative
    // mode or not.
    for (const char* block : {"default:dirt", "default:tree", "default:chest", "default:furnace",
                              "default:leaves", "default:torch"}) {
      SCOPED_TRACE(block);
      for (const char* tool :
           {"", "default:pick_steel", "default:axe_steel", "default:shovel_wood"}) {
        // Placed again before each tool, so every attempt meets the same block.
        w.server().map().set_block(at, {block, 0, 1});
        testing::wield(p, *tool ? ItemStack(tool) : ItemStack());
        EXPECT_FALSE(testing::dig_as_player(w, p, at, {0, -0.25, 0}).started) << tool;
      }
    }
  }
}

TEST(DefaultRecipes, CookingFuelsAndToolRepair) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Crafting& c = w.server().crafting();
  // The result pairs the crafted output with what remains of the input; only the output matters
  // here.
  EXPECT_EQ(c.craft_result("cooking", 1, {ItemStack("default:iron_lump")}).first.item.to_string(),
            "default:steel_ingot");
  EXPECT_EQ(c.craft_result("cooking", 1, {ItemStack("default:gold_lump")}).first.item.to_string(),
            "default:gold_ingot");
  struct Fuel {
    const char* item;
    double burn_time;
  };
  // Wood has no fuel recipe of its own and gets its 7 from group:wood. A time of 0 marks an item
  // that is no fuel.
  const Fuel fuels[] = {{"default:coal_lump", 40}, {"default:wood", 7},  {"default:ladder", 5},
                        {"default:torch", 4},      {"default:apple", 3}, {"default:diamond", 0},
                        {"default:cobble", 0}};
  for (const Fuel& f : fuels) {
    SCOPED_TRACE(f.item);
    auto [result, left] = c.craft_result("fuel", 1, {ItemStack(f.item, 3)});
    EXPECT_EQ(result.time, f.burn_time);
    if (f.burn_time > 0) {
      // One craft uses up one item of the three. For items that do not burn, the remainder is not
      // checked.
      EXPECT_EQ(left.at(0).get_count(), 2);
    }
  }
  // Two worn tools of one kind make one, with a bonus of 2 % of a tool's life.
  std::vector<ItemStack> grid(9);
  // Slots 0 and 4 of the 3 by 3 grid do not touch in a row or column: repair does not depend on
  // where the tools lie.
  grid[0] = ItemStack("default:pick_stone", 1, 40000);
  grid[4] = ItemStack("default:pick_stone", 1, 50000);
  const ItemStack repaired = c.craft_result("normal", 3, grid).first.item;
  EXPECT_EQ(repaired.get_name(), "default:pick_stone");
  // Wear counts up from 0 to 65535, so life is added and turned back into wear: 25535 + 15535 +
  // 1311 = 42381 left, which is a wear of 23154.
  EXPECT_EQ(repaired.get_wear(), 65535 - ((65535 - 40000) + (65535 - 50000) + 1311));
  // Two pickaxes of different material are not one kind, so nothing is made.
  grid[4] = ItemStack("default:pick_wood", 1, 50000);
  EXPECT_TRUE(c.craft_result("normal", 3, grid).first.item.is_empty());
}

}  // namespace
}  // namespace tutorial
