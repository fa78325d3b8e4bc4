// The sky as players see it: the colour of the top sky layer over the day, the daylight of
// the weather, the skies of the other dimensions, the fade to a new layer and the clouds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/players/players.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"

namespace survival {
namespace {

using weather_testing::WeatherWorld;

class Sky : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<WeatherWorld>();
    ASSERT_TRUE(w->w->ok()) << w->s().start_error();
    p = &w->join("ana");
    w->step();  // the refresh that the join asked for
  }
  SkyColor& sky() { return w->weather().skycolor; }
  engine::SkyParams sky_of() { return w->screens().get_sky(*p); }
  std::optional<double> daylight() { return w->screens().daylight_override(*p); }
  const VkrVars& vars() { return *w->w->game().vkr_vars; }
  // A weather of the test's own, with a light factor and no downfall.
  std::optional<double>& overcast() { return w->weather().reg_weathers["overcast"].light_factor; }

  std::unique_ptr<WeatherWorld> w;
  engine::Player* p = nullptr;
};

TEST(SkyColours, AColourOfAListIsInterpolatedAndRoundedDown) {
  const std::vector<SkyRgb>& rain = vkr_weather::kRainSkyColors;
  const std::vector<SkyRgb> one = {{7, 8, 9}};
  const std::vector<SkyRgb> two = {{10, 20, 30}, {20, 11, 41}};
  struct Case {
    const char* what;
    const std::vector<SkyRgb>* colors;
    double max, value;
    SkyRgb expected;
  } cases[] = {
      {"rain at 3:00", &rain, 1000, 125, {42, 43, 49}},
      {"rain at midnight", &rain, 1000, 0, {0, 0, 0}},
      {"rain at 6:00", &rain, 1000, 250, {85, 86, 98}},
      {"rain at noon", &rain, 1000, 500, {135, 135, 151}},
      {"rain at the next midnight", &rain, 1000, 1000, {0, 0, 0}},
      {"a list of one", &one, 1000, 377, {7, 8, 9}},
      {"halfway, falling green", &two, 1500, 750, {15, 15, 35}},
      {"the end of two", &two, 1500, 1500, {20, 11, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SkyColor::Utils::convert_to_rgb(0, c.max, c.value, *c.colors), c.expected);
  }
}

TEST_F(Sky, TheTopLayerColoursTheOverworldSkyAtTheTimeOfDay) {
  EXPECT_EQ(sky_of(), engine::SkyParams{});  // no layer: the regular sky
  EXPECT_FALSE(daylight().has_value());
  w->s().clock().set_time_of_day(0.125);
  sky().add_layer(vkr_weather::kRainSky, vkr_weather::kRainSkyColors);
  EXPECT_EQ(sky().current_sky_layer_color(), (SkyRgb{42, 43, 49}));
  w->step();  // a first layer shows at the next step, without a fade
  EXPECT_FALSE(sky().transition_in_progress);
  EXPECT_EQ(sky_of().type, "plain");
  EXPECT_EQ(sky_of().base_color, "#2A2B31");
  EXPECT_TRUE(sky_of().clouds);
  // Clear weather has no light factor: natural daylight under any layer.
  EXPECT_FALSE(daylight().has_value());
  sky().remove_layer(vkr_weather::kRainSky);
  w->step();
  EXPECT_EQ(sky_of(), engine::SkyParams{});
}

TEST_F(Sky, TheDaylightFollowsTheLightFactorOfTheWeather) {
  sky().add_layer(vkr_weather::kRainSky, vkr_weather::kRainSkyColors, true);
  struct Case {
    double factor, time_of_day, daylight;
  } cases[] = {
      {0.6, 0, 0.15},     {0.6, 0.25, 0.33},       {0.6, 0.5, 0.51},
      {0.6, 0.75, 0.69},  {0.6, 5.0 / 6.0, 0.75},  {0.6, 0.9999, 0.63},
      {0.33333, 0, 0.15}, {0.33333, 0.5, 0.26111}, {0.33333, 0.9999, 0.37222},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.factor << " at " << c.time_of_day);
    overcast() = c.factor;
    ASSERT_TRUE(w->weather().change_weather("overcast"));
    w->s().clock().set_time_of_day(c.time_of_day);
    sky().update_sky_color();
    ASSERT_TRUE(daylight().has_value());
    EXPECT_NEAR(*daylight(), c.daylight, 1e-3);
  }
  // The flash of a strike on top: full daylight whatever the weather.
  sky().add_layer(vkr_weather::kLightningSky, vkr_weather::kLightningSkyColors, true);
  sky().update_sky_color();
  EXPECT_EQ(daylight(), 1.0);
}

TEST_F(Sky, AChangeOfWeatherRefreshesTheSkyAtOnce) {
  sky().add_layer(vkr_weather::kRainSky, vkr_weather::kRainSkyColors, true);
  w->s().clock().set_time_of_day(0.5);
  overcast() = 0.6;
  ASSERT_TRUE(w->weather().change_weather("overcast"));
  ASSERT_TRUE(daylight().has_value());
  EXPECT_NEAR(*daylight(), 0.51, 1e-9);
}

TEST_F(Sky, RegularRefreshesComeEveryFifteenSeconds) {
  sky().add_layer(vkr_weather::kRainSky, vkr_weather::kRainSkyColors, true);
  overcast() = 0.6;
  ASSERT_TRUE(w->weather().change_weather("overcast"));
  w->s().clock().set_time_of_day(0.5);
  w->step();  // the forced refresh of the added layer
  EXPECT_NEAR(*daylight(), 0.51, 1e-3);
  w->s().clock().set_time_of_day(0.25);
  w->w->step_seconds(14.9);
  EXPECT_NEAR(*daylight(), 0.51, 1e-3);
  w->w->step_seconds(0.2);
  EXPECT_NEAR(*daylight(), 0.33, 0.01);  // the clock ran on for 15 s
}

TEST_F(Sky, TheOtherDimensionsHaveFixedSkies) {
  sky().add_layer(vkr_weather::kRainSky, vkr_weather::kRainSkyColors, true);
  overcast() = 0.6;
  w->s().clock().set_time_of_day(0.5);
  ASSERT_TRUE(w->weather().change_weather("overcast"));
  ASSERT_NEAR(*daylight(), 0.51, 1e-9);

  p->set_pos({0, vars().mg_end_min + 10.0, 0});
  sky().update_sky_color();
  engine::SkyParams end;
  end.type = "skybox";
  end.base_color = "#000000";
  end.textures.assign(6, "vkr_playerplus_end_sky.png");
  end.clouds = false;
  EXPECT_EQ(sky_of(), end);
  EXPECT_EQ(daylight(), 0.5);

  // The void keeps the daylight of the last refresh.
  p->set_pos({0, vars().mg_end_max + 500.0, 0});
  sky().update_sky_color();
  engine::SkyParams dark;
  dark.type = "plain";
  dark.base_color = "#000000";
  dark.clouds = false;
  EXPECT_EQ(sky_of(), dark);
  EXPECT_EQ(daylight(), 0.5);

  p->set_pos({0, vars().mg_nether_min + 10.0, 0});
  sky().update_sky_color();
  engine::SkyParams nether = dark;
  nether.base_color = "#300808";
  EXPECT_EQ(sky_of(), nether);
  EXPECT_FALSE(daylight().has_value());
}

TEST_F(Sky, AChangeOfDimensionRefreshesThePlayersSky) {
  p->set_pos({0, vars().mg_nether_min + 10.0, 0});
  w->w->game().vkr_worlds->dimension_change(*p, "nether");
  EXPECT_EQ(sky_of().base_color, "#300808");
  // The poll finds a move that nobody reported.
  p->set_pos({0, vars().mg_end_min + 10.0, 0});
  w->w->step_seconds(1.1);
  EXPECT_EQ(sky_of().type, "skybox");
}

TEST_F(Sky, ALayerOverAnotherFadesInOverFifteenSeconds) {
  sky().add_layer("first", {{10, 20, 30}});
  w->step();
  EXPECT_EQ(sky_of().base_color, "#0A141E");
  sky().add_layer("second", {{20, 11, 41}});
  EXPECT_TRUE(sky().transition_in_progress);
  w->step(150);                               // 7.5 s
  EXPECT_EQ(sky_of().base_color, "#0F0F23");  // the average, each channel rounded down
  EXPECT_TRUE(sky_of().clouds);
  w->step(149);
  EXPECT_TRUE(sky().transition_in_progress);
  w->step();  // 15 s: the fade ends
  EXPECT_FALSE(sky().transition_in_progress);
  w->step();  // then the refresh
  EXPECT_EQ(sky_of().base_color, "#140B29");
}

TEST_F(Sky, ALayerAddedTwiceStaysAfterOneRemoval) {
  sky().add_layer("x", {{1, 2, 3}}, true);
  sky().add_layer("x", {{1, 2, 3}}, true);
  sky().remove_layer("x");
  EXPECT_EQ(sky().current_layer_name(), "x");
  sky().remove_layer("x");
  EXPECT_FALSE(sky().current_layer_name().has_value());
  // A name that is not in the order changes nothing, not even the next refresh.
  sky().force_update = false;
  sky().remove_layer("x");
  EXPECT_FALSE(sky().force_update);
}

TEST_F(Sky, JoiningAndRespawningPlayersGetTheCloudsOfTheGame) {
  auto expect_game_clouds = [&] {
    const engine::CloudParams c = w->screens().get_clouds(*p);
    EXPECT_EQ(c.height, *w->w->game().vkr_worlds->layer_to_y(127));
    EXPECT_EQ(c.height, 65);
    EXPECT_EQ(c.speed_x, -2);
    EXPECT_EQ(c.speed_z, 0);
    EXPECT_EQ(c.thickness, 4);
  };
  expect_game_clouds();
  w->screens().set_clouds(*p, engine::CloudParams{});
  p->set_health(0);
  ASSERT_TRUE(w->s().players().respawn(*p));
  expect_game_clouds();
}

}  // namespace
}  // namespace survival
