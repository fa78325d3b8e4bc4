// What the weather means to farmland and creatures: rain keeps farmland under the open sky
// from drying; creatures under the open sky are spared light damage in rain, thunder and
// snow, and those that fear rain are hurt by it.
#include <gtest/gtest.h>

#include <string>

#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"

namespace survival {
namespace {

using engine::v3i;

// Hydrated farmland with a plant on it and no water near; one run of farmland's own
// hydration rule in the weather.
TEST(RainReaders, FarmlandUnderTheRainNeitherDriesNorCountsDown) {
  struct Case {
    const char* weather;
    bool roof;
    bool rules;  // weather_allow_abm
    bool dries;
  } cases[] = {
      {"rain", false, true, false}, {"thunder", false, true, false}, {"rain", true, true, true},
      {"snow", false, true, true},  {"none", false, true, true},     {"rain", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.weather << (c.roof ? " under a roof" : "")
                                      << (c.rules ? "" : " without the rain's rules"));
    weather_testing::WeatherWorld w(
        weather_testing::Settings{{"weather_allow_abm", c.rules ? "true" : "false"}});
    ASSERT_TRUE(w.w->ok());
    const v3i at{2, 1, 2};
    w.set(at, vkr_farming::kSoilWet);
    w.set(at + v3i{0, 1, 0}, "vkr_farming:wheat_1");
    if (c.roof) w.set(at + v3i{0, 3, 0}, "vkr_core:stone");
    ASSERT_TRUE(w.weather().change_weather(c.weather, w.now() + 5000));
    w.step();  // the downfall's first step
    ASSERT_TRUE(w.s().rules().run_rule_now(vkr_farming::kHydrationRule, at));
    EXPECT_EQ(w.s().map().get_block(at).name, c.dries ? vkr_farming::kSoil : vkr_farming::kSoilWet);
    EXPECT_EQ(w.s().map().meta(at)->get_int(vkr_farming::kWetKey), c.dries ? 6 : 7);
  }
}

constexpr const char* kBurner = "test_game:burner";        // light damage
constexpr const char* kSunburner = "test_game:sunburner";  // sunlight damage
constexpr const char* kSoaker = "test_game:soaker";        // rain damage

void weather_kinds(Mobs& mobs) {
  MobDef d = mobs_testing::walker_def();
  d.hp_min = d.hp_max = 20;
  MobDef burner = d;
  burner.light_damage = 1;
  mobs.register_mob(kBurner, burner);
  MobDef sunburner = d;
  sunburner.sunlight_damage = 1;
  mobs.register_mob(kSunburner, sunburner);
  MobDef soaker = d;
  soaker.rain_damage = 1;
  mobs.register_mob(kSoaker, soaker);
}

TEST(RainReaders, CreaturesUnderTheSkyAreSparedLightInADownfallAndHurtByRain) {
  struct Case {
    const char* weather;
    bool roof;
    double light_loss, rain_loss;  // each kind's loss in one environment check
  } cases[] = {
      {"none", false, 1, 0}, {"none", true, 1, 0},     {"rain", false, 0, 1},
      {"rain", true, 1, 0},  {"thunder", false, 0, 1}, {"thunder", true, 1, 0},
      {"snow", false, 0, 0}, {"snow", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.weather << (c.roof ? " under a roof" : ""));
    mobs_testing::MobWorld w({}, weather_kinds);
    ASSERT_TRUE(w.ok());
    VkrWeather& weather = *w.w->game().vkr_weather;
    w.s().clock().set_time_of_day(0.5);
    const engine::v3f at{0, -0.49, 0};
    if (c.roof) w.set({0, 1, 0}, "vkr_core:stone");
    ASSERT_TRUE(weather.change_weather(c.weather, w.s().clock().game_time() + 5000));
    w.step();  // the downfall's first step
    for (const char* kind : {kBurner, kSunburner, kSoaker}) {
      SCOPED_TRACE(kind);
      Mob& m = w.mob(w.spawn(kind, at));
      m.health = m.old_health = 20;
      w.mobs().do_env_damage(m);
      const double loss = std::string(kind) == kSoaker ? c.rain_loss : c.light_loss;
      EXPECT_EQ(m.health, 20 - loss);
      m.object->remove();
    }
  }
}

}  // namespace
}  // namespace survival
