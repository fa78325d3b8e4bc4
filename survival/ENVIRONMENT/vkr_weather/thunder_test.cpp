// Thunder: strikes of the lightning facility, the flash, the end of a thunderstorm, and a
// world without the facility.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/players/lightning.h"
#include "engine/players/players.h"
#include "engine/server/commands.h"
#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"
#include "survival/game.h"

namespace survival {
namespace {

using weather_testing::WeatherWorld;

constexpr const char* kInvalidWeather =
    "Error: Invalid weather specified. Use “clear”, “rain”, “snow” or “thunder”.";

// Game times of the logged strikes, copied at the moment of the call, so call it again after
// further steps.
std::vector<double> strike_times(WeatherWorld& w) {
  std::vector<double> out;
  for (const engine::StrikeEvent& e : w.screens().lightning()->strikes().items())
    out.push_back(e.time);
  return out;
}

TEST(Thunder, StrikesAtItsFirstStepThenEveryThreeToTwelveSeconds) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  w.join("ana");
  engine::Lightning& lightning = *w.screens().lightning();
  EXPECT_FALSE(lightning.auto_strikes());  // the thunder strikes, not the facility
  ASSERT_TRUE(w.weather().change_weather("thunder"));
  const double start = w.s().clock().game_time_precise();
  w.step();
  ASSERT_EQ(strike_times(w).size(), 1u);
  w.w->step_seconds(120);
  const std::vector<double> times = strike_times(w);
  // The longest gap is 12 s plus one step: 120 / 12.05 leaves room for at least nine strikes after
  // the first.
  ASSERT_GE(times.size(), 10u);
  // next_strike starts at 0, so a strike is already due at the first step, 0.05 s after the
  // change.
  EXPECT_NEAR(times[0], start + 0.05, 1e-9);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 3 - 1e-9);
    // Delays are whole seconds, but a strike waits for the first step at or after its time, which
    // can add one step of 0.05 s.
    EXPECT_LE(times[i] - times[i - 1], 12 + 0.05 + 1e-9);
  }
  // Thunder rains as well, with more drops.
  EXPECT_TRUE(w.weather().rain.raining);
  EXPECT_EQ(w.weather().rain.particles_count, 45);
  EXPECT_EQ(w.rain_loops_of("ana"), 1u);
  // Its own sky and clouds, not the rain's.
  EXPECT_EQ(w.screens().get_clouds(*w.s().players().player("ana")).color, "#3D3D3FE8");
  // Counts names instead of comparing the whole list, because a flash layer may be on top at this
  // moment. One thunder layer after 120 s shows that init_done kept later steps from adding more.
  const std::vector<std::string>& layers = w.weather().skycolor.layer_names;
  EXPECT_EQ(std::count(layers.begin(), layers.end(), "weather-pack-rain-sky"), 0);
  EXPECT_EQ(std::count(layers.begin(), layers.end(), "weather-pack-thunder-sky"), 1);
}

TEST(Thunder, AStrikeFlashesTheSkyAndThunderDarkensTheDay) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  engine::Player& p = w.join("ana");
  w.s().clock().set_time_of_day(0.5);
  ASSERT_TRUE(w.weather().change_weather("thunder"));
  w.step();  // the first strike
  EXPECT_EQ(w.weather().skycolor.current_layer_name(), "lightning");
  // The sky's callback runs before the thunder's within a step, so players see the flash one step
  // after the strike.
  w.step();
  EXPECT_EQ(w.screens().daylight_override(p), 1.0);
  // Outlasts the 0.25 s flash and stays well below the 3 s minimum to the next strike, so the
  // thunder layer is on top again.
  w.w->step_seconds(0.5);
  EXPECT_EQ(w.weather().skycolor.current_layer_name(), "weather-pack-thunder-sky");
  w.step();
  ASSERT_TRUE(w.screens().daylight_override(p).has_value());
  // Light factor 0.33333 gives 0.26111 at noon; the tolerance covers the little time the clock has
  // run since.
  EXPECT_NEAR(*w.screens().daylight_override(p), 0.26, 0.005);
}

TEST(Thunder, ItsEndTakesItsLayersAndTheRainAway) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  w.join("ana");
  ASSERT_TRUE(w.weather().change_weather("thunder"));
  w.step();  // the first strike's flash is on
  ASSERT_EQ(w.weather().skycolor.current_layer_name(), "lightning");
  // The change itself runs the end handler, so the checks below hold before any further step. The
  // flash's own delayed removal is still pending; it will find no such layer and change nothing.
  ASSERT_TRUE(w.weather().change_weather("rain"));
  EXPECT_EQ(w.end_handler_runs("thunder"), 1);
  EXPECT_TRUE(w.weather().skycolor.layer_names.empty());
  EXPECT_FALSE(w.weather().rain.raining);
  EXPECT_FALSE(w.weather().thunder.init_done);
  EXPECT_EQ(w.rain_loops_of("ana"), 0u);
  // Rain takes over at the next step with its own drops.
  const uint64_t mark = w.particle_mark();
  w.step();
  // Rain tries 30 drops a step and here every one lands; a count left over from thunder would give
  // up to 45.
  EXPECT_EQ(w.particles_of("ana", mark).size(), 30u);
  EXPECT_EQ(w.weather().skycolor.current_layer_name(), "weather-pack-rain-sky");
}

// A world reopened without the lightning facility has no thunder: a thunderstorm that it
// saved becomes clear weather, and nothing can choose thunder.
TEST(Thunder, WithoutTheLightningFacilityThereIsNoThunder) {
  // Both worlds use this folder, so the second one reads the weather that the first one stored.
  engine::testing::TempFolder folder;
  Game game;
  engine::testing::TestWorldOptions o;
  o.packages = game.packages();
  o.folder = folder.path();
  int64_t saved_end = 0;
  {
    // The inner scope closes this world before the second opens the same folder.
    engine::testing::TestWorld first(o);
    ASSERT_TRUE(first.ok());
    saved_end = first->clock().game_time() + 5000;
    ASSERT_TRUE(game.vkr_weather->change_weather("thunder", saved_end));
  }
  o.settings["lightning_facility"] = "false";
  engine::testing::TestWorld w(o);
  ASSERT_TRUE(w.ok());
  // Take this reference only after the second world has loaded: loading replaces the object that
  // game.vkr_weather owns.
  VkrWeather& weather = *game.vkr_weather;
  EXPECT_FALSE(weather.reg_weathers.count("thunder"));
  EXPECT_EQ(weather.get_weather(), "none");
  ASSERT_TRUE(weather.end_time.has_value());
  const int64_t now = w->clock().game_time();
  EXPECT_NE(*weather.end_time, saved_end);  // a fresh end time of its own
  // The bounds are the default duration range of 600 to 9000 s, counted from the game time of the
  // reopened world.
  EXPECT_GE(*weather.end_time, now + 600);
  EXPECT_LE(*weather.end_time, now + 9000);
  EXPECT_EQ(w.log_count("\"thunder\"", engine::LogLevel::Warning), 1u);
  // One second of steps: without the facility load_thunder registers neither a record nor a step
  // callback, so nothing starts the rain either.
  w.step(20);
  EXPECT_EQ(weather.get_weather(), "none");
  EXPECT_FALSE(weather.rain.raining);

  engine::testing::join(w, "ana");
  // With the privilege granted, the refusal below comes from the absent weather and not from
  // missing rights.
  engine::testing::grant(w.server(), "ana", {"weather_manager"});
  const engine::CommandResult r = w->commands().dispatch("ana", "/weather thunder");
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reply, kInvalidWeather);
  w->random().seed(weather_testing::seed_for_draw(2, 1));  // toggledownfall picks thunder
  const engine::CommandResult t = w->commands().dispatch("ana", "/toggledownfall");
  // The draw names a weather without a record, so the command fails with an empty reply and the
  // weather stays clear.
  EXPECT_FALSE(t.success);
  EXPECT_EQ(t.reply, "");
  EXPECT_EQ(weather.get_weather(), "none");
}

}  // namespace
}  // namespace survival
