// The weather core: the change of weather, the end check and the draw of the next weather,
// saving and restoring, and the outdoor and underwater tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"

namespace survival {
namespace {

using weather_testing::WeatherWorld;

class Weather : public ::testing::Test {
 protected:
  void open(weather_testing::Settings settings = {}) {
    w = std::make_unique<WeatherWorld>(std::move(settings));
    ASSERT_TRUE(w->w->ok()) << w->s().start_error();
  }
  VkrWeather& weather() { return w->weather(); }
  std::unique_ptr<WeatherWorld> w;
};

TEST_F(Weather, AFreshWorldStartsClearAndDrawsItsEndTimeAtTheFirstStep) {
  open();
  EXPECT_TRUE(
      w->w->world().logged("[vkr_weather] No weather data found. Starting with clear weather.",
                           engine::LogLevel::Action));
  EXPECT_EQ(weather().get_weather(), "none");
  EXPECT_FALSE(weather().end_time.has_value());
  w->step();
  ASSERT_TRUE(weather().end_time.has_value());
  EXPECT_GE(*weather().end_time, w->now() + 600);
  EXPECT_LE(*weather().end_time, w->now() + 9000);
  EXPECT_EQ(weather().get_weather(), "none");
}

// The draw walks the thresholds in ascending order: the first one above the roll names the
// next weather. Clear weather never goes to thunder; thunder always goes to rain.
TEST_F(Weather, TheDrawPicksTheNextWeatherByTheRoll) {
  open();
  struct Case {
    const char* from;
    int64_t roll;
    const char* next;
  } cases[] = {
      {"none", 0, "rain"},     {"none", 49, "rain"},    {"none", 50, "snow"},
      {"none", 99, "snow"},    {"rain", 0, "none"},     {"rain", 64, "none"},
      {"rain", 65, "snow"},    {"rain", 69, "snow"},    {"rain", 70, "thunder"},
      {"rain", 99, "thunder"}, {"snow", 64, "none"},    {"snow", 65, "rain"},
      {"snow", 79, "rain"},    {"snow", 80, "thunder"}, {"snow", 99, "thunder"},
      {"thunder", 0, "rain"},  {"thunder", 99, "rain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " rolls " << c.roll);
    ASSERT_TRUE(weather().change_weather(c.from));
    w->next_draw(100, c.roll);
    weather().set_random_weather(c.from, &weather().reg_weathers.at(c.from));
    EXPECT_EQ(weather().get_weather(), c.next);
  }
}

TEST_F(Weather, ARollOf100ChangesNothingAndTheDrawRepeatsAtTheNextStep) {
  open();
  const int64_t end = w->now();
  ASSERT_TRUE(weather().change_weather("none", end));
  w->next_draw(100, 100);
  weather().end_check(0.05);
  EXPECT_EQ(weather().get_weather(), "none");
  EXPECT_EQ(weather().end_time, end);
  w->next_draw(100, 10);
  weather().end_check(0.05);
  EXPECT_EQ(weather().get_weather(), "rain");
}

TEST_F(Weather, TheWeatherEndsAtItsEndTime) {
  open();
  ASSERT_TRUE(weather().change_weather("rain", w->now() + 2));
  w->w->step_seconds(1.9);
  EXPECT_EQ(weather().get_weather(), "rain");
  w->next_draw(100, 0);
  w->w->step_seconds(0.2);
  EXPECT_EQ(weather().get_weather(), "none");
}

TEST_F(Weather, WithoutTheCycleEveryWeatherStaysAndGetsANewEndTime) {
  open({{"vkr_doWeatherCycle", "false"}});
  for (const char* name : {"none", "rain", "snow", "thunder"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(weather().change_weather(name, w->now()));
    w->step();
    EXPECT_EQ(weather().get_weather(), name);
    ASSERT_TRUE(weather().end_time.has_value());
    EXPECT_GE(*weather().end_time, w->now() + 600);
    EXPECT_LE(*weather().end_time, w->now() + 9000);
  }
  // The game rule is read each time it matters.
  w->s().settings().set("vkr_doWeatherCycle", "true");
  ASSERT_TRUE(weather().change_weather("rain", w->now()));
  w->next_draw(100, 0);
  w->step();
  EXPECT_EQ(weather().get_weather(), "none");
}

TEST_F(Weather, AChangeRunsTheEndHandlerOfTheWeatherItLeavesAlsoWhenItIsTheSame) {
  open();
  ASSERT_TRUE(weather().change_weather("rain", w->now() + 50));
  EXPECT_EQ(w->end_handler_runs("none"), 1);
  EXPECT_EQ(w->end_handler_runs("rain"), 0);
  w->step();
  ASSERT_TRUE(weather().change_weather("rain"));
  EXPECT_EQ(w->end_handler_runs("rain"), 1);
  ASSERT_TRUE(weather().end_time.has_value());
  EXPECT_GE(*weather().end_time, w->now() + 600);  // a fresh end time of its own range
  EXPECT_LE(*weather().end_time, w->now() + 1200);
  // A name without a record changes nothing at all.
  const std::optional<int64_t> end = weather().end_time;
  EXPECT_FALSE(weather().change_weather("hail"));
  EXPECT_FALSE(weather().change_weather(""));
  EXPECT_EQ(weather().get_weather(), "rain");
  EXPECT_EQ(weather().end_time, end);
  EXPECT_EQ(w->end_handler_runs("rain"), 1);
}

TEST_F(Weather, EveryChangeIsSavedAndLogged) {
  open();
  ASSERT_TRUE(weather().change_weather("snow", 1234));
  EXPECT_EQ(w->store().get_string("vkr_weather_state"), "snow");
  EXPECT_EQ(w->store().get_int("vkr_weather_end_time"), 1234);
  EXPECT_TRUE(w->w->world().logged("[vkr_weather] Weather data saved: state=snow end_time=1234",
                                   engine::LogLevel::Verbose));
  // An explicit end time of 0 is an end time too.
  ASSERT_TRUE(weather().change_weather("none", 0));
  EXPECT_EQ(w->store().get_string("vkr_weather_state"), "none");
  EXPECT_EQ(w->store().get_int("vkr_weather_end_time"), 0);
}

TEST_F(Weather, ClearWeatherSurvivesARestartWithItsEndTime) {
  open();
  ASSERT_TRUE(weather().change_weather("none", 5000));
  ASSERT_TRUE(w->w->restart());
  EXPECT_EQ(weather().get_weather(), "none");
  EXPECT_EQ(weather().end_time, 5000);
  EXPECT_TRUE(w->w->world().logged("[vkr_weather] Weather restored.", engine::LogLevel::Action));
  // The restore of clear weather runs the change, which saves the same values again.
  EXPECT_TRUE(w->w->world().logged("[vkr_weather] Weather data saved: state=none end_time=5000",
                                   engine::LogLevel::Verbose));
}

TEST_F(Weather, AMissingEndTimeEndsTheRestoredWeatherAtTheFirstStep) {
  open();
  ASSERT_TRUE(weather().change_weather("none", 5000));
  w->store().set_string("vkr_weather_end_time", "");
  ASSERT_TRUE(w->s().save());
  ASSERT_TRUE(w->w->world().reopen_without_shutdown());
  EXPECT_EQ(weather().end_time, 0);
  w->next_draw(100, 80);
  w->step();
  EXPECT_EQ(weather().get_weather(), "snow");
}

// A damaged store names a weather that has no record: it does not stay (it would never end
// and would answer every reader); the weather is clear with a fresh end time.
TEST_F(Weather, ARestoredWeatherWithoutARecordBecomesClear) {
  open();
  w->store().set_string("vkr_weather_state", "hail");
  w->store().set_int("vkr_weather_end_time", 77);
  ASSERT_TRUE(w->s().save());
  ASSERT_TRUE(w->w->world().reopen_without_shutdown());
  EXPECT_EQ(weather().get_weather(), "none");
  ASSERT_TRUE(weather().end_time.has_value());
  EXPECT_GE(*weather().end_time, w->now() + 600);
  EXPECT_LE(*weather().end_time, w->now() + 9000);
  EXPECT_EQ(w->w->world().log_count("\"hail\"", engine::LogLevel::Warning), 1u);
  EXPECT_EQ(w->store().get_string("vkr_weather_state"), "none");
  w->step(10);
  EXPECT_EQ(w->w->world().log_count("\"hail\"", engine::LogLevel::Warning), 1u);
}

TEST_F(Weather, TheWeatherIsSavedAtShutdown) {
  open();
  ASSERT_TRUE(weather().change_weather("none", 4321));
  weather().end_time = 999;  // changed without a save (the cycle's own new end times)
  ASSERT_TRUE(w->w->restart());
  EXPECT_EQ(weather().end_time, 999);
}

// The block above the position decides: full sunlight at noon in the overworld.
TEST_F(Weather, OutdoorIsFullNoonSunlightAboveInTheOverworld) {
  open();
  const int bottom = w->w->game().vkr_vars->mg_overworld_min;
  const engine::v3i nether{0, -29000, 0};
  w->w->world().activate_area(nether - engine::v3i{2, 2, 2}, nether + engine::v3i{2, 2, 2});
  w->w->world().activate_area({-2, bottom - 4, -2}, {2, bottom + 2, 2});
  struct Case {
    const char* what;
    engine::v3f pos;
    const char* roof;                // the block above, "" for open sky
    std::optional<engine::v3i> lit;  // sunlight written by hand around this cell
    bool outdoor;
  } cases[] = {
      {"open sky", {3, 1, 3}, "", {}, true},
      {"under stone", {-3, 1, 3}, "vkr_core:stone", {}, false},
      {"under glass", {3, 1, -3}, "vkr_core:glass", {}, true},
      {"under leaves", {-3, 1, -3}, "vkr_core:leaves", {}, false},
      {"lit Nether", engine::v3f(nether), "", nether, false},
      {"lit overworld bottom above", engine::v3f(0, bottom - 1, 0), "", engine::v3i{0, bottom, 0},
       true},
      {"lit void above", engine::v3f(2, bottom - 2, 2), "", engine::v3i{2, bottom - 1, 2}, false},
      {"not loaded above", {500, 1, 500}, "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::v3i above = engine::cell_of(c.pos) + engine::v3i{0, 1, 0};
    if (*c.roof) w->set(above, c.roof);
    if (c.lit) {
      w->set(*c.lit, "air");
      w->set(*c.lit - engine::v3i{0, 1, 0}, "air");
      w->s().light().set_light({15, 0}, *c.lit - engine::v3i{0, 1, 0}, *c.lit);
    }
    EXPECT_EQ(weather().is_outdoor(c.pos), c.outdoor);
  }
}

TEST_F(Weather, UnderwaterIsLiquidLevelSevenOrEightAtTheEyes) {
  open();
  engine::Player& p = w->join("ana", {0, 0.5, 0});
  const engine::v3i eyes{0, 2, 0};  // 1.5 above the feet
  struct Case {
    const char* what;
    const char* block;
    uint8_t state;
    engine::v3f eye_offset;
    bool under;
  } cases[] = {
      {"water source", "vkr_core:water_source", 0, {}, true},
      {"flowing level 7", "vkr_core:water_flowing", 7, {}, true},
      {"flowing level 6", "vkr_core:water_flowing", 6, {}, false},
      {"lava source", "vkr_core:lava_source", 0, {}, true},
      {"air", "air", 0, {}, false},
      // Eyes moved down by the offset (tenths of a block) into the water below.
      {"lowered eyes", "air", 0, {0, -10, 0}, true},
  };
  w->set(eyes - engine::v3i{0, 1, 0}, "vkr_core:water_source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->s().map().set_block(eyes, engine::Node{c.block, 0, c.state});
    p.set_eye_offset(c.eye_offset, {});
    p.set_pos({0, 0.5, 0});
    EXPECT_EQ(weather().is_underwater(p), c.under);
  }
}

TEST_F(Weather, TheLookDirectionBoxReachesTwiceAsFarAhead) {
  open();
  engine::Player& p = w->join("ana", {0, 0.5, 0});
  struct Case {
    const char* what;
    double yaw;
    double x_lo, x_hi, z_lo, z_hi;  // the box, with the added fraction below 1
  } cases[] = {
      {"along +Z", 0, -5, 3.5, -2.5, 6},
      {"along +X", 4.71238898, -2.5, 6, -5, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.set_yaw(c.yaw);
    double min_x = 1e9, max_x = -1e9, min_z = 1e9, max_z = -1e9, min_y = 1e9, max_y = -1e9;
    for (int i = 0; i < 4000; ++i) {
      const engine::v3f q = weather().get_random_pos_by_player_look_dir(p);
      min_x = std::min(min_x, q.x);
      max_x = std::max(max_x, q.x);
      min_y = std::min(min_y, q.y);
      max_y = std::max(max_y, q.y);
      min_z = std::min(min_z, q.z);
      max_z = std::max(max_z, q.z);
    }
    // Inside the box, and reaching near each of its faces.
    EXPECT_GE(min_x, c.x_lo);
    EXPECT_LT(max_x, c.x_hi);
    EXPECT_GE(min_z, c.z_lo);
    EXPECT_LT(max_z, c.z_hi);
    EXPECT_GE(min_y, 1.5);
    EXPECT_LT(max_y, 4.5);
    EXPECT_LT(min_x, c.x_lo + 0.5);
    EXPECT_GT(max_x, c.x_hi - 0.5);
    EXPECT_LT(min_z, c.z_lo + 0.5);
    EXPECT_GT(max_z, c.z_hi - 0.5);
  }
}

}  // namespace
}  // namespace survival
