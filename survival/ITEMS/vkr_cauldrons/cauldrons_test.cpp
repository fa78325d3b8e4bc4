/*
 * Checks the cauldron blocks in a running world: the signal a comparator reads from them, what
 * digging gives back, how buckets change them and how rain fills them. The expected results are
 * full block names, since level and water kind are both coded in the name. Comparators need the
 * signal scene, while the other tests share a fixture with a player on a floor who uses items
 * through the normal secondary click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ITEMS/REDSTONE/vkr_comparators/vkr_comparators.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;

// The names below are built from this one. Constants in one file are initialised in the order of
// their definition, so it has to stay first.
const std::string kC = "vkr_cauldrons:cauldron";
const std::string kC1 = kC + "_1", kC2 = kC + "_2", kC3 = kC + "_3";
const std::string kC1r = kC + "_1r", kC2r = kC + "_2r", kC3r = kC + "_3r";
const std::vector<std::string> kAll = {kC, kC1, kC2, kC3, kC1r, kC2r, kC3r};

class CauldronComparator : public testing::SignalScene {};

TEST_F(CauldronComparator, AComparatorBehindAFilledCauldronIsOnAndBehindTheEmptyOneOff) {
  const v3i comparator = kBase, back = kBase - kZ;
  for (const std::string& cauldron : kAll) {
    SCOPED_TRACE(cauldron);
    // The comparator is taken away before the cauldron behind it changes, so each pass judges a
    // freshly placed one and not a state left from the pass before.
    s().map().remove_block(comparator);
    set(back, cauldron);
    w->world().step(2);
    place(comparator, vkr_comparators::kComparator, 0);
    EXPECT_EQ(at(comparator),
              cauldron == kC ? vkr_comparators::kComparator : vkr_comparators::kOnComp);
  }
}

class Cauldrons : public ::testing::Test {
 protected:
  Cauldrons() : w(testing::with_standins()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  void set(v3i pos, const std::string& name) { s().map().set_block(pos, engine::Node{name, 0, 0}); }
  // Wields the stack, clicks the block's top face and returns what is in the hand afterwards,
  // which is how a test sees one bucket become another.
  ItemStack use_on(v3i block, const ItemStack& stack) {
    p->set_pos(engine::v3f(block) + engine::v3f{0, -0.5, -2});
    testing::wield(*p, stack);
    s().interact().secondary(*p, engine::PointedThing::node(block, block + v3i{0, 1, 0}));
    return p->wielded();
  }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

TEST_F(Cauldrons, BreakingAnyCauldronDropsTheEmptyOneAndLosesTheWater) {
  const v3i spot{0, 1, 2};
  for (const std::string& cauldron : kAll) {
    SCOPED_TRACE(cauldron);
    set(spot, cauldron);
    // Items from the previous pass are cleared from the inventory and the ground, or they would
    // count as drops of this one.
    p->inventory().set_list("main", {});
    testing::clear_dropped_items(w);
    testing::wield(*p, ItemStack("vkr_tools:pick_wood"));
    ASSERT_TRUE(testing::dig_as_player(w, *p, spot).dug);
    EXPECT_EQ(at(spot), "air");
    // A drop can lie on the ground or already be in the inventory, so both are gathered. The
    // wielded slot is skipped because it holds the pick.
    std::vector<std::string> got = testing::dropped_items(w, spot);
    const std::vector<ItemStack> main = p->inventory().get_list("main");
    for (size_t i = 0; i < main.size(); ++i)
      if (static_cast<int>(i) != p->wield_index() && !main[i].is_empty())
        got.push_back(main[i].to_string());
    EXPECT_EQ(got, std::vector<std::string>{kC});
  }
  // Only the empty cauldron is shown in the creative inventory and has a help entry.
  for (const std::string& cauldron : kAll) {
    const engine::ItemDef& def = s().registry().item_definition(cauldron);
    EXPECT_EQ(def.group("not_in_creative_inventory"), cauldron == kC ? 0 : 1) << cauldron;
    EXPECT_EQ(def.group("deco_block"), cauldron == kC ? 1 : 0) << cauldron;
  }
}

// A full bucket goes straight to level 3 from any level and brings its own water kind: plain water
// on a third of river water gives plain. An empty bucket takes only from level 3, so lower levels
// leave both block and bucket unchanged.
TEST_F(Cauldrons, BucketsFillAnyCauldronAndEmptyAFullOne) {
  const v3i spot{0, 1, 2};
  struct Case {
    const char* bucket;
    std::string before, after;
    const char* left;  // the bucket after the use
  } cases[] = {
      {kBucketWater, kC, kC3, kBucketEmpty},        {kBucketWater, kC1r, kC3, kBucketEmpty},
      {kBucketWater, kC2, kC3, kBucketEmpty},       {kBucketRiverWater, kC, kC3r, kBucketEmpty},
      {kBucketRiverWater, kC2, kC3r, kBucketEmpty}, {kBucketEmpty, kC3, kC, kBucketWater},
      {kBucketEmpty, kC3r, kC, kBucketRiverWater},  {kBucketEmpty, kC2, kC2, kBucketEmpty},
      {kBucketEmpty, kC1r, kC1r, kBucketEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bucket) + " on " + c.before);
    set(spot, c.before);
    EXPECT_EQ(use_on(spot, ItemStack(c.bucket)).get_name(), c.left);
    EXPECT_EQ(at(spot), c.after);
  }
}

TEST_F(Cauldrons, RainRaisesAnOutdoorCauldronByOneLevelAndLeavesFullOnes) {
  ASSERT_NE(w.game().vkr_weather, nullptr);
  // The end is set 5000 past the current game time so that the rain does not stop during the test.
  ASSERT_TRUE(w.game().vkr_weather->change_weather("rain", s().clock().game_time() + 5000));
  // Rain starts an empty cauldron with plain water but keeps river water as river water.
  struct Case {
    std::string before, after;
  } cases[] = {{kC, kC1}, {kC1, kC2}, {kC2, kC3}, {kC1r, kC2r}, {kC3, kC3}, {kC3r, kC3r}};
  // Six neighbouring places, x from -4 to 1, so all cases stand in the world together.
  auto spot = [](int i) { return v3i{i - 4, 1, 4}; };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) set(spot(i), cases[i].before);
  w.world().step(1);  // the sky's light reaches the new blocks
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].before);
    // Running the rule directly on one position makes the result independent of when the world
    // would run it, and gives exactly one level.
    s().rules().run_rule_now("Rain fills cauldrons with water", spot(i));
    EXPECT_EQ(at(spot(i)), cases[i].after);
  }
}

}  // namespace
}  // namespace survival
