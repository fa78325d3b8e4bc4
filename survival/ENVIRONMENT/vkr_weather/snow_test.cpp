// Snow as players get it: flakes twice a second at points with full sunlight at noon, its
// sky and clouds, and no rain.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"

namespace survival {
namespace {

using weather_testing::WeatherWorld;

TEST(Snow, FlakesComeEveryHalfSecondWhereTheNoonSunShines) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  w.join("ana");
  ASSERT_TRUE(w.weather().change_weather("snow"));
  const uint64_t mark = w.particle_mark();
  w.step(9);  // 0.45 s
  EXPECT_TRUE(w.particles_of("ana", mark).empty());
  w.step(2);
  const std::vector<engine::ParticleDef> batch = w.particles_of("ana", mark);
  // 15 tries; points in the stone floor, where no sun shines, get none.
  EXPECT_GT(batch.size(), 0u);
  EXPECT_LE(batch.size(), 15u);
  std::set<std::string> textures;
  for (const engine::ParticleDef& f : batch) {
    EXPECT_GE(f.velocity.x, -1);
    EXPECT_LE(f.velocity.x, -0.5);
    EXPECT_GE(f.velocity.z, -1);
    EXPECT_LE(f.velocity.z, -0.5);
    EXPECT_GE(f.velocity.y, -2);
    EXPECT_LE(f.velocity.y, -1);
    EXPECT_GE(f.acceleration.x, -1);
    EXPECT_LE(f.acceleration.x, -0.5);
    EXPECT_EQ(f.acceleration.y, -0.5);
    EXPECT_EQ(f.expiration_time, 2);
    EXPECT_GE(f.size, 0.5);
    EXPECT_LE(f.size, 2);
    EXPECT_TRUE(f.collision_detection && f.collision_removal && f.vertical);
    EXPECT_GE(f.pos.y, -0.5);  // from 1 below to 7 above the feet, plus a fraction
    EXPECT_LT(f.pos.y, 8.5);
    EXPECT_GE(f.pos.y, 0.5);  // the stone floor at y 0 gets none
    textures.insert(f.texture);
  }
  // A batch every 0.5 s: ten in the next 5 s.
  const uint64_t later = w.particle_mark();
  w.w->step_seconds(5);
  std::set<double> batch_times;
  const auto& log = w.screens().particle_log();
  for (uint64_t i = later; i < log.next_seq(); ++i) {
    const engine::ParticleEvent& e = log.items()[i - log.first_seq()];
    batch_times.insert(e.time);
    textures.insert(e.def.texture);
  }
  EXPECT_GE(batch_times.size(), 9u);
  EXPECT_LE(batch_times.size(), 10u);
  EXPECT_EQ(textures, (std::set<std::string>{"weather_pack_snow_snowflake1.png",
                                             "weather_pack_snow_snowflake2.png"}));
  EXPECT_EQ(w.rain_loops_of("ana"), 0u);  // snow has no sound
}

TEST(Snow, SnowIsNoRainAndItsCloudsStayAfterIt) {
  WeatherWorld w;
  ASSERT_TRUE(w.w->ok());
  engine::Player& p = w.join("ana");
  ASSERT_TRUE(w.weather().change_weather("snow"));
  w.w->step_seconds(0.6);
  EXPECT_FALSE(w.weather().rain.raining);
  EXPECT_TRUE(w.weather().players.empty());  // no rain records
  EXPECT_EQ(w.weather().skycolor.current_layer_name(), "weather-pack-snow-sky");
  EXPECT_EQ(w.screens().get_clouds(p).color, "#ADADADE8");
  ASSERT_TRUE(w.weather().change_weather("none"));
  EXPECT_FALSE(w.weather().skycolor.current_layer_name().has_value());
  EXPECT_FALSE(w.weather().snow.init_done);
  EXPECT_EQ(w.screens().get_clouds(p).color, "#ADADADE8");
  w.w->step_seconds(1);
  EXPECT_EQ(w.screens().get_clouds(p).color, "#ADADADE8");
}

}  // namespace
}  // namespace survival
