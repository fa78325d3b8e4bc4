// Farmland as the hydration rule changes it: wetted by water in its box, dried and turned
// back into dirt without it, and dirt under a solid block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survival/ITEMS/vkr_farming/farming_test_support.h"

namespace survival::farming_test {
namespace {

using vkr_farming::kSoil;
using vkr_farming::kSoilWet;
constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kWater = "vkr_core:water_source";

using Farmland = Farm;

TEST_F(Farmland, TheHydrationRuleVisitsBothFarmlandBlocks) {
  const engine::TimedRule* r = rule(vkr_farming::kHydrationRule);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nodes, (std::vector<std::string>{kSoil, kSoilWet}));
  EXPECT_EQ(r->interval, 15);
  EXPECT_EQ(r->chance, 4);
  EXPECT_TRUE(r->catch_up);
}

// Water anywhere in x and z within 4 on the farmland's level or the one above wets dry
// farmland (its construct handler sets the counter to 7); one cell further does not.
TEST_F(Farmland, WaterInTheBoxHydrates) {
  const v3i at{0, 1, 3};
  struct Case {
    const char* what;
    v3i water;
    bool wets;
  } cases[] = {
      {"edge of the box", {4, 0, 0}, true},
      {"upper corner", {-4, 1, 4}, true},
      {"one beyond the edge", {5, 0, 0}, false},
      {"two above", {0, 2, 1}, false},
      {"below", {1, -1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(at, kSoil, 2);
    set(at + kUp, "vkr_farming:wheat_1");  // keeps dry farmland from becoming dirt
    set(at + c.water, kWater);
    ASSERT_TRUE(hydrate(at));
    EXPECT_EQ(name(at), c.wets ? kSoilWet : kSoil);
    EXPECT_EQ(map().get_block(at).state, 2);
    EXPECT_EQ(wet(at), c.wets ? 7 : 0);
    set(at + c.water, c.water.y < 0 ? "vkr_core:stone" : "air");
  }
}

// Without water, hydrated farmland shows dry at the first run with its metadata kept,
// counts down one a run and is dirt at the eighth; a plant on it keeps it farmland.
TEST_F(Farmland, WithoutWaterItDriesAndTurnsToDirt) {
  for (const bool planted : {false, true}) {
    SCOPED_TRACE(planted ? "planted" : "bare");
    const v3i at{2, 1, 2};
    set(at, kSoilWet);
    set(at + kUp, planted ? "vkr_farming:carrot_3" : "air");
    map().meta(at)->set_string("owner", "ana");
    ASSERT_TRUE(hydrate(at));
    EXPECT_EQ(name(at), kSoil);
    EXPECT_EQ(wet(at), 6);
    EXPECT_EQ(map().find_meta(at)->get_string("owner"), "ana");
    for (int run = 2; run <= 7; ++run) {
      ASSERT_TRUE(hydrate(at));
      EXPECT_EQ(wet(at), 7 - run);
      EXPECT_EQ(name(at), kSoil);
    }
    ASSERT_TRUE(hydrate(at));
    EXPECT_EQ(name(at), planted ? kSoil : kDirt);
  }
}

TEST_F(Farmland, FreshFarmlandWithoutWaterIsDirtAtItsFirstRun) {
  const v3i at{2, 1, 2};
  set(at, kSoil, 1);
  EXPECT_EQ(wet(at), 0);
  ASSERT_TRUE(hydrate(at));
  EXPECT_EQ(map().get_block(at), (engine::Node{kDirt, map().get_block(at).light, 1}));
}

// A solid block above turns either farmland into dirt (state byte kept) at the next run,
// even beside water; placing one onto farmland does so at once.
TEST_F(Farmland, ASolidBlockAboveMakesDirt) {
  const v3i at{2, 1, 2};
  for (const char* farmland : {kSoil, kSoilWet}) {
    SCOPED_TRACE(farmland);
    set(at, farmland, 5);
    set(at + v3i{1, 0, 0}, kWater);
    set(at + kUp, "vkr_core:stone");
    ASSERT_TRUE(hydrate(at));
    EXPECT_EQ(name(at), kDirt);
    EXPECT_EQ(map().get_block(at).state, 5);
    set(at + kUp, "air");
    set(at + v3i{1, 0, 0}, "air");
  }
  set(at, kSoilWet);
  ASSERT_TRUE(use_on_top(engine::ItemStack("vkr_core:cobble", 3), at));
  EXPECT_EQ(name(at + kUp), "vkr_core:cobble");
  EXPECT_EQ(name(at), kDirt);
}

// A player standing on farmland that the rule turns into dirt stands on the dirt next:
// lifted by the 1/16 that the block grew, not dropped through it, with or without a floor
// below.
TEST_F(Farmland, APlayerOnFarmlandThatTurnsIntoDirtStandsOnTheDirt) {
  for (bool floor_below : {true, false}) {
    SCOPED_TRACE(floor_below ? "a stone floor at y 5" : "nothing below");
    start();
    const v3i at{0, 9, 0};
    for (int y = 0; y <= 9; ++y) set(at + v3i{0, y - 9, 0}, "air");
    if (floor_below) set({0, 5, 0}, "vkr_core:stone");
    set(at, kSoil);
    p->set_pos({0, 9.4375, 0});
    w->world().step(4);
    ASSERT_DOUBLE_EQ(p->get_pos().y, 9.4375);
    ASSERT_TRUE(hydrate(at));
    ASSERT_EQ(name(at), kDirt);
    w->step_seconds(2);
    EXPECT_DOUBLE_EQ(p->get_pos().y, 9.5);
    EXPECT_EQ(p->health(), 20);
    EXPECT_FALSE(p->is_dead());
  }
}

// Farmland near the loaded edge of the world: a cell of its box that is not loaded keeps it
// from drying or turning into dirt, while water in a loaded cell of the box still wets it.
TEST_F(Farmland, AnUnloadedCellStopsDryingButNotWetting) {
  const v3i at{13, 1, 0};  // the box reaches x = 17, beyond the loaded cells
  map().unload_section({1, 0, 0});
  ASSERT_EQ(name({16, 1, 0}), "ignore");
  set(at, kSoilWet);
  ASSERT_TRUE(hydrate(at));
  EXPECT_EQ(name(at), kSoilWet);
  EXPECT_EQ(wet(at), 7);

  set(at, kSoil);
  ASSERT_TRUE(hydrate(at));
  EXPECT_EQ(name(at), kSoil);

  set({9, 1, 0}, kWater);
  ASSERT_TRUE(hydrate(at));
  EXPECT_EQ(name(at), kSoilWet);
  EXPECT_EQ(wet(at), 7);
}

}  // namespace
}  // namespace survival::farming_test
