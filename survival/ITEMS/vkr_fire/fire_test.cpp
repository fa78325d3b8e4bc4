/*
 * Exercises fire itself: how it starts its timer, spreads, turns eternal, opens portals, goes out,
 * follows the settings and is heard. The fixture lays a stone floor at y 0 in an active area, so
 * scenes are built from y 1 upwards. Placing a flame triggers its reactions at once, after which a
 * test fires a timer or a rule by hand, or steps the world when elapsed time matters. Random
 * behaviour is judged over many repetitions or by a range of allowed cells. The settings decide
 * when the world is built which rules exist, so those cases need worlds of their own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

using vkr_fire::kEternalFire;
using vkr_fire::kFire;

constexpr const char* kPlanks = "test_fire:planks";
constexpr const char* kNetherrack = "vkr_nether:netherrack";
constexpr const char* kMagma = "vkr_nether:magma";
constexpr const char* kBedrock = "vkr_core:bedrock";

// A flammable block, and the Nether ground blocks until their package is in the game.
engine::PackageSpec fire_standins() {
  return engine::testing::test_package("test_fire", [](engine::Server& s) {
    s.registry().register_block(engine::testing::test_block(kPlanks, {{"flammable", 3}}));
    // Registers a plain block only where the name is still unknown, so the real ground blocks are
    // used whenever their package is loaded.
    for (const char* name : {kNetherrack, kMagma})
      if (!s.registry().item(name))
        s.registry().register_block(engine::testing::test_block(std::string(":") + name));
  });
}

testing::SurvivalWorldOptions fire_world(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(fire_standins());
  return o;
}

class Fire : public ::testing::Test {
 protected:
  explicit Fire(std::map<std::string, std::string> settings = {}) : w(fire_world(settings)) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    // The area covers -16 to 15 on each axis and must be active before the scenes are built. The
    // floor is smaller, reaching only 8 from the origin.
    w.world().activate_area({-16, -16, -16}, {15, 15, 15});
    testing::fill(w, {-8, 0, -8}, {8, 0, 8}, "vkr_core:stone");
  }
  engine::Map& map() { return w.server().map(); }
  std::string at(engine::v3i p) { return map().get_block(p).name; }
  // Collects ordinary and eternal fire in a cube around the centre, 13 cells wide for the default
  // radius. The order follows x, then y, then z, so the original flame need not come first.
  std::vector<engine::v3i> fires(engine::v3i centre, int r = 6) {
    std::vector<engine::v3i> out;
    for (int x = -r; x <= r; ++x)
      for (int y = -r; y <= r; ++y)
        for (int z = -r; z <= r; ++z) {
          const engine::v3i p = centre + engine::v3i{x, y, z};
          if (at(p) == kFire || at(p) == kEternalFire) out.push_back(p);
        }
    return out;
  }
  testing::SurvivalWorld w;
};

TEST_F(Fire, TimersAreWholeSecondsFromThreeToSeven) {
  std::set<double> seen;
  // If the five values are equally likely, the chance that 60 draws miss one of them is below 1 in
  // 100,000. Removing the flame after each draw makes the next placement start a new timer.
  for (int i = 0; i < 60; ++i) {
    const engine::v3i pos{0, 1, 0};
    map().set_block(pos, engine::Node{kFire, 0, 0});
    ASSERT_TRUE(map().timer(pos).is_started());
    seen.insert(map().timer(pos).get_timeout());
    map().remove_block(pos);
  }
  EXPECT_EQ(seen, (std::set<double>{3, 4, 5, 6, 7}));
}

TEST_F(Fire, FireWithoutAirInItsBoxGoesOutAtItsFirstTimer) {
  // A closed hole: everything from 1 below to 4 above, within 1 sideways, is stone.
  const engine::v3i pos{0, 2, 0};
  testing::fill(w, pos + engine::v3i{-1, -1, -1}, pos + engine::v3i{1, 4, 1}, "vkr_core:stone");
  map().set_block(pos, engine::Node{kFire, 0, 0});
  // Runs the timer at once instead of waiting for it. With no air in the box, the fire must go out
  // on this first run, without any element of chance.
  ASSERT_TRUE(map().fire_timer(pos));
  EXPECT_EQ(at(pos), "air");
  // One air cell at the box's top corner is enough to keep it going at least sometimes.
  int survived = 0;
  // With air in the box a fire goes out only one time in three, so losing all 30 would have a
  // chance of (1/3)^30, practically nil.
  for (int i = 0; i < 30; ++i) {
    map().set_block(pos + engine::v3i{1, 4, 1}, engine::Node{"air", 0, 0});
    map().set_block(pos, engine::Node{kFire, 0, 0});
    map().fire_timer(pos);
    if (at(pos) == kFire) ++survived;
  }
  EXPECT_GT(survived, 0);
}

TEST_F(Fire, FireThatLitNothingGoesOutWithChanceOneThird) {
  const engine::v3i pos{0, 1, 0};
  int out = 0;
  // About 300 of 900 fires should go out, with a standard deviation near 14. The tolerance of 0.05
  // allows 45 either way, roughly three deviations, so fewer runs would make the test unreliable.
  constexpr int kRuns = 900;
  for (int i = 0; i < kRuns; ++i) {
    map().set_block(pos, engine::Node{kFire, 0, 0});
    map().fire_timer(pos);
    if (at(pos) == "air") ++out;
    EXPECT_TRUE(fires(pos).size() <= 1) << "nothing flammable around: no new fire";
  }
  EXPECT_NEAR(static_cast<double>(out) / kRuns, 1.0 / 3, 0.05);
}

TEST_F(Fire, FireSpreadsIntoAirNextToFlammableBlocks) {
  // Eternal fire searches at every timer and never goes out by itself.
  const engine::v3i pos{0, 1, 0};
  const engine::v3i planks{0, 4, 2};  // outside the box; only air cells beside it qualify
  map().set_block(planks, engine::Node{kPlanks, 0, 0});
  map().set_block(pos, engine::Node{kEternalFire, 0, 0});
  ASSERT_TRUE(map().fire_timer(pos));
  EXPECT_EQ(at(pos), kEternalFire);
  EXPECT_TRUE(map().timer(pos).is_started());
  std::vector<engine::v3i> lit = fires(pos);
  ASSERT_EQ(lit.size(), 2u);
  // The new flame may lie at a smaller x than the old one and so be listed first, hence the choice
  // by position.
  const engine::v3i new_fire = lit[0] == pos ? lit[1] : lit[0];
  // The planks stand at z 2, one beyond the box, so only cells at z 1 are both inside it and
  // beside them.
  EXPECT_EQ(new_fire.z, 1) << "the box reaches 1 sideways";
  EXPECT_GE(new_fire.y, 3);
  EXPECT_LE(new_fire.y, 5);
  EXPECT_EQ(at(new_fire), kFire);
}

TEST_F(Fire, SettingFireOnNetherGroundOrEndBedrockMakesEternalFireAndTriesThePortal) {
  // Picks a height inside the End, far from the fixture's floor, so that area has to be activated
  // separately before blocks are set there.
  const int end_y = w.game().vkr_vars->mg_end_min + 100;
  w.world().activate_area({-16, end_y - 16, -16}, {15, end_y + 15, 15});
  struct Case {
    const char* ground;
    int y;
    const char* expected;
  };
  // Bedrock appears twice because it counts only at the End's height: at y 1 it carries ordinary
  // fire. Planks at that same height show that the height alone is not enough.
  const Case cases[] = {
      {kNetherrack, 1, kEternalFire}, {kMagma, 1, kEternalFire},    {kBedrock, end_y, kEternalFire},
      {kBedrock, 1, kFire},           {"vkr_core:stone", 1, kFire}, {kPlanks, end_y, kFire},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ground) + " at y " + std::to_string(c.y));
    const engine::v3i ground{2, c.y, 2};
    const engine::v3i flame = ground + engine::v3i{0, 1, 0};
    map().set_block(ground, engine::Node{c.ground, 0, 0});
    // Ordinary fire is written and the block is read back, so the change to eternal fire comes
    // from the placement itself. The timer must be running whichever kind results.
    map().set_block(flame, engine::Node{kFire, 0, 0});
    EXPECT_EQ(at(flame), c.expected);
    EXPECT_TRUE(map().timer(flame).is_started());
    map().remove_block(flame);
  }
  // Fire, and eternal fire set directly, inside an obsidian frame light the portal.
  for (const char* fire : {kFire, kEternalFire}) {
    SCOPED_TRACE(fire);
    // The frame is 4 wide and 5 high from this corner. The flame goes in at (7, 2, 6), and the 2
    // by 3 inside must become portal; the second pass overwrites it with air first.
    const engine::v3i lower{6, 1, 6};
    for (int a = 0; a < 4; ++a)
      for (int u = 0; u < 5; ++u) {
        const bool border = a == 0 || a == 3 || u == 0 || u == 4;
        map().set_block(lower + engine::v3i{a, u, 0},
                        engine::Node{border ? "vkr_core:obsidian" : "air", 0, 0});
      }
    map().set_block(lower + engine::v3i{1, 1, 0}, engine::Node{fire, 0, 0});
    for (int a = 1; a <= 2; ++a)
      for (int u = 1; u <= 3; ++u)
        EXPECT_EQ(at(lower + engine::v3i{a, u, 0}), "vkr_portals:portal");
  }
}

TEST_F(Fire, SetFireLightsOnlyAnUnprotectedAirCell) {
  // Protects the single cell (3, 1, 0), so the first two calls cannot be refused and the one
  // recorded violation must belong to the third.
  w.server().interact().set_protection_check([](engine::v3i p, const std::string& name) {
    return p == engine::v3i{3, 1, 0} && name == "";
  });
  VkrFire& fire = *w.game().vkr_fire;
  fire.set_fire(engine::PointedThing::node({1, 0, 0}, {1, 1, 0}), nullptr);
  EXPECT_EQ(at({1, 1, 0}), kFire);
  map().set_block({2, 1, 0}, engine::Node{kPlanks, 0, 0});
  fire.set_fire(engine::PointedThing::node({2, 0, 0}, {2, 1, 0}), nullptr);
  EXPECT_EQ(at({2, 1, 0}), kPlanks);
  fire.set_fire(engine::PointedThing::node({3, 0, 0}, {3, 1, 0}), nullptr);
  EXPECT_EQ(at({3, 1, 0}), "air");
  ASSERT_EQ(w.server().interact().protection_violations().size(), 1u);
  EXPECT_EQ(w.server().interact().protection_violations()[0].pos, (engine::v3i{3, 1, 0}));
}

TEST_F(Fire, FlowingWaterReplacesFireAudiblyAndWaterBesideItPutsItOut) {
  // Water flowing in.
  const engine::v3i flame{0, 1, 0};
  map().set_block(flame, engine::Node{kFire, 0, 0});
  // Restarts the flame's timer at 100 seconds so that it cannot go out by itself while the water
  // is on its way.
  map().timer(flame).start(100);
  map().set_block({2, 1, 0}, engine::Node{kWaterSource, 0, 7});
  // Stays below the 3 second interval of the extinguishing rule, leaving the inflow as the cause.
  // Its sound has gain 0.25, while the rule's has 0.15.
  w.step_seconds(2.5);
  EXPECT_EQ(at(flame), kWaterFlowing);
  const auto& log = w.server().screens().sound_log();
  bool heard = false;
  for (const engine::SoundEvent& e : log.items())
    if (e.spec.name == "fire_extinguish_flame" && e.spec.gain == 0.25 && e.distance == 16 &&
        e.pos == engine::v3f(flame))
      heard = true;
  EXPECT_TRUE(heard);

  // Water that cannot flow to it: a source sunk into the floor below the fire.
  const engine::v3i other{-5, 1, -5};
  map().set_block(other + engine::v3i{0, -1, 0}, engine::Node{kWaterSource, 0, 7});
  map().set_block(other, engine::Node{kFire, 0, 0});
  map().timer(other).start(100);
  // Just over one 3 second interval of the extinguishing rule, which has chance 1 and therefore
  // acts the first time it comes round.
  w.step_seconds(3.05);
  EXPECT_EQ(at(other), "air");
  bool put_out = false;
  for (const engine::SoundEvent& e : log.items())
    if (e.spec.name == "fire_extinguish_flame" && e.spec.gain == 0.15 &&
        e.pos == engine::v3f(other))
      put_out = true;
  EXPECT_TRUE(put_out);
}

TEST_F(Fire, LavaSourcesLightAirAboveOnTheirOwnTimer) {
  const engine::v3i lava{0, 1, 0};
  map().set_block(lava, engine::Node{kLavaSource, 0, 0});
  ASSERT_TRUE(map().timer(lava).is_started());
  const double t = map().timer(lava).get_timeout();
  EXPECT_GE(t, 5);
  EXPECT_LE(t, 10);
  // The cast drops any fraction, so equality holds only for whole seconds.
  EXPECT_EQ(t, static_cast<int>(t));
  // Nothing flammable: nothing lit, the timer goes on.
  ASSERT_TRUE(map().fire_timer(lava));
  EXPECT_TRUE(fires(lava).empty());
  EXPECT_TRUE(map().timer(lava).is_started());
  // A flammable block two above and to the side: the 5 x 5 layer two above has the cells.
  map().set_block({3, 3, 0}, engine::Node{kPlanks, 0, 0});
  // Seen from the lava, the layer at y 3 reaches x 2, and the planks stand at x 3. Only cells at
  // its edge touch them, which fixes both coordinates checked below.
  ASSERT_TRUE(map().fire_timer(lava));
  std::vector<engine::v3i> lit = fires(lava);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].y, 3);
  EXPECT_EQ(lit[0].x, 2);
}

// Settings to start a world with, and whether fire should then be enabled. The cases below include
// both settings being true, where enable_fire wins over disable_fire.
struct RuleCase {
  std::map<std::string, std::string> settings;
  bool enabled;
};

class FireRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FireRules, TheFireSettingDecidesWhichRulesExist) {
  // Builds its own world because the rules are registered at startup, according to the settings.
  testing::SurvivalWorld w(fire_world(GetParam().settings));
  ASSERT_TRUE(w.ok());
  std::map<std::string, std::pair<double, int>> rules;
  for (const engine::TimedRule& r : w.server().rules().timed_rules())
    rules[r.label] = {r.interval, r.chance};
  const bool enabled = GetParam().enabled;
  EXPECT_EQ(w.game().vkr_fire->fire_enabled, enabled);
  // Extinguishing exists under every setting tested. Burning blocks away belongs to enabled fire
  // only, while clearing fires and lighting them by lava through a rule belong to disabled fire.
  EXPECT_EQ(rules.at("Extinguish flame"), (std::pair<double, int>{3, 1}));
  EXPECT_EQ(rules.count("Remove flammable nodes"), enabled ? 1u : 0u);
  EXPECT_EQ(rules.count("Remove disabled fire"), enabled ? 0u : 1u);
  EXPECT_EQ(rules.count("Ignite fire by lava"), enabled ? 0u : 1u);
  if (enabled) {
    EXPECT_EQ(rules.at("Remove flammable nodes"), (std::pair<double, int>{5, 18}));
  } else {
    EXPECT_EQ(rules.at("Remove disabled fire"), (std::pair<double, int>{7, 3}));
    EXPECT_EQ(rules.at("Ignite fire by lava"), (std::pair<double, int>{7, 2}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FireRules,
    ::testing::Values(RuleCase{{}, true}, RuleCase{{{"enable_fire", "false"}}, false},
                      RuleCase{{{"disable_fire", "true"}}, false},
                      RuleCase{{{"enable_fire", "true"}, {"disable_fire", "true"}}, true},
                      RuleCase{{{"disable_fire", "false"}}, true}));

TEST_F(Fire, FlammableBlocksBesideFireBurnWhenFireIsEnabled) {
  map().set_block({0, 1, 0}, engine::Node{kFire, 0, 0});
  map().set_block({1, 1, 0}, engine::Node{kPlanks, 0, 0});
  // Runs the rule at the flame's position straight away. In normal play its chance is 1 in 18
  // every 5 seconds, so waiting for it would make the test slow and uncertain.
  ASSERT_TRUE(w.server().rules().run_rule_now("Remove flammable nodes", {0, 1, 0}));
  EXPECT_EQ(at({1, 1, 0}), kFire);
}

class DisabledFire : public Fire {
 protected:
  DisabledFire() : Fire({{"enable_fire", "false"}}) {}
};

TEST_F(DisabledFire, LooseFiresAreClearedAndLavaLightsAirThroughTheRule) {
  map().set_block({0, 1, 0}, engine::Node{kFire, 0, 0});
  // The loose flame must be gone before the lava part, since it lies within the 6 cells searched
  // around the lava and would be counted there as well.
  ASSERT_TRUE(w.server().rules().run_rule_now("Remove disabled fire", {0, 1, 0}));
  EXPECT_EQ(at({0, 1, 0}), "air");
  map().set_block({4, 1, 4}, engine::Node{kLavaSource, 0, 0});
  map().set_block({4, 2, 5}, engine::Node{kPlanks, 0, 0});
  ASSERT_TRUE(w.server().rules().run_rule_now("Ignite fire by lava", {4, 1, 4}));
  EXPECT_EQ(fires({4, 1, 4}).size(), 1u);
  EXPECT_EQ(fires({4, 1, 4})[0].y, 2);
  EXPECT_EQ(at({4, 2, 5}), kPlanks) << "nothing burns away";
}

TEST_F(Fire, FlameAmbienceGrowsWithTheFlamesAndStopsWhenThePlayerLeaves) {
  // The gain grows with the number of flames but is capped: 16 flames already give 0.18, and 40
  // are no louder.
  EXPECT_DOUBLE_EQ(VkrFire::ambience_gain(1), 0.0675);
  EXPECT_DOUBLE_EQ(VkrFire::ambience_gain(16), 0.18);
  EXPECT_DOUBLE_EQ(VkrFire::ambience_gain(40), 0.18);
  engine::Player& p = testing::join_on_floor(w, "ana");
  // Gathers the flame loops playing at the moment of the call, so it has to be called again after
  // each change.
  auto loops = [&] {
    std::vector<engine::SoundEvent> out;
    for (const engine::SoundEvent& e : w.server().screens().active_sounds())
      if (e.spec.name == "fire_fire") out.push_back(e);
    return out;
  };
  // Eternal fire is used throughout because ordinary fire could go out during the steps and change
  // the count.
  map().set_block({3, 1, 2}, engine::Node{kEternalFire, 0, 0});
  w.step_seconds(3.05);
  std::vector<engine::SoundEvent> now = loops();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_DOUBLE_EQ(now[0].spec.gain, 0.0675);
  EXPECT_EQ(now[0].to, "ana");
  EXPECT_TRUE(now[0].loop);
  EXPECT_EQ(now[0].distance, 32);
  EXPECT_EQ(now[0].pos, engine::v3f(3, 1, 2));
  // Sixteen more flames: full gain, the sound in the middle of their bounding box.
  for (int i = 0; i < 16; ++i)
    map().set_block({-4 + (i % 8), 2, -1 - i / 8}, engine::Node{kEternalFire, 0, 0});
  w.step_seconds(3.05);
  now = loops();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_DOUBLE_EQ(now[0].spec.gain, 0.18);
  // The new flames span x -4 to 3 and z -2 to -1 at y 2. With the first one at (3, 1, 2) the box
  // runs from (-4, 1, -2) to (3, 2, 2), whose middle is (-0.5, 1.5, 0).
  EXPECT_EQ(now[0].pos, engine::v3f(-0.5, 1.5, 0));
  // Flames beyond 8 are not heard.
  for (const engine::v3i& f : fires({0, 1, 0}, 8)) map().remove_block(f);
  map().set_block({0, 1, 10}, engine::Node{kEternalFire, 0, 0});
  w.step_seconds(3.05);
  EXPECT_TRUE(loops().empty());
  // Brings the sound back with a flame close by, so the silence after leaving is due to the
  // departure and not to distance.
  map().set_block({1, 1, 1}, engine::Node{kEternalFire, 0, 0});
  w.step_seconds(3.05);
  ASSERT_EQ(loops().size(), 1u);
  w.server().players().leave(p.name());
  EXPECT_TRUE(loops().empty());
}

}  // namespace
}  // namespace survival
