// The cake as players eat it slice by slice, in survival and creative mode, on protected
// ground, and its recipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/screens.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"

namespace survival::farming_test {
namespace {

// Drives the cake through real right-clicks and compares the block name and the hunger after each.
// The fixture holds one cake position and a click helper; every test starts its own world before
// using them. Other tests read the registered definitions, craft the cake and look up its help
// aliases.
constexpr const char* kCake = "vkr_cake:cake";

class Cake : public Farm {
 protected:
  // Left empty so that each test can choose its world: start() alone, start() with creative mode
  // on, or a separate one for crafting.
  void SetUp() override {}
  VkrHunger& hunger() { return *w->game().vkr_hunger; }
  // Right-clicks the cake's top with an empty hand, as the console's rightclick does.
  void click(v3i at) {
    // The hand is emptied first, so no held item can act in place of the cake.
    testing::wield(*p, engine::ItemStack());
    ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(at, at + kUp)));
  }
  const v3i at{2, 1, 1};
};

TEST_F(Cake, ASliceIsEatenUnlessTheHungerBarIsFull) {
  start();
  // The cake is placed by using it on top of the block below, which puts it exactly at the tested
  // position.
  ASSERT_TRUE(use_on_top(engine::ItemStack(kCake), at - kUp));
  ASSERT_EQ(name(at), kCake);
  // One slice restores 2, so 18 rises to exactly 20, the full bar that the next click needs.
  hunger().set_hunger(*p, 18);
  click(at);
  EXPECT_EQ(name(at), "vkr_cake:cake_6");
  EXPECT_EQ(hunger().get_hunger(*p), 20);
  click(at);  // full: nothing changes
  EXPECT_EQ(name(at), "vkr_cake:cake_6");
  EXPECT_EQ(hunger().get_hunger(*p), 20);
  // Slice after slice without the eating delay, the last one removes the block.
  for (int n = 5; n >= 0; --n) {
    // Set back to 10 before each click, so the bar is never full and each slice must bring it to
    // 12.
    hunger().set_hunger(*p, 10);
    click(at);
    EXPECT_EQ(name(at), n > 0 ? "vkr_cake:cake_" + std::to_string(n) : "air");
    EXPECT_EQ(hunger().get_hunger(*p), 12);
  }
}

TEST_F(Cake, InCreativeModeSevenClicksRemoveTheCake) {
  start({{"creative_mode", "true"}});
  set(at, kCake);
  // Hunger is not lowered here: in creative mode a slice goes with every click, so click 1 leaves
  // cake_6 and click 7 leaves air.
  for (int click_no = 1; click_no <= 7; ++click_no) {
    click(at);
    EXPECT_EQ(name(at), click_no < 7 ? "vkr_cake:cake_" + std::to_string(7 - click_no) : "air");
  }
}

TEST_F(Cake, AProtectedCakeIsNotEaten) {
  start();
  set(at, kCake);
  // The check returns true where building is refused, here only for ana at the cake's position.
  s().interact().set_protection_check(
      [this](v3i pos, const std::string& who) { return pos == at && who == "ana"; });
  hunger().set_hunger(*p, 10);
  click(at);
  EXPECT_EQ(name(at), kCake);
  EXPECT_EQ(hunger().get_hunger(*p), 10);
  // Exactly one record shows that the refused click was reported, and not twice.
  EXPECT_EQ(s().interact().protection_violations().size(), 1u);
}

TEST_F(Cake, SlicesSignalComparatorsAndDropNothing) {
  start();
  // The expected signal runs from 14 for the whole cake down to 2 for the last slice.
  for (int n = 7; n >= 1; --n) {
    const std::string block = n == 7 ? kCake : "vkr_cake:cake_" + std::to_string(n);
    SCOPED_TRACE(block);
    EXPECT_EQ(s().registry().group_rating(block, "comparator_signal"), 2 * n);
    EXPECT_TRUE(s().interact().drops_for(engine::Node{block, 0, 0}, "").empty());
  }
  EXPECT_EQ(s().registry().item_definition(kCake).stack_max, 1);
}

TEST_F(Cake, TheRecipeLeavesTheBucketsAndUnlocksTheAchievement) {
  // Crafting needs the world from colour_test, so it is built here in place of start().
  w = std::make_unique<testing::SurvivalWorld>(colour_test::colour_world());
  ASSERT_TRUE(w->ok());
  p = &testing::join_on_floor(*w, "ana");
  const std::string m = "vkr_mobitems:milk_bucket", wh = "vkr_farming:wheat_item";
  ASSERT_EQ(colour_test::craft(
                s(), *p, 3,
                {m, m, m, "vkr_core:sugar", "vkr_throwing:egg", "vkr_core:sugar", wh, wh, wh}),
            kCake);
  int buckets = 0;
  // The empty buckets stay behind in the nine slots of the craft grid, so they are counted there.
  for (int i = 0; i < 9; ++i)
    if (p->inventory().get_stack("craft", i).get_name() == "vkr_buckets:bucket_empty") ++buckets;
  EXPECT_EQ(buckets, 3);
  EXPECT_TRUE(s().screens().has_achievement("ana", "vkr:bakeCake"));
}

TEST_F(Cake, TheRestsOfACakeOpenTheCakesEntry) {
  start();
  std::vector<std::pair<std::string, std::string>> rows;
  // Each row pairs a partly eaten cake with the block whose help entry it must open.
  for (int n = 1; n <= 6; ++n)
    rows.emplace_back("vkr_cake:cake_" + std::to_string(n), "vkr_cake:cake");
  expect_help_aliases(rows);
}

}  // namespace
}  // namespace survival::farming_test
