/*
 * Tests the fishing rod, the catch tables and the fish foods in a running survival world with one
 * player and one block of water. The fixture's cast helper puts a rod in the player's hand and
 * uses it through the interact service, so the whole path from click to inventory runs. The tests
 * then read the main list, the wielded rod, the dropped items or the sound log. The fixture also
 * supplies the wall clock that goes into each cast's seed, so a test decides whether casts share a
 * second. Catches pile up in the main list, so it is cleared before casts whose catch is counted.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_fishing/vkr_fishing.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using namespace vkr_fishing;

constexpr v3i kWater{0, 1, 3};

const std::set<std::string> kFishes = {"vkr_fishing:fish_raw", "vkr_fishing:salmon_raw",
                                       "vkr_fishing:clownfish_raw", "vkr_fishing:pufferfish_raw"};
// The fishing rod is a treasure too, but it is left out because junk also gives rods and the name
// alone cannot tell which table one came from.
const std::set<std::string> kTreasures = {"vkr_bows:bow", "vkr_books:book", "vkr_mobs:nametag",
                                          "vkr_mobitems:saddle", "vkr_flowers:waterlily"};

class Fishing : public ::testing::Test {
 protected:
  // The settings go into the world's constructor, so a derived fixture can set them before the
  // server starts.
  explicit Fishing(std::map<std::string, std::string> settings = {})
      : w(testing::with_standins(std::move(settings))) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
    // The clock reads the wall member at each call, so a test moves time by changing wall.
    s().clock().set_wall_clock([this] { return wall; });
    s().map().set_block(kWater, engine::Node{kWaterSource, 0, 0});
  }
  engine::Server& s() { return w.server(); }
  // Casts the wielded rod at the block's top face from two cells away; the rod afterwards.
  ItemStack cast(const ItemStack& rod, v3i at = kWater) {
    // For the default water cell {0, 1, 3} the player stands at {0, 0.5, 1}.
    p->set_pos(engine::v3f(at) + engine::v3f{0, -0.5, -2});
    testing::wield(*p, rod);
    s().interact().secondary(*p, engine::PointedThing::node(at, at + v3i{0, 1, 0}));
    return p->wielded();
  }
  // The stacks of the main list other than the wielded slot.
  std::vector<ItemStack> caught() {
    // A caught rod lies in another slot and is returned, while the rod in use is left out.
    std::vector<ItemStack> out;
    const std::vector<ItemStack> main = p->inventory().get_list("main");
    for (size_t i = 0; i < main.size(); ++i)
      if (static_cast<int>(i) != p->wield_index() && !main[i].is_empty()) out.push_back(main[i]);
    return out;
  }
  // This empties the wielded slot as well, so a test keeps the rod in a variable and hands it to
  // cast again.
  void clear_main() { p->inventory().set_list("main", {}); }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
  int64_t wall = 1000;
};

TEST_F(Fishing, ANewRodLasts65CastsAndBreaksOnThe66th) {
  ItemStack rod(kFishingRod);
  for (int i = 1; i <= 65; ++i) {
    clear_main();
    rod = cast(rod);
    ASSERT_EQ(rod.get_name(), kFishingRod) << "cast " << i;
    ASSERT_EQ(caught().size(), 1u) << "cast " << i;
  }
  // 65 * 1008 = 65520, just under the limit of 65535. One more cast would reach 66528, so the 66th
  // breaks the rod.
  EXPECT_EQ(rod.get_wear(), 65 * kWearPerCast);
  // Remembers the length of the log so that only sounds from the 66th cast are examined.
  const size_t sounds = s().screens().sound_log().items().size();
  EXPECT_TRUE(cast(rod).is_empty());
  const auto& events = s().screens().sound_log().items();
  bool broke = false;
  for (size_t i = sounds; i < events.size(); ++i)
    broke |= events[i].spec.name == "default_tool_breaks" && events[i].spec.gain == 0.5 &&
             events[i].pos == engine::v3f(kWater + v3i{0, 1, 0});
  EXPECT_TRUE(broke);
}

TEST_F(Fishing, FlowingWaterCatchesRiverWaterAndOtherBlocksDoNot) {
  struct Case {
    const char* block;
    bool catches;
  } cases[] = {
      {kWaterSource, true},        {kWaterFlowing, true},     {kRiverWaterSource, false},
      {kRiverWaterFlowing, false}, {"vkr_core:stone", false}, {kLavaSource, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    clear_main();
    s().map().set_block(kWater, engine::Node{c.block, 0, 0});
    const ItemStack rod = cast(ItemStack(kFishingRod));
    EXPECT_EQ(caught().size(), c.catches ? 1u : 0u);
    // A use that catches nothing must cost no wear either.
    EXPECT_EQ(rod.get_wear(), c.catches ? kWearPerCast : 0);
  }
  // Pointing at nothing leaves the rod as it is.
  testing::wield(*p, ItemStack(kFishingRod));
  s().interact().secondary(*p, engine::PointedThing());
  EXPECT_EQ(p->wielded().get_wear(), 0);
}

TEST_F(Fishing, WithAFullMainListTheCatchLandsAtThePlayersFeet) {
  // All 36 slots are full. cast then puts the rod in the wielded one, and the other 35 leave no
  // room for the catch.
  p->inventory().set_list("main", std::vector<ItemStack>(36, ItemStack("vkr_core:stone", 64)));
  testing::clear_dropped_items(w);
  const ItemStack rod = cast(ItemStack(kFishingRod));
  EXPECT_EQ(rod.get_wear(), kWearPerCast);
  // Two cells back from the water, at {0, 1, 1}, is where cast placed the player.
  EXPECT_EQ(testing::dropped_items(w, kWater - v3i{0, 0, 2}).size(), 1u);
}

TEST_F(Fishing, OverManyCastsTheCatchesFollowTheTables) {
  std::map<std::string, int> counts;
  int fish = 0, junk = 0, treasure = 0, rods = 0;
  constexpr int kCasts = 4000;
  for (int i = 0; i < kCasts; ++i) {
    ++wall;  // each cast in a second of its own
    clear_main();
    cast(ItemStack(kFishingRod));
    const std::vector<ItemStack> got = caught();
    ASSERT_EQ(got.size(), 1u);
    const ItemStack& c = got.front();
    ++counts[c.get_name()];
    if (kFishes.count(c.get_name())) {
      ++fish;
    } else if (c.get_name() == kFishingRod) {
      // Rods are counted apart because they may come from junk or treasure; the expected shares
      // below allow for that.
      ++rods;
    } else if (kTreasures.count(c.get_name())) {
      ++treasure;
    } else {
      ++junk;
    }
    // Wear comes in steps of ten, so the range 6554 to 65535 in the tables is checked as 6550 to
    // 65530.
    if (c.get_wear() != 0) {
      EXPECT_EQ(c.get_wear() % 10, 0) << c.to_string();
      EXPECT_GE(c.get_wear(), 6550) << c.to_string();
      EXPECT_LE(c.get_wear(), 65530) << c.to_string();
    }
    if (c.get_name() == "vkr_bows:bow") {
      EXPECT_GE(c.get_wear(), 49140);
    }
    if (c.get_name() == "vkr_dye:black") {
      EXPECT_EQ(c.get_count(), 10);
    }
  }
  auto share = [](int n) { return 100.0 * n / kCasts; };
  // Over 4000 independent casts the standard deviation of the fish share is about 0.56 points, so
  // a tolerance of 2.5 is more than four of them.
  EXPECT_NEAR(share(fish), 85, 2.5);
  EXPECT_NEAR(share(junk), 10.0 * 81 / 83, 1.5);  // without the worn rods
  EXPECT_NEAR(share(treasure), 5.0 * 5 / 6, 1);   // without the worn rods
  // Junk gives 10 * 2 / 83 and treasure 5 / 6, together about 1.07 percent, so a limit of 2 leaves
  // room for chance.
  EXPECT_LE(share(rods), 2);
  auto of_fish = [&](const char* name) { return 100.0 * counts[name] / fish; };
  EXPECT_NEAR(of_fish("vkr_fishing:fish_raw"), 60, 3);
  EXPECT_NEAR(of_fish("vkr_fishing:salmon_raw"), 25, 3);
  EXPECT_NEAR(of_fish("vkr_fishing:pufferfish_raw"), 13, 2.5);
  EXPECT_NEAR(of_fish("vkr_fishing:clownfish_raw"), 2, 1);
}

TEST_F(Fishing, TheCatchTablesGiveDyeByTenAndWornToolsInStepsOfTen) {
  VkrLoot& loot = *w.game().vkr_loot;
  bool dye = false;
  for (int64_t seed = 0; seed < 20000; ++seed) {
    // One generator serves both draws of a seed, so the treasure draw continues the sequence that
    // the junk draw began.
    engine::Pcg32 pr(seed);
    const ItemStack junk = s().registry().make_stack(loot.get_loot(junk_table(), pr).at(0));
    if (junk.get_name() == "vkr_dye:black") {
      dye = true;
      EXPECT_EQ(junk.get_count(), 10);
    }
    if (junk.get_name() == kFishingRod || junk.get_name() == "gearward:boots_leather") {
      EXPECT_EQ(junk.get_count(), 1);
      EXPECT_EQ(junk.get_wear() % 10, 0);
      EXPECT_GE(junk.get_wear(), 6550);
      EXPECT_LE(junk.get_wear(), 65530);
    }
    const ItemStack treasure = s().registry().make_stack(loot.get_loot(treasure_table(), pr).at(0));
    if (treasure.get_name() == kFishingRod || treasure.get_name() == "vkr_bows:bow") {
      EXPECT_EQ(treasure.get_wear() % 10, 0);
      EXPECT_GE(treasure.get_wear(), 49140);
      EXPECT_LE(treasure.get_wear(), 65530);
    }
  }
  // Dye has weight 1 in 83, so about 240 of the 20000 seeds should give it. Without this line the
  // test would pass even if the count of ten had never been checked.
  EXPECT_TRUE(dye);
}

TEST_F(Fishing, TwoCastsInOneSecondWithTheSameMultiplierCatchAlike) {
  std::vector<std::string> first, second;
  for (int round = 0; round < 2; ++round) {
    // Reseeding repeats the multipliers and the wall second stays fixed, so both rounds use the
    // same 20 seeds and must give the same names, counts and wear.
    s().random().seed_with(42);
    wall = 5000;
    std::vector<std::string>& out = round ? second : first;
    for (int i = 0; i < 20; ++i) {
      clear_main();
      cast(ItemStack(kFishingRod));
      out.push_back(caught().at(0).to_string());
    }
  }
  EXPECT_EQ(first, second);
}

class CreativeFishing : public Fishing {
 protected:
  CreativeFishing() : Fishing({{"creative_mode", "true"}}) {}
};

TEST_F(CreativeFishing, TheRodNeverWearsAndTheCatchIsStillAdded) {
  ItemStack rod(kFishingRod);
  // 70 casts are more than the 65 that a rod survives outside creative mode.
  for (int i = 0; i < 70; ++i) {
    clear_main();
    rod = cast(rod);
    // A stack that prints as the bare item name has a count of 1 and no wear.
    ASSERT_EQ(rod.to_string(), kFishingRod);
    ASSERT_EQ(caught().size(), 1u);
  }
}

TEST_F(Fishing, FishAreEatenAndTwoOfThemCook) {
  const engine::Registry& reg = s().registry();
  struct Case {
    const char* fish;
    int points;
    const char* cooked;
  } cases[] = {
      {"vkr_fishing:fish_raw", 2, "vkr_fishing:fish_cooked"},
      {"vkr_fishing:salmon_raw", 2, "vkr_fishing:salmon_cooked"},
      {"vkr_fishing:fish_cooked", 5, ""},
      {"vkr_fishing:salmon_cooked", 6, ""},
      {"vkr_fishing:clownfish_raw", 1, ""},
      {"vkr_fishing:pufferfish_raw", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fish);
    EXPECT_EQ(reg.group_rating(c.fish, "eatable"), c.points);
    EXPECT_EQ(reg.group_rating(c.fish, "food"), 2);
    const engine::CraftResult cooked =
        s().crafting().craft_result("cooking", 1, {ItemStack(c.fish)}).first;
    // For a fish that does not cook, the result has an empty name.
    EXPECT_EQ(cooked.item.get_name(), c.cooked);
    if (*c.cooked) {
      EXPECT_EQ(cooked.time, 10);
    }
    wall += 10;
    // Hunger is set to 0 so that the player has room to eat.
    w.game().vkr_hunger->set_hunger(*p, 0);
    // Two fish are wielded so that eating one leaves a stack whose count can be read.
    testing::wield(*p, ItemStack(c.fish, 2));
    s().interact().secondary(*p, engine::PointedThing());
    EXPECT_EQ(p->wielded().get_count(), 1);
  }
  EXPECT_EQ(s().crafting().craft_result("fuel", 1, {ItemStack(kFishingRod)}).first.time, 15);
}

}  // namespace
}  // namespace survival
