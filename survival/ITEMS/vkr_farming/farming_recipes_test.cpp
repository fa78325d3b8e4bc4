// The farming package's recipes crafted in a player's grid and cooked, the foods that
// leave something behind, the achievements of the first hoe and bread, and the load line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/players/crafting.h"
#include "engine/players/screens.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"

namespace survival::farming_test {
namespace {

// Each test gets a newly built world with the player "ana" on a floor, so hunger and unlocked
// achievements do not carry over from one test to the next. Results are compared as item strings,
// where a trailing number is the count and "" means that the grid makes nothing. Grid crafting
// goes through the fixture's craft, the soup is eaten through the interaction code, and the last
// test only reads what the log holds once the world has started.
constexpr const char* W = "vkr_farming:wheat_item";
constexpr const char* N = "vkr_core:gold_nugget";
constexpr const char* B = "vkr_farming:beetroot_item";

// Replaces the setup of Farm with a world made from colour_world, so start() is not run and the
// clock is not set to noon.
class FarmingRecipes : public Farm {
 protected:
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(colour_test::colour_world());
    // A failed start ends SetUp here and GoogleTest skips the test body, which would otherwise use
    // a null p.
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w, "ana");
  }
  std::string craft(int width, const std::vector<std::string>& cells) {
    return colour_test::craft(s(), *p, width, cells);
  }
};

TEST_F(FarmingRecipes, GridRecipes) {
  const std::string c = "vkr_core:cobble", d = "vkr_core:diamond", k = "vkr_core:stick";
  struct Case {
    const char* what;
    // Trailing empty cells may be left out: with five entries the hay block at index 4 lies in the
    // centre.
    std::vector<std::string> cells;  // a 3 by 3 grid, row by row
    const char* result;
  } cases[] = {
      {"bread", {W, W, W}, "vkr_farming:bread"},
      {"bread in the bottom row", {"", "", "", "", "", "", W, W, W}, "vkr_farming:bread"},
      {"cookies", {W, "vkr_dye:brown", W}, "vkr_farming:cookie 8"},
      {"hay bale", {W, W, W, W, W, W, W, W, W}, "vkr_farming:hay_block"},
      {"wheat from hay", {"", "", "", "", "vkr_farming:hay_block"}, "vkr_farming:wheat_item 9"},
      {"golden carrot",
       {N, N, N, N, "vkr_farming:carrot_item", N, N, N, N},
       "vkr_farming:carrot_item_gold"},
      {"beetroot soup", {B, B, B, B, B, B, "", "vkr_core:bowl", ""}, "vkr_farming:beetroot_soup"},
      {"soup without the bowl", {B, B, B, B, B, B}, ""},
      {"stone hoe, sticks on the right", {c, c, "", "", k, "", "", k}, "vkr_farming:hoe_stone"},
      {"diamond hoe, sticks on the left", {"", d, d, "", k, "", "", k}, "vkr_farming:hoe_diamond"},
      {"wood hoe from two kinds of planks",
       {"vkr_core:junglewood", "vkr_core:wood", "", "", k, "", "", k},
       "vkr_farming:hoe_wood"},
      {"hoe with one stick", {c, c, "", "", k}, ""},
  };
  for (const Case& x : cases) {
    SCOPED_TRACE(x.what);
    EXPECT_EQ(craft(3, x.cells), x.result);
  }
}

TEST_F(FarmingRecipes, CookingAndFuel) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"vkr_farming:potato_item", "vkr_farming:potato_item_baked"},
      {"vkr_farming:hoe_iron", "vkr_core:iron_nugget"},
      {"vkr_farming:hoe_gold", "vkr_core:gold_nugget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto [output, time] = colour_test::cook(s(), c.input);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(time, 10);
  }
  // Fuel is looked up as a grid one cell wide holding one stack; the first part of the answer
  // carries the burning time.
  const engine::CraftResult fuel =
      s().crafting()
          .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack("vkr_farming:hoe_wood")})
          .first;
  EXPECT_EQ(fuel.time, 10);
}

TEST_F(FarmingRecipes, BeetrootSoupLeavesItsBowl) {
  EXPECT_EQ(s().registry().item_definition("vkr_farming:beetroot_soup").stack_max, 1);
  VkrHunger& hunger = *w->game().vkr_hunger;
  // Hunger starts below the expected value so that the gain shows: 10 and the 6 points of the soup
  // make 16.
  hunger.set_hunger(*p, 10);
  testing::wield(*p, engine::ItemStack("vkr_farming:beetroot_soup"));
  // The pointed thing is empty, so the soup is eaten without a block being clicked.
  ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing{}));
  EXPECT_EQ(hunger.get_hunger(*p), 16);
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_core:bowl"));
}

TEST_F(FarmingRecipes, TheFirstHoeAndBreadUnlockAchievements) {
  EXPECT_FALSE(s().screens().has_achievement("ana", "vkr:buildHoe"));
  ASSERT_EQ(craft(3, {"vkr_core:wood", "vkr_core:wood", "", "", "vkr_core:stick", "", "",
                      "vkr_core:stick"}),
            "vkr_farming:hoe_wood");
  EXPECT_TRUE(s().screens().has_achievement("ana", "vkr:buildHoe"));
  // The hoe must not have unlocked the bread achievement as well.
  EXPECT_FALSE(s().screens().has_achievement("ana", "vkr:makeBread"));
  ASSERT_EQ(craft(3, {W, W, W}), "vkr_farming:bread");
  EXPECT_TRUE(s().screens().has_achievement("ana", "vkr:makeBread"));
}

TEST_F(FarmingRecipes, TheLoadTimeGoesToStandardOutput) {
  bool found = false;
  for (const engine::LogLine& line : s().log().lines()) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    if (line.text.rfind("[MOD] vkr_farming loaded in ", 0) != 0) continue;
    found = true;
    EXPECT_TRUE(line.output);
    // The prefix is 28 characters long, so the rest is the time alone, such as "0.1234 s".
    const std::string seconds = line.text.substr(28);
    // This must stop the test on a mismatch, since substr(6) below throws on a text shorter than
    // six characters.
    ASSERT_EQ(seconds.size(), 8u) << line.text;  // "N.NNNN s"
    EXPECT_EQ(seconds[1], '.');
    EXPECT_EQ(seconds.substr(6), " s");
  }
  // Without this the test would pass when no line matched.
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace survival::farming_test
