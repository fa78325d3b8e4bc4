/*
 * Plays the bottle handlers through the server's own secondary-use path, with a player who wields
 * a bottle and points at a block, a chest or nothing. Most tests place a block at one fixed spot,
 * use a bottle on it, then compare the new wield, the block left behind and the sound log. The
 * fixture builds a fresh world for each test and moves a hand-driven wall clock on, so that the
 * wait between drinks does not get in the way. A derived fixture runs the same helpers in creative
 * mode.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_potions/vkr_potions.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using namespace vkr_potions;

// The digit is the water level from 1 to 3, a final "r" marks river water, and the bare name is
// the empty cauldron. The names below are built from this one, so it must stay first.
const std::string kC = "vkr_cauldrons:cauldron";
const std::string kC1 = kC + "_1", kC2 = kC + "_2", kC3 = kC + "_3";
const std::string kC1r = kC + "_1r", kC2r = kC + "_2r", kC3r = kC + "_3r";
constexpr v3i kSpot{0, 1, 3};

class Bottles : public ::testing::Test {
 protected:
  // Settings go in as the world is built, so a test that needs another mode takes a derived
  // fixture and does not switch it later.
  explicit Bottles(std::map<std::string, std::string> settings = {})
      : w(testing::with_standins(std::move(settings))) {}
  // The world must have started before a player can join; a failed start ends the test here with
  // the server's message.
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
    // Drinking waits 2 s of the wall clock between two drinks: each use is 10 s later.
    w.server().clock().set_wall_clock([this] { return wall; });
  }
  engine::Server& s() { return w.server(); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  void set(v3i pos, const std::string& name) { s().map().set_block(pos, engine::Node{name, 0, 0}); }
  // Uses the wielded stack on the block's top face from two cells away; the new wield.
  ItemStack use_on(v3i block, const ItemStack& stack) {
    wall += 10;
    // For the block at (0, 1, 3) the player stands at (0, 0.5, 1).
    p->set_pos(engine::v3f(block) + engine::v3f{0, -0.5, -2});
    testing::wield(*p, stack);
    // The second position is the cell above the block, which makes it the top face.
    s().interact().secondary(*p, engine::PointedThing::node(block, block + v3i{0, 1, 0}));
    return p->wielded();
  }
  // Adds up the counts of all matching stacks, so the result does not depend on how the items are
  // spread over the slots.
  int count_in_main(const std::string& item) {
    int n = 0;
    for (const ItemStack& st : p->inventory().get_list("main"))
      if (st.get_name() == item) n += st.get_count();
    return n;
  }
  // Whether the sound played at the block (gain 0.5, heard up to 16) since the log held
  // `since` events.
  bool heard(const std::string& sound, v3i pos, size_t since = 0) {
    // Only events from index since onward count. A caller that notes sound_count() before the use
    // cannot be fooled by the same sound from an earlier row.
    const auto& events = s().screens().sound_log().items();
    for (size_t i = since; i < events.size(); ++i) {
      const engine::SoundEvent& e = events[i];
      if (e.spec.name == sound && e.spec.gain == 0.5 && e.distance == 16 &&
          e.pos == engine::v3f(pos))
        return true;
    }
    return false;
  }
  size_t sound_count() { return s().screens().sound_log().items().size(); }

  testing::SurvivalWorld w;
  // Points to the player inside w; set in SetUp.
  engine::Player* p = nullptr;
  // Read by the server through the clock function set in SetUp, so adding to it is all that is
  // needed to let time pass.
  int64_t wall = 1000;
};

// A cauldron loses one level and keeps its kind until it is empty, as "_2r" becomes "_1r" and
// "_1r" the bare cauldron. Sources stay as they are. The empty cauldron, the flowing waters and
// stone leave the glass bottle empty.
TEST_F(Bottles, AGlassBottleTakesWaterFromCauldronsAndSourcesButNotFromFlowingWater) {
  struct Case {
    std::string block;
    std::string bottle;  // the wield after the use
    std::string after;   // the block after the use
  } cases[] = {
      {kC1r, kRiverWaterBottle, kC},
      {kC1, kWaterBottle, kC},
      {kC3, kWaterBottle, kC2},
      {kC2r, kRiverWaterBottle, kC1r},
      {kC3r, kRiverWaterBottle, kC2r},
      {kWaterSource, kWaterBottle, kWaterSource},
      {kRiverWaterSource, kRiverWaterBottle, kRiverWaterSource},
      {kC, kGlassBottle, kC},
      {kWaterFlowing, kGlassBottle, kWaterFlowing},
      {kRiverWaterFlowing, kGlassBottle, kRiverWaterFlowing},
      {"vkr_core:stone", kGlassBottle, "vkr_core:stone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    set(kSpot, c.block);
    const size_t since = sound_count();
    EXPECT_EQ(use_on(kSpot, ItemStack(kGlassBottle)).to_string(), c.bottle);
    EXPECT_EQ(at(kSpot), c.after);
    // The fill sound must be heard exactly when the bottle was filled, so a sound on a failed use
    // is an error too.
    EXPECT_EQ(heard(kFillSound, kSpot, since), c.bottle != kGlassBottle);
  }
}

// The cauldron goes from 3 to 2 and then to 1 over the two uses, so a bottle that finds no room
// still costs a level.
TEST_F(Bottles, OneBottleOfAStackIsFilledIntoTheMainListOrOntoTheGround) {
  set(kSpot, kC3);
  EXPECT_EQ(use_on(kSpot, ItemStack(kGlassBottle, 5)).to_string(),
            std::string(kGlassBottle) + " 4");
  EXPECT_EQ(at(kSpot), kC2);
  EXPECT_EQ(count_in_main(kWaterBottle), 1);
  EXPECT_TRUE(heard(kFillSound, kSpot));

  // With a full main list the water bottle lands at the player's feet.
  std::vector<ItemStack> full(36, ItemStack("vkr_core:stone", 64));
  // All 36 stacks are at 64 stones, which leaves no slot for the filled bottle.
  p->inventory().set_list("main", full);
  testing::clear_dropped_items(w);
  EXPECT_EQ(use_on(kSpot, ItemStack(kGlassBottle, 5)).to_string(),
            std::string(kGlassBottle) + " 4");
  EXPECT_EQ(at(kSpot), kC1);
  // Two cells back from the block is where use_on places the player.
  EXPECT_EQ(testing::dropped_items(w, kSpot - v3i{0, 0, 2}),
            std::vector<std::string>{kWaterBottle});
}

// The bottle's kind counts only for an empty cauldron: river water into "_1" gives the plain "_2",
// and plain water into "_1r" gives "_2r".
TEST_F(Bottles, WaterPouredInRaisesTheLevelAndKeepsTheKindAlreadyThere) {
  struct Case {
    const char* bottle;
    std::string before, after;
  } cases[] = {
      {kRiverWaterBottle, kC1, kC2}, {kRiverWaterBottle, kC, kC1r}, {kRiverWaterBottle, kC2, kC3},
      {kWaterBottle, kC, kC1},       {kWaterBottle, kC1r, kC2r},    {kWaterBottle, kC2r, kC3r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bottle) + " into " + c.before);
    set(kSpot, c.before);
    const size_t since = sound_count();
    EXPECT_EQ(use_on(kSpot, ItemStack(c.bottle)).to_string(), kGlassBottle);
    EXPECT_EQ(at(kSpot), c.after);
    EXPECT_TRUE(heard(kPourSound, kSpot, since));
  }
}

// A full cauldron takes no water, so the pour reports nothing done and the bottle is drunk. The
// wield alone cannot tell this from a pour, as both leave a glass bottle; the unchanged block and
// the drinking sound do.
TEST_F(Bottles, ABottleOnAFullCauldronOrNothingIsDrunk) {
  for (const std::string& full : {kC3, kC3r}) {
    for (const char* bottle : {kWaterBottle, kRiverWaterBottle}) {
      SCOPED_TRACE(full + " " + bottle);
      set(kSpot, full);
      const std::vector<std::string> before = engine::testing::sounds_heard_by(s(), "ana");
      EXPECT_EQ(use_on(kSpot, ItemStack(bottle)).to_string(), kGlassBottle);
      EXPECT_EQ(at(kSpot), full);
      const std::vector<std::string> after = engine::testing::sounds_heard_by(s(), "ana");
      // Also makes sure that the list is not empty before back() reads it.
      ASSERT_GT(after.size(), before.size());
      EXPECT_EQ(after.back(), "survival_thirst_drink");
    }
  }
  // Pointing at nothing drinks too, as do the three potions.
  for (const char* drink : {kWaterBottle, "vkr_potions:potion_awkward",
                            "vkr_potions:potion_mundane", "vkr_potions:potion_thick"}) {
    SCOPED_TRACE(drink);
    // This part does not go through use_on, so it must move the clock itself; otherwise the second
    // drink would fall within the wait.
    wall += 10;
    testing::wield(*p, ItemStack(drink));
    // A default pointed thing is no block, so the pour gives up at once.
    s().interact().secondary(*p, engine::PointedThing());
    EXPECT_EQ(p->wielded().to_string(), kGlassBottle);
  }
}

TEST_F(Bottles, AWaterBottleOnAChestOpensItUnlessThePlayerSneaks) {
  set(kSpot, "vkr_chests:chest");
  EXPECT_EQ(use_on(kSpot, ItemStack(kWaterBottle)).to_string(), kWaterBottle);
  // The form's name ends in the chest's position, here (0, 1, 3).
  EXPECT_EQ(engine::testing::form_name_of(s(), "ana"), "vkr_chests:chest_0_1_3");
  // Closed so that the empty form name expected at the end can only mean that the second use
  // opened nothing.
  s().screens().close_form("ana");

  engine::Controls sneak;
  sneak.sneak = true;
  p->set_controls(sneak);
  // Sneaking skips the chest's handler, and a chest takes no water, so the bottle is drunk.
  EXPECT_EQ(use_on(kSpot, ItemStack(kWaterBottle)).to_string(), kGlassBottle);
  EXPECT_EQ(engine::testing::form_name_of(s(), "ana"), "");
}

TEST_F(Bottles, AProtectedCauldronKeepsItsLevelAndTheBottle) {
  // The check answers true for a refusal, here only for this player at this one block.
  s().interact().set_protection_check(
      [](v3i pos, const std::string& name) { return pos == kSpot && name == "ana"; });
  const size_t violations = s().interact().protection_violations().size();
  set(kSpot, kC2);
  EXPECT_EQ(use_on(kSpot, ItemStack(kGlassBottle)).to_string(), kGlassBottle);
  EXPECT_EQ(use_on(kSpot, ItemStack(kWaterBottle)).to_string(), kWaterBottle);
  EXPECT_EQ(at(kSpot), kC2);
  // One violation for the fill and one for the pour.
  EXPECT_EQ(s().interact().protection_violations().size(), violations + 2);
}

class CreativeBottles : public Bottles {
 protected:
  CreativeBottles() : Bottles({{"creative_mode", "true"}}) {}
};

// The first use finds no water bottle in the main list and adds one; the second finds that one and
// adds none. The cauldron drops a level both times, from 3 to 2 to 1, since creative mode spares
// the bottle and not the water.
TEST_F(CreativeBottles, TheCauldronIsLoweredAndAWaterBottleAddedOnlyWhenMainHasNone) {
  set(kSpot, kC3);
  EXPECT_EQ(use_on(kSpot, ItemStack(kGlassBottle)).to_string(), kGlassBottle);
  EXPECT_EQ(at(kSpot), kC2);
  EXPECT_EQ(count_in_main(kWaterBottle), 1);
  EXPECT_EQ(use_on(kSpot, ItemStack(kGlassBottle)).to_string(), kGlassBottle);
  EXPECT_EQ(at(kSpot), kC1);
  EXPECT_EQ(count_in_main(kWaterBottle), 1);
  // Pouring keeps the bottle as well.
  EXPECT_EQ(use_on(kSpot, ItemStack(kWaterBottle)).to_string(), kWaterBottle);
  EXPECT_EQ(at(kSpot), kC2);
}

}  // namespace
}  // namespace survival
