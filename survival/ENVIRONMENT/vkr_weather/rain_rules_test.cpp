// The rain's block rules: outdoor fire goes out, cauldrons fill and farmland gets wet while
// it rains or thunders; nothing of it in snow or clear weather, or when the rules are off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/sound_record.h"
#include "engine/server/rules.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"

namespace survival {
namespace {

using engine::v3i;
using weather_testing::WeatherWorld;

constexpr const char* kFireRule = "Rain extinguishes fire";
constexpr const char* kCauldronRule = "Rain fills cauldrons with water";
constexpr const char* kFarmlandRule = "Rain hydrates farmland";

bool is_rain_rule(const std::string& label) {
  return label == kFireRule || label == kCauldronRule || label == kFarmlandRule;
}

std::unique_ptr<WeatherWorld> rain_world(weather_testing::Settings settings = {}) {
  auto w = std::make_unique<WeatherWorld>(std::move(settings), [](Game& g) {
    weather_testing::register_standin_cauldrons(g.server());
  });
  if (!w->w->ok()) return w;
  WeatherWorld* world = w.get();
  // The rain's rules act at every chance; the other rules of the game draw as always.
  w->s().rules().set_rule_dice([world](const engine::TimedRule& r, v3i, int chance) {
    return is_rain_rule(r.label) || world->s().rule_random().next(1, chance) == 1;
  });
  w->join("ana");
  return w;
}

TEST(RainRules, ThreeRulesOnFireCauldronsAndFarmland) {
  auto w = rain_world();
  ASSERT_TRUE(w->w->ok());
  struct Case {
    const char* label;
    std::vector<std::string> nodes;
    double interval;
    int chance;
  } cases[] = {
      {kFireRule, {"vkr_fire:fire"}, 2, 2},
      {kCauldronRule,
       {"vkr_cauldrons:cauldron", "vkr_cauldrons:cauldron_1", "vkr_cauldrons:cauldron_1r",
        "vkr_cauldrons:cauldron_2", "vkr_cauldrons:cauldron_2r"},
       56,
       1},
      {kFarmlandRule, {"vkr_farming:soil"}, 22, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const engine::TimedRule* found = nullptr;
    for (const engine::TimedRule& r : w->s().rules().timed_rules())
      if (r.label == c.label) found = &r;
    ASSERT_NE(found, nullptr);
    std::vector<std::string> nodes = found->nodes;
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(nodes, c.nodes);
    EXPECT_EQ(found->interval, c.interval);
    EXPECT_EQ(found->chance, c.chance);
  }
}

// The blocks of one scene, each on the stone floor, and what becomes of each by the time
// every rule has run.
struct Spot {
  const char* what;
  v3i pos;
  std::string block;
  bool roofed;              // a stone roof two above the block
  std::string in_downfall;  // the block after rain or thunder
  std::string otherwise;    // after snow or clear weather ("": not looked at)
};

const std::string kFire = "vkr_fire:fire";
const std::string kEternal = "vkr_fire:eternal_fire";
// The cauldrons by water level; "r" is river water.
const std::string kC0 = "vkr_cauldrons:cauldron";
const std::string kC1 = kC0 + "_1", kC2 = kC0 + "_2", kC3 = kC0 + "_3";
const std::string kC1r = kC0 + "_1r", kC2r = kC0 + "_2r", kC3r = kC0 + "_3r";
const std::string kSoil = vkr_farming::kSoil;
const std::string kSoilWet = vkr_farming::kSoilWet;

const Spot kSpots[] = {
    {"fire", {3, 1, 3}, kFire, false, "air", kFire},
    {"fire under a roof", {-3, 1, 3}, kFire, true, kFire, kFire},
    {"eternal fire", {3, 1, -3}, kEternal, false, kEternal, kEternal},
    {"empty cauldron", {-6, 1, -5}, kC0, false, kC1, kC0},
    {"cauldron 1", {-5, 1, -5}, kC1, false, kC2, kC1},
    {"cauldron 2", {-4, 1, -5}, kC2, false, kC3, kC2},
    {"full cauldron", {-3, 1, -5}, kC3, false, kC3, kC3},
    {"river cauldron 1", {-2, 1, -5}, kC1r, false, kC2r, kC1r},
    {"river cauldron 2", {-1, 1, -5}, kC2r, false, kC3r, kC2r},
    {"full river cauldron", {0, 1, -5}, kC3r, false, kC3r, kC3r},
    {"cauldron under a roof", {1, 1, -5}, kC0, true, kC0, kC0},
    // A wheat plant keeps dry farmland from turning into dirt; rain passes through it.
    {"farmland", {5, 1, 0}, kSoil, false, kSoilWet, kSoil},
    {"farmland under a roof", {5, 1, 3}, kSoil, true, kSoil, kSoil},
    // Without rain, hydrated farmland dries by its own rule.
    {"hydrated farmland", {5, 1, -3}, kSoilWet, false, kSoilWet, ""},
};

void lay(WeatherWorld& w) {
  for (const Spot& s : kSpots) {
    w.s().map().set_block(s.pos, engine::Node{s.block, 0, 3});
    if (s.block.starts_with(kSoil)) w.set(s.pos + v3i{0, 1, 0}, "vkr_farming:wheat_1");
    if (s.roofed) w.set(s.pos + v3i{0, 2, 0}, "vkr_core:stone");
  }
}

TEST(RainRules, RainAndThunderActOnOutdoorBlocksSnowAndClearWeatherDoNot) {
  for (const char* weather : {"rain", "thunder", "snow", "none"}) {
    SCOPED_TRACE(weather);
    auto w = rain_world();
    ASSERT_TRUE(w->w->ok());
    ASSERT_TRUE(w->weather().change_weather(weather, w->now() + 5000));
    lay(*w);
    const bool downfall = std::string(weather) == "rain" || std::string(weather) == "thunder";
    // Fire before its own timer can burn it out, then the rest after the slowest rule.
    w->w->step_seconds(2, 0.5);
    for (const Spot& s : kSpots) {
      if (s.block.find("fire") == std::string::npos) continue;
      SCOPED_TRACE(s.what);
      EXPECT_EQ(w->s().map().get_block(s.pos).name, downfall ? s.in_downfall : s.otherwise);
    }
    size_t put_out = 0;
    for (const engine::SoundEvent& e : w->screens().sound_log().items())
      if (e.spec.name == "fire_extinguish_flame") {
        ++put_out;
        EXPECT_EQ(e.spec.gain, 0.1);
        EXPECT_EQ(e.distance, 8);
        EXPECT_EQ(e.pos, engine::v3f(kSpots[0].pos));
      }
    EXPECT_EQ(put_out, downfall ? 1u : 0u);
    w->w->step_seconds(54, 0.5);
    for (const Spot& s : kSpots) {
      if (s.block.find("fire") != std::string::npos) continue;
      SCOPED_TRACE(s.what);
      const std::string expected = downfall ? s.in_downfall : s.otherwise;
      if (expected.empty()) continue;
      const engine::Node node = w->s().map().get_block(s.pos);
      EXPECT_EQ(node.name, expected);
      // A changed block is set anew.
      EXPECT_EQ(node.state, expected == s.block ? 3 : 0);
    }
    if (downfall) {
      for (const v3i wet : {v3i{5, 1, 0}, v3i{5, 1, -3}})
        EXPECT_EQ(w->s().map().meta(wet)->get_int(vkr_farming::kWetKey), vkr_farming::kWetFull);
    }
  }
}

TEST(RainRules, WithTheRulesOffRainFallsButActsOnNoBlock) {
  auto w = rain_world({{"weather_allow_abm", "false"}});
  ASSERT_TRUE(w->w->ok());
  EXPECT_FALSE(w->weather().allow_abm);
  for (const engine::TimedRule& r : w->s().rules().timed_rules())
    EXPECT_FALSE(is_rain_rule(r.label)) << r.label;
  ASSERT_TRUE(w->weather().change_weather("rain", w->now() + 5000));
  lay(*w);
  const uint64_t mark = w->particle_mark();
  w->w->step_seconds(2, 0.5);
  EXPECT_EQ(w->s().map().get_block(kSpots[0].pos).name, "vkr_fire:fire");
  EXPECT_FALSE(w->particles_of("ana", mark).empty());
  EXPECT_EQ(w->rain_loops_of("ana"), 1u);
  EXPECT_EQ(w->weather().skycolor.current_layer_name(), "weather-pack-rain-sky");
  w->w->step_seconds(56, 0.5);
  EXPECT_EQ(w->s().map().get_block(kSpots[3].pos).name, "vkr_cauldrons:cauldron");
  EXPECT_EQ(w->s().map().get_block(kSpots[11].pos).name, "vkr_farming:soil");
}

}  // namespace
}  // namespace survival
