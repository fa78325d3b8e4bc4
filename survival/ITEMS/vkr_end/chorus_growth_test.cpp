#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/end_test_support.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

using end_testing::seed_drawing;
using engine::v3i;
constexpr v3i kUp{0, 1, 0};
constexpr v3i kSides[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

class ChorusGrowth : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins());
    ASSERT_TRUE(w->ok());
  }
  engine::Server& s() { return w->server(); }
  std::string at(v3i p) { return s().map().get_block(p).name; }
  void set(v3i p, const char* name, uint8_t state = 0) {
    s().map().set_block(p, engine::Node{name, 0, state});
  }
  // A flower of the age on `stems` stems standing on end stone at `base`; with `branching`
  // the lowest stem has a stem beside it. The flower's position.
  v3i plant(v3i base, int stems, bool branching, int age) {
    testing::clear_scene(*w, base + v3i{0, 3, 0}, 6);
    set(base, vkr_end::kEndStone);
    for (int i = 1; i <= stems; ++i) set(base + v3i{0, i, 0}, vkr_end::kChorusPlant);
    if (branching) set(base + v3i{-1, 1, 0}, vkr_end::kChorusPlant);
    const v3i flower = base + v3i{0, stems + 1, 0};
    set(flower, vkr_end::kChorusFlower, static_cast<uint8_t>(age));
    return flower;
  }
  std::vector<v3i> step(v3i flower) {
    return w->game().vkr_end->grow_chorus_plant_step(flower, s().map().get_block(flower));
  }
  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(ChorusGrowth, TheStemsBelowSetTheChanceToClimb) {
  struct Case {
    int stems;
    bool branching;
    std::optional<int> chance;  // of 100; absent: the flower cannot grow
  };
  const Case cases[] = {
      {0, false, 100}, {1, false, 100}, {1, true, 100}, {2, false, 60},          {2, true, 50},
      {3, false, 40},  {3, true, 25},   {4, false, 20}, {4, true, std::nullopt},
  };
  const v3i base{0, 2, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stems) + (c.branching ? " with branching" : ""));
    if (!c.chance) {
      const v3i flower = plant(base, c.stems, c.branching, 1);
      EXPECT_TRUE(step(flower).empty());
      EXPECT_EQ(at(flower), vkr_end::kChorusFlowerDead);
      EXPECT_EQ(at(flower + kUp), "air");
      continue;
    }
    // A draw of the chance itself climbs and keeps the age.
    v3i flower = plant(base, c.stems, c.branching, 1);
    s().random().seed(seed_drawing(1, 100, *c.chance));
    EXPECT_EQ(step(flower), std::vector<v3i>{flower + kUp});
    EXPECT_EQ(at(flower), vkr_end::kChorusPlant);
    EXPECT_EQ(at(flower + kUp), vkr_end::kChorusFlower);
    EXPECT_EQ(s().map().get_block(flower + kUp).state, 1);
    if (*c.chance == 100) continue;
    // One more branches sideways, one age older, or dies when no side was chosen.
    flower = plant(base, c.stems, c.branching, 1);
    s().random().seed(seed_drawing(1, 100, *c.chance + 1));
    const std::vector<v3i> grown = step(flower);
    EXPECT_EQ(at(flower + kUp), "air");
    EXPECT_EQ(at(flower), grown.empty() ? vkr_end::kChorusFlowerDead : vkr_end::kChorusPlant);
    for (const v3i& p : grown) {
      EXPECT_EQ(p.y, flower.y);
      EXPECT_EQ(std::abs(p.x - flower.x) + std::abs(p.z - flower.z), 1);
      EXPECT_EQ(s().map().get_block(p).name, vkr_end::kChorusFlower);
      EXPECT_EQ(s().map().get_block(p).state, 2);
    }
  }
}

TEST_F(ChorusGrowth, AtAgeFiveOnlyDeadFlowersAreMade) {
  const v3i base{0, 2, 0};
  // Climbing keeps age 4: a live flower.
  v3i flower = plant(base, 2, false, 4);
  s().random().seed(seed_drawing(1, 100, 60));
  ASSERT_EQ(step(flower).size(), 1u);
  EXPECT_EQ(at(flower + kUp), vkr_end::kChorusFlower);
  EXPECT_EQ(s().map().get_block(flower + kUp).state, 4);
  // Branching makes age 5: dead flowers only, and the flower still turns into a stem.
  flower = plant(base, 2, false, 4);
  s().random().seed(seed_drawing(1, 100, 61));
  EXPECT_TRUE(step(flower).empty());
  EXPECT_EQ(at(flower), vkr_end::kChorusPlant);
  int dead = 0;
  for (const v3i& d : kSides) {
    EXPECT_NE(at(flower + d), vkr_end::kChorusFlower);
    dead += at(flower + d) == vkr_end::kChorusFlowerDead;
  }
  EXPECT_GE(dead, 1);
}

TEST_F(ChorusGrowth, ABranchCellNeedsAirBelowAndAFlowerThereIsLeftAlone) {
  struct Case {
    const char* what;
    const char* open_cell;  // the one side cell with air below it
    uint8_t open_state;
    const char* open_after;  // what it holds when the branch went that way
    bool in_result;
  };
  const Case cases[] = {
      {"air", "air", 0, vkr_end::kChorusFlower, true},
      {"a block that is no flower", "vkr_core:cobble", 0, vkr_end::kChorusFlower, true},
      {"a dead flower", vkr_end::kChorusFlowerDead, 0, vkr_end::kChorusFlowerDead, false},
      {"a live flower", vkr_end::kChorusFlower, 3, vkr_end::kChorusFlower, false},
  };
  const v3i base{0, 2, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const v3i open = kSides[0];
    bool branched = false;
    // Draws that branch; in some of them a try goes the open way.
    for (int64_t seed = 1; seed < 400 && !branched; ++seed) {
      engine::Pcg32 probe(seed);
      if (probe.next(1, 100) <= 60) continue;
      const v3i flower = plant(base, 2, false, 0);
      for (const v3i& d : kSides) set(flower + d - kUp, d == open ? "air" : "vkr_core:stone");
      set(flower + open, c.open_cell, c.open_state);
      s().random().seed(seed);
      const std::vector<v3i> grown = step(flower);
      for (const v3i& d : kSides)
        if (d != open) {
          EXPECT_EQ(at(flower + d), "air") << "a branch over stone";
        }
      if (at(flower) != vkr_end::kChorusPlant) continue;  // no try went the open way
      branched = true;
      EXPECT_EQ(at(flower + open), c.open_after);
      EXPECT_EQ(s().map().get_block(flower + open).state, c.in_result ? 1 : c.open_state);
      EXPECT_EQ(grown, c.in_result ? std::vector<v3i>{flower + open} : std::vector<v3i>{});
    }
    EXPECT_TRUE(branched);
  }
}

TEST_F(ChorusGrowth, AWholePlantGrowsAtOnceUntilNoLiveFlowerIsLeft) {
  const v3i base{0, 2, 0};
  testing::clear_scene(*w, base + v3i{0, 6, 0}, 12);
  set(base, vkr_end::kEndStone);
  // No block given: the cell is read, and what is no live flower becomes one.
  w->game().vkr_end->grow_chorus_plant(base + kUp);
  int parts = 0, live = 0;
  for (int x = -12; x <= 12; ++x)
    for (int y = -4; y <= 20; ++y)
      for (int z = -12; z <= 12; ++z) {
        const std::string name = at(base + v3i{x, y, z});
        parts += end_testing::is_chorus(name);
        live += name == vkr_end::kChorusFlower;
      }
  EXPECT_EQ(live, 0);
  EXPECT_GE(parts, 2);  // it climbed at least once: 0 stems below always climb
  EXPECT_EQ(at(base + kUp), vkr_end::kChorusPlant);
}

TEST(ChorusWholePlant, StopsAtCellsThatAreNotLoaded) {
  // Only the section of the flower is loaded: the cell above it reads "ignore".
  testing::SurvivalWorld fresh(testing::with_standins());
  ASSERT_TRUE(fresh.ok());
  engine::Map& map = fresh.server().map();
  fresh.world().activate_area({0, 0, 0}, {15, 15, 15});
  const v3i flower{8, 15, 8};
  map.set_block(flower - kUp, engine::Node{vkr_end::kEndStone, 0, 0});
  ASSERT_EQ(map.get_block(flower + kUp).name, "ignore");
  fresh.game().vkr_end->grow_chorus_plant(flower, engine::Node{"air", 0, 0});
  EXPECT_EQ(map.get_block(flower).name, vkr_end::kChorusFlowerDead);
}

TEST_F(ChorusGrowth, TheGrowthRuleStepsLiveFlowersEvery35SecondsOneIn4) {
  const engine::TimedRule* rule = nullptr;
  for (const engine::TimedRule& r : s().rules().timed_rules())
    if (r.label == vkr_end::kChorusGrowthRule) rule = &r;
  ASSERT_NE(rule, nullptr);
  EXPECT_DOUBLE_EQ(rule->interval, 35);
  EXPECT_EQ(rule->chance, 4);
  EXPECT_EQ(rule->nodes, std::vector<std::string>{vkr_end::kChorusFlower});
  EXPECT_TRUE(rule->neighbors.empty());
  // It asks nothing of the dimension or the soil: a flower on stone in the overworld climbs.
  testing::join_on_floor(*w);
  const v3i flower{3, 1, 3};
  set(flower, vkr_end::kChorusFlower);
  // The dice let the rule act on that flower only (a run visits the cells above later).
  s().rules().set_rule_dice([flower](const engine::TimedRule& r, v3i pos, int) {
    return r.label == vkr_end::kChorusGrowthRule && pos == flower;
  });
  w->step_seconds(34);
  EXPECT_EQ(at(flower), vkr_end::kChorusFlower);
  w->step_seconds(1.5);
  EXPECT_EQ(at(flower), vkr_end::kChorusPlant);
  EXPECT_EQ(at(flower + kUp), vkr_end::kChorusFlower);
}

}  // namespace
}  // namespace survival
