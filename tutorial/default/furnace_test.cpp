/*
 * Tests the furnace from outside: stacks go in and out through the inventory calls a player's
 * moves use, the furnace rule is run by hand one second at a time, and block name, info text, form
 * and stored times are then compared. The fixture builds a new world for each test, so no state
 * passes between them. The counts rest on one rule: the run that lights a furnace takes the fuel
 * item but burns and cooks nothing, so seconds are counted from the run after it.
 */
#include <gtest/gtest.h>

#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/server/rules.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::ItemStack;
using engine::v3i;

const char* const kInactive = "Inactive furnace (Rightclick to examine)";
// Expected when there is fuel but nothing to cook.
const char* const kEmpty = "Empty furnace (Rightclick to examine)";
// Expected whenever an idle furnace lacks fuel, even if the source is empty too.
const char* const kNoFuel = "Furnace without fuel (Rightclick to examine)";

// A furnace beside a player, stepped run by run.
class Furnace : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use p and meta() without
  // checking them.
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
    ASSERT_TRUE(w.server().map().set_block(at, {"default:furnace", 0, 0}));
  }
  // Looked up again on each call, so no reference is held across a set_block that replaces the
  // furnace.
  engine::BlockMeta& meta() { return *w.server().map().meta(at); }
  std::string infotext() { return meta().get_string("infotext"); }
  std::string block() { return w.server().map().get_block(at).name; }
  ItemStack slot(const std::string& list, int i = 0) {
    return meta().inventory().get_stack(list, i);
  }
  // One run of the furnace rule: one second of burning and cooking.
  void run(int n = 1) {
    // A failed assertion leaves run() only; the calling test is marked failed but goes on.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(w.server().rules().run_rule_now(kRule, at));
  }
  // Moves a stack from the player's main list into a furnace list.
  bool put(const ItemStack& stack, const std::string& list) {
    // Overwrites main slot 5, where a refused stack stays. The closing 0 of the move means the
    // whole stack: putting 3 coal leaves 3 in the fuel list.
    p->inventory().set_stack("main", 5, stack);
    return w.server().inventories().inventory_move(*p, "current_player", "main", 5, loc, list, 0,
                                                   0);
  }
  // The stack lands in main slot 6, apart from the slot put() uses.
  bool take(const std::string& list, int i = 0) {
    return w.server().inventories().inventory_move(*p, loc, list, i, "current_player", "main", 6,
                                                   0);
  }
  static constexpr const char* kRule = "default:furnace burning";
  static testing::TutorialWorldOptions options() {
    testing::TutorialWorldOptions o;
    o.extra = {testing::standin_package()};
    return o;
  }
  testing::TutorialWorld w{options()};
  engine::Player* p = nullptr;
  const v3i at{2, 1, 0};
  // Names the same position as at; the two must change together.
  const std::string loc = "block:(2,1,0)";
};

TEST_F(Furnace, ANewFurnaceWaitsForFuelAndSomethingToCook) {
  EXPECT_EQ(infotext(), kInactive);
  // The first run of its rule in the game loop.
  w.step_seconds(1.05);
  EXPECT_EQ(infotext(), kNoFuel);
  ASSERT_TRUE(put(ItemStack("default:coal_lump", 3), "fuel"));
  // The move itself refreshes the text, with no run in between.
  EXPECT_EQ(infotext(), kEmpty);
  // With no source nothing lights, so the three lumps must still be there.
  run(3);
  EXPECT_EQ(block(), "default:furnace");
  EXPECT_EQ(slot("fuel").get_count(), 3);
  EXPECT_EQ(infotext(), kEmpty);
}

TEST_F(Furnace, GoldAndCoalLightThenBurnAndCook) {
  ASSERT_TRUE(put(ItemStack("default:gold_lump", 2), "src"));
  ASSERT_TRUE(put(ItemStack("default:coal_lump"), "fuel"));
  run();
  // Lighting has consumed the lump, yet the block changes only on the next run.
  EXPECT_TRUE(slot("fuel").is_empty());
  EXPECT_EQ(block(), "default:furnace");
  run();
  EXPECT_EQ(block(), "default:furnace_active");
  // One second of the coal's 40 is 2.5 %, shown cut to 2. The form gets the same 2 and the cooking
  // progress, 1 of 3 seconds.
  EXPECT_EQ(infotext(), "Active furnace (Flame used: 2%) (Rightclick to examine)");
  EXPECT_EQ(meta().get_string("formspec"), w.game().default_->furnace_active(at, 2, 1.0 / 3.0));
  run(2);
  // The third burning second completes the ingot and takes one lump; 3 of 40 is 7.5 %, shown as 7.
  EXPECT_EQ(slot("dst").to_string(), "default:gold_ingot");
  EXPECT_EQ(slot("src").to_string(), "default:gold_lump");
  EXPECT_EQ(infotext(), "Active furnace (Flame used: 7%) (Rightclick to examine)");
}

TEST_F(Furnace, WithoutASourceTheFuelBurnsToItsEnd) {
  struct Case {
    int coal;
    const char* idle_text;
  };
  // Both cases burn one lump. Starting with 2 leaves one behind, so the text asks for something to
  // cook; starting with 1 leaves none.
  for (const Case c : {Case{2, kEmpty}, Case{1, kNoFuel}}) {
    SCOPED_TRACE(c.coal);
    // Starts the case with an empty furnace. Were the lump left by the first case still there, the
    // second would end with fuel and the wrong text.
    w.server().map().set_block(at, {"default:furnace", 0, 0});
    ASSERT_TRUE(put(ItemStack("default:iron_lump"), "src"));
    ASSERT_TRUE(put(ItemStack("default:coal_lump", c.coal), "fuel"));
    run();  // lights
    run();
    ASSERT_TRUE(take("src"));
    // Clears the slot take() filled, so the next case's iron lump finds it empty.
    p->inventory().set_stack("main", 6, {});
    run(38);  // the 39th run after lighting
    EXPECT_EQ(block(), "default:furnace_active");
    // Taking the source away drops the one second it had cooked, while the fuel burns on.
    EXPECT_EQ(meta().get_float("src_time"), 0);
    run();  // the 40th
    EXPECT_EQ(block(), "default:furnace");
    EXPECT_EQ(infotext(), c.idle_text);
    EXPECT_EQ(meta().get_string("formspec"), w.game().default_->furnace_inactive_formspec);
    EXPECT_TRUE(slot("dst").is_empty());
  }
}

TEST_F(Furnace, AFullOutputBurnsFuelWithoutCooking) {
  for (int i = 0; i < 4; ++i)
    meta().inventory().set_stack("dst", i, ItemStack("default:cobble", 99));
  ASSERT_TRUE(put(ItemStack("default:gold_lump"), "src"));
  ASSERT_TRUE(put(ItemStack("default:coal_lump"), "fuel"));
  run(10);
  // Ten runs are one to light and nine to burn. Nine seconds would cook the lump three times over,
  // but there is no room for an ingot.
  EXPECT_EQ(meta().get_float("fuel_time"), 9);
  EXPECT_EQ(slot("src").to_string(), "default:gold_lump");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot("dst", i).to_string(), "default:cobble 99");
}

TEST_F(Furnace, CookingProgressIsKeptWhileIdle) {
  // A torch burns 4 s: one ingot in 3, and one second of the next.
  ASSERT_TRUE(put(ItemStack("default:gold_lump", 2), "src"));
  ASSERT_TRUE(put(ItemStack("default:torch"), "fuel"));
  run(5);
  EXPECT_EQ(slot("dst").to_string(), "default:gold_ingot");
  // The fourth second of the torch went into the second lump.
  EXPECT_EQ(meta().get_float("src_time"), 1);
  run();
  EXPECT_EQ(block(), "default:furnace");
  EXPECT_EQ(infotext(), kNoFuel);
  run(5);
  // Idle runs neither advance nor reset the progress: 1 stored second plus 2 new ones reach the 3
  // needed below.
  EXPECT_EQ(meta().get_float("src_time"), 1);
  ASSERT_TRUE(put(ItemStack("default:torch"), "fuel"));
  run();   // lights
  run(2);  // two more seconds finish the second ingot
  EXPECT_EQ(slot("dst").to_string(), "default:gold_ingot 2");
  EXPECT_TRUE(slot("src").is_empty());
}

TEST_F(Furnace, GuardsAndDigging) {
  EXPECT_FALSE(put(ItemStack("default:diamond"), "fuel"));
  EXPECT_EQ(p->inventory().get_stack("main", 5).to_string(), "default:diamond");
  EXPECT_FALSE(put(ItemStack("default:coal_lump"), "dst"));
  EXPECT_TRUE(slot("fuel").is_empty());
  EXPECT_TRUE(slot("dst").is_empty());
  // Moving inside the furnace follows the target list's rule.
  ASSERT_TRUE(put(ItemStack("default:diamond"), "src"));
  // The diamond is accepted as a source, so these refusals come from the target lists.
  EXPECT_FALSE(w.server().inventories().inventory_move(*p, loc, "src", 0, loc, "fuel", 0, 0));
  EXPECT_FALSE(w.server().inventories().inventory_move(*p, loc, "src", 0, loc, "dst", 0, 0));

  // A furnace that holds anything is not dug.
  testing::wield(*p, ItemStack(testing::kAllHand));
  EXPECT_FALSE(testing::dig_as_player(w, *p, at).dug);
  EXPECT_EQ(block(), "default:furnace");

  // On a protected position nothing goes in or out.
  w.server().interact().set_protection_check(
      [](v3i, const std::string& name) { return name == "ana"; });
  EXPECT_FALSE(put(ItemStack("default:coal_lump"), "fuel"));
  EXPECT_FALSE(take("src"));
  EXPECT_EQ(slot("src").to_string(), "default:diamond");
  EXPECT_FALSE(w.server().interact().protection_violations().empty());
  w.server().interact().set_protection_check([](v3i, const std::string&) { return false; });
  ASSERT_TRUE(take("src"));
  // The same hand failed while the diamond was inside; emptying the furnace is what lets it be
  // dug.
  EXPECT_TRUE(testing::dig_as_player(w, *p, at).dug);

  // A burning furnace drops the ordinary one, so the active block does not reach an inventory this
  // way.
  EXPECT_EQ(w.server().interact().drops_for({"default:furnace_active", 0, 0}, ""),
            std::vector<std::string>{"default:furnace"});
}

}  // namespace
}  // namespace tutorial
