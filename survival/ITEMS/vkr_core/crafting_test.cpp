// The basic recipes crafted in a player's grid, smelted and burnt.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Drives recipes the way a player would: craft() fills the grid, asks for the preview and then
// moves the preview stack into the main list. A recipe therefore passes only if both the match and
// the taking of the result work.
class CoreRecipes : public ::testing::Test {
 protected:
  // Built from options(), which has to be static because this initialiser runs while the fixture
  // itself is still being constructed.
  testing::SurvivalWorld w{options()};
  static testing::SurvivalWorldOptions options() {
    testing::SurvivalWorldOptions o = testing::with_standins();
    // A tool that refuses repair, as the clock, the compass and the lookup tool do.
    o.inserted.push_back(engine::testing::test_package("test_clock", [](engine::Server& s) {
      // Registered with a leading colon but used below as test:clock. The disable_repair group is
      // what the last check of ToolRepair depends on.
      engine::ItemDef def;
      def.name = ":test:clock";
      def.description = "Clock";
      def.groups = {{"disable_repair", 1}};
      s.registry().register_tool(def);
    }));
    return o;
  }
  engine::Server& s() { return w.server(); }
  // Lays the cells (row by row, "" empty) into a grid of that width and crafts once into
  // main slot 10; gives what arrived there ("" when nothing was crafted).
  std::string craft(engine::Player& p, int width, const std::vector<std::string>& cells) {
    engine::Inventory& inv = p.inventory();
    // The grid is resized on each call, so one player can go through 2x2 and 3x3 cases in turn.
    // The width is set along with the size, since nine cells alone do not say where a row ends.
    inv.set_size("craft", width * width);
    inv.set_width("craft", width);
    // Every cell is emptied first because the list may be shorter than the grid: the paper case
    // names three cells of nine, and the other six must not keep items of the case before.
    for (int i = 0; i < width * width; ++i) inv.set_stack("craft", i, engine::ItemStack());
    // Cell i lies in row i / width and column i % width, so index 4 of a 3-wide grid is the
    // centre. The list must not be longer than width * width.
    for (size_t i = 0; i < cells.size(); ++i)
      if (!cells[i].empty())
        inv.set_stack("craft", static_cast<int>(i), engine::ItemStack::from_string(cells[i]));
    // The target slot is emptied so that the returned string describes this craft alone and no
    // earlier result can stack with it or block the move.
    inv.set_stack("main", 10, engine::ItemStack());
    // Must come after the cells are filled, as the check below reads the preview that this call
    // works out.
    s().crafting().update_preview(p);
    if (inv.get_stack("craftpreview", 0).is_empty()) return "";
    // A refused move also gives "", so a case that expects a result fails here just as it does
    // when no recipe matches.
    if (!s().inventories().inventory_move(p, "current_player", "craftpreview", 0, "current_player",
                                          "main", 10))
      return "";
    // The count is left out of the string when it is 1 and the wear when it is 0, which is why
    // expected results read "vkr_core:ladder 3" but plain "vkr_core:ironblock".
    return inv.get_stack("main", 10).to_string();
  }
};

// One row for each kind of grid recipe. The rows also show that a small recipe may sit in any
// corner, that mixed woods make sticks, and that bark gives no planks.
TEST_F(CoreRecipes, GridRecipes) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  const std::string t = "vkr_core:tree", g = "vkr_core:gold_ingot", st = "vkr_core:stick",
                    pl = "vkr_core:wood";
  // The text in what only labels a failure; an empty result means that nothing may be crafted.
  struct Case {
    const char* what;
    int width;
    std::vector<std::string> cells;
    const char* result;
  } cases[] = {
      {"planks of two kinds",
       2,
       {"vkr_core:wood", "", "vkr_core:birchwood", ""},
       "vkr_core:stick 4"},
      {"a trunk in a corner", 2, {"", "", "", "vkr_core:jungletree"}, "vkr_core:junglewood 4"},
      {"an oak trunk", 2, {t, "", "", ""}, "vkr_core:wood 4"},
      {"bark", 2, {"vkr_core:tree_bark", "", "", ""}, ""},
      {"golden apple", 3, {g, g, g, g, "vkr_core:apple", g, g, g, g}, "vkr_core:apple_gold"},
      {"ladder", 3, {st, "", st, st, st, st, st, "", st}, "vkr_core:ladder 3"},
      {"bowl", 3, {pl, "", pl, "", pl, "", "", "", ""}, "vkr_core:bowl 4"},
      {"paper", 3, {"vkr_core:reeds", "vkr_core:reeds", "vkr_core:reeds"}, "vkr_core:paper 3"},
      {"top snow",
       3,
       {"vkr_core:snowblock", "vkr_core:snowblock", "vkr_core:snowblock"},
       "vkr_core:snow 6"},
      {"iron block", 3, std::vector<std::string>(9, "vkr_core:iron_ingot"), "vkr_core:ironblock"},
      {"bone block", 3, std::vector<std::string>(9, "vkr_dye:white"), "vkr_core:bone_block"},
      {"ingot from nuggets", 3, std::vector<std::string>(9, "vkr_core:gold_nugget"),
       "vkr_core:gold_ingot"},
      {"stone bricks", 2, std::vector<std::string>(4, "vkr_core:stone"), "vkr_core:stonebrick 4"},
      {"splitting coal", 2, {"", "vkr_core:coalblock", "", ""}, "vkr_core:coal_lump 9"},
      {"coarse dirt",
       2,
       {"vkr_core:gravel", "vkr_core:dirt", "vkr_core:dirt", "vkr_core:gravel"},
       "vkr_core:coarse_dirt 4"},
      {"andesite", 2, {"vkr_core:cobble", "", "", "vkr_core:diorite"}, "vkr_core:andesite 2"},
      {"stained glass",
       3,
       {"vkr_core:glass", "vkr_core:glass", "vkr_core:glass", "vkr_core:glass", "vkr_dye:dark_grey",
        "vkr_core:glass", "vkr_core:glass", "vkr_core:glass", "vkr_core:glass"},
       "vkr_core:glass_gray 8"},
      {"stained glass, grey dye",
       3,
       {"vkr_core:glass", "vkr_core:glass", "vkr_core:glass", "vkr_core:glass", "vkr_dye:grey",
        "vkr_core:glass", "vkr_core:glass", "vkr_core:glass", "vkr_core:glass"},
       "vkr_core:glass_silver 8"},
  };
  // The same player serves all rows, which works because craft() clears the grid and the target
  // slot each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(craft(p, c.width, c.cells), c.result);
  }
}

// The recipes of more than two rows or columns do not fit the inventory's 2x2 grid: four
// items there give nothing, or only a recipe that is itself 2x2 (four iron ingots make an
// iron trapdoor, not a block of iron).
TEST_F(CoreRecipes, ThreeByThreeRecipesNeedTheLargeGrid) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  // Each pair is the item put in all four cells and what that must give.
  const std::pair<const char*, const char*> cases[] = {
      {"vkr_core:iron_ingot", "vkr_doors:iron_trapdoor"},
      {"vkr_core:gold_nugget", ""},
      {"vkr_dye:white", ""},
      {"vkr_core:reeds", ""},
  };
  for (const auto& [item, result] : cases) {
    SCOPED_TRACE(item);
    EXPECT_EQ(craft(p, 2, std::vector<std::string>(4, item)), result);
  }
}

// Asks the crafting system directly for cooking and fuel results, so no player, grid or furnace is
// involved.
TEST_F(CoreRecipes, SmeltingAndFuel) {
  struct Cook {
    const char* input;
    const char* output;
  } cooks[] = {{"vkr_core:sand", "vkr_core:glass"},
               {"vkr_core:redsand", "vkr_core:glass"},
               {"vkr_core:sprucetree", "vkr_core:charcoal_lump"},
               {"vkr_core:stone", "vkr_core:stone_smooth"},
               {"vkr_core:stone_with_iron", "vkr_core:iron_ingot"},
               {"vkr_core:tree_bark", ""}};
  for (const Cook& c : cooks) {
    SCOPED_TRACE(c.input);
    // One item in a grid of width 1; the first part of the returned pair is the result, and the
    // rest is not looked at.
    const engine::CraftResult r =
        s().crafting()
            .craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(c.input)})
            .first;
    EXPECT_EQ(r.item.get_name(), c.output);
    // An empty output string starts with its terminating zero, so the cooking time is checked only
    // for inputs that do cook.
    if (*c.output) {
      EXPECT_EQ(r.time, 10);
    }
  }
  struct Fuel {
    const char* input;
    double time;
  } fuels[] = {{"vkr_core:coalblock", 800},    {"vkr_core:coal_lump", 80},
               {"vkr_core:charcoal_lump", 80}, {"vkr_core:wood", 15},
               {"vkr_core:birchtree", 15},     {"vkr_core:ladder", 15},
               {"vkr_core:stick", 5},          {"vkr_core:sapling", 5},
               {"vkr_core:bowl", 5},           {"vkr_core:tree_bark", 0}};
  // A time of 0 stands for an item that does not burn, as expected of the bark.
  for (const Fuel& f : fuels) {
    SCOPED_TRACE(f.input);
    EXPECT_EQ(s().crafting()
                  .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(f.input)})
                  .first.time,
              f.time);
  }
}

// Two worn tools of one kind combine into one that has the remaining uses of both plus a bonus.
TEST_F(CoreRecipes, ToolRepair) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  const std::string pick = "vkr_tools:pick_iron";
  // Stops the test early if the pickaxe is not registered, since the results below would then say
  // nothing about repair.
  ASSERT_NE(s().registry().tool(pick), nullptr);
  struct Case {
    int w1, w2;
    const char* result;
  } cases[] = {
      {50000, 50000, "vkr_tools:pick_iron 1 31188"},  // 65535 - (15535 + 15535 + 3277)
      {1000, 2000, "vkr_tools:pick_iron"},            // never more than new
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w1);
    // The two tools lie at cells 1 and 8, top middle and bottom right, so repair does not need
    // them side by side. For wear 1000 and 2000 the remaining uses are 64535 + 63535 + 3277, well
    // over 65535, so the wear is held at 0 and drops out of the string.
    EXPECT_EQ(craft(p, 3,
                    {"", pick + " 1 " + std::to_string(c.w1), "", "", "", "", "", "",
                     pick + " 1 " + std::to_string(c.w2)}),
              c.result);
  }
  // Two equally worn clocks would be repairable but for their group; the craft must give nothing.
  EXPECT_EQ(craft(p, 2, {"test:clock 1 30000", "", "", "test:clock 1 30000"}), "");
}

}  // namespace
}  // namespace survival
