// The weather commands as a player types them, and their privilege.
#include <gtest/gtest.h>

#include <string>

#include "engine/server/commands.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"

namespace survival {
namespace {

using weather_testing::WeatherWorld;

constexpr const char* kInvalidWeather =
    "Error: Invalid weather specified. Use “clear”, “rain”, “snow” or “thunder”.";

// Besides the privilege itself, this checks that both commands are refused without it and leave
// the weather alone.
TEST(WeatherCommands, NeedAPrivilegeThatTheSinglePlayerDoesNotGet) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  const engine::PrivilegeDef* priv = w.s().commands().privilege("weather_manager");
  ASSERT_NE(priv, nullptr);
  EXPECT_EQ(priv->description, "Gives ability to control weather");
  EXPECT_FALSE(priv->give_to_singleplayer);
  w.w->join("solo");  // the first player of a local game: the single player
  EXPECT_FALSE(w.s().commands().has_priv("solo", "weather_manager"));
  for (const char* line : {"/weather rain", "/toggledownfall"}) {
    SCOPED_TRACE(line);
    const engine::CommandResult r = w.command(line, "solo");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.reply, "Missing privileges: weather_manager");
  }
  EXPECT_EQ(w.weather().get_weather(), "none");
  const engine::ChatCommand* weather = w.s().commands().chat_command("weather");
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->params, "(clear | rain | snow | thunder) [<duration>]");
  EXPECT_EQ(weather->description, "Changes the weather to the specified parameter.");
  const engine::ChatCommand* toggle = w.s().commands().chat_command("toggledownfall");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->description,
            "Toggles between clear weather and weather with downfall (randomly rain, "
            "thunderstorm or snow)");
}

TEST(WeatherCommands, TheWeatherCommandTakesAWordAndADuration) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  w.join("ana");
  // Equal limits mean that the end time came from the command. A span such as 600 to 1200 means
  // that the weather drew its own duration.
  struct Case {
    const char* param;
    std::string reply;           // "" on success
    const char* state;           // the weather after the command
    int64_t min_left, max_left;  // its end time from now
  } cases[] = {
      {"rain 30", "", "rain", 30, 30},
      {"rain", "", "rain", 600, 1200},
      {"snow 7 and more", "", "snow", 7, 7},
      {"none", "", "none", 600, 9000},
      {"clear 12", "", "none", 12, 12},
      {"  rain 5", "", "rain", 5, 5},       // the first run of letters and digits
      {"rain  30", "", "rain", 600, 1200},  // two blanks: no duration
      {"clear 0", "Error: Duration can't be less than 1 second.", "snow", 9999, 9999},
      {"hail 0", "Error: Duration can't be less than 1 second.", "snow", 9999, 9999},
      {"Rain", kInvalidWeather, "snow", 9999, 9999},
      {"rain30", kInvalidWeather, "snow", 9999, 9999},
      {"hail 20", kInvalidWeather, "snow", 9999, 9999},
      {"!!", "Error: Invalid parameters.", "snow", 9999, 9999},
      {" ", "Error: Invalid parameters.", "snow", 9999, 9999},
      {"", "Error: No weather specified.", "snow", 9999, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.param + "\"");
    // Each case starts from snow with 9999 seconds left. A refused command must leave both
    // untouched, which is why the error rows expect exactly these values.
    ASSERT_TRUE(w.weather().change_weather("snow", w.now() + 9999));
    const engine::CommandResult r = w.command(std::string("/weather ") + c.param);
    EXPECT_EQ(r.success, c.reply.empty());
    EXPECT_EQ(r.reply, c.reply);
    EXPECT_EQ(w.weather().get_weather(), c.state);
    // Asserted first, because reading an empty optional below would be undefined.
    ASSERT_TRUE(w.weather().end_time.has_value());
    EXPECT_GE(*w.weather().end_time - w.now(), c.min_left);
    EXPECT_LE(*w.weather().end_time - w.now(), c.max_left);
  }
  // A huge duration is cut short of overflowing.
  EXPECT_TRUE(w.command("/weather rain 99999999999999999999999").success);
  EXPECT_GT(*w.weather().end_time, w.now() + 1'000'000'000);
}

TEST(WeatherCommands, RainForThirtySecondsEndsAfterThirtySeconds) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  w.join("ana");
  ASSERT_TRUE(w.command("/weather rain 30").success);
  // Read right after the command, so it serves as the moment from which the thirty seconds count.
  const int64_t start = w.now();
  w.step_to_the_end();
  // The limit is 29 rather than 30, which leaves a second of slack between this whole-second start
  // and the precise clock.
  EXPECT_GE(w.s().clock().game_time_precise(), start + 29);
  EXPECT_EQ(w.weather().get_weather(), "rain");
  // The draw that picks the following weather is fixed at 0. Left to chance, the rain could be
  // followed by something else and the last check would fail now and then.
  w.next_draw(100, 0);  // rain then goes to clear weather
  w.step();
  EXPECT_EQ(w.weather().get_weather(), "none");
}

TEST(WeatherCommands, ToggleDownfallSwitchesBetweenClearWeatherAndADownfall) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  w.join("ana");
  for (const char* downfall : {"rain", "snow", "thunder"}) {
    SCOPED_TRACE(downfall);
    // No end time is given, and the toggle must clear each downfall alike, whichever one is
    // active.
    ASSERT_TRUE(w.weather().change_weather(downfall));
    const engine::CommandResult r = w.command("/toggledownfall");
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.reply, "");
    EXPECT_EQ(w.weather().get_weather(), "none");
  }
  // From clear weather each downfall is equally likely, with its own random duration.
  const char* picks[] = {"rain", "thunder", "snow"};
  for (int pick = 0; pick < 3; ++pick) {
    SCOPED_TRACE(picks[pick]);
    // The toggle starts a downfall only from clear weather, so the one begun in the previous round
    // has to be ended first.
    ASSERT_TRUE(w.weather().change_weather("none"));
    // The forced draw has to be set just before the command, after the change to clear weather, so
    // that the toggle's pick is the one it decides.
    w.next_draw(2, pick);
    EXPECT_TRUE(w.command("/toggledownfall").success);
    EXPECT_EQ(w.weather().get_weather(), picks[pick]);
    // The toggle passes no end time, so the duration falls in the same 600 to 1200 seconds as a
    // plain "/weather rain".
    EXPECT_GE(*w.weather().end_time, w.now() + 600);
    EXPECT_LE(*w.weather().end_time, w.now() + 1200);
  }
}

}  // namespace
}  // namespace survival
