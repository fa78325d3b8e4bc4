// Rain and thunder as players get them: drops, the rain loop, the sky and clouds, the end of
// the rain, changes of dimension and restarts.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_testing.h"

namespace survival {
namespace {

using weather_testing::WeatherWorld;

// Fixture with one world and the player ana. Both members are null until open() runs, so each test
// calls it first, with its own settings if it needs them.
class Rain : public ::testing::Test {
 protected:
  void open(weather_testing::Settings settings = {}) {
    w = std::make_unique<WeatherWorld>(std::move(settings));
    ASSERT_TRUE(w->w->ok()) << w->s().start_error();
    p = &w->join("ana");
  }
  VkrWeather& weather() { return w->weather(); }
  // Drops shown to ana in one step.
  size_t drops_in_a_step() {
    // The mark is taken before the step, so that only particles sent during this one step are
    // counted.
    const uint64_t mark = w->particle_mark();
    w->step();
    return w->particles_of("ana", mark).size();
  }
  // A stone roof at y 6 over the whole drop box.
  void roof(const std::string& block = "vkr_core:stone") {
    // Both ends are included, which gives 19 by 19 blocks centred on the column where ana stands
    // in these tests.
    for (int x = -9; x <= 9; ++x)
      for (int z = -9; z <= 9; ++z) w->set({x, 6, z}, block);
  }
  std::unique_ptr<WeatherWorld> w;
  // Belongs to the running world: after a restart it has to be set again from a new join, as the
  // restore test does.
  engine::Player* p = nullptr;
};

TEST_F(Rain, RainAndThunderDropSingleParticlesForEachPlayerAlone) {
  open();
  engine::Player& bo = w->join("bo", {-3, 0.5, -3});
  struct Case {
    const char* weather;
    size_t drops;  // every try lands in the open
  } cases[] = {{"rain", 30}, {"thunder", 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weather);
    ASSERT_TRUE(weather().change_weather(c.weather));
    const uint64_t mark = w->particle_mark();
    // Counted after the weather change and before the step, so a spawner added by the step would
    // show as a larger log.
    const size_t spawners = w->screens().spawner_log().size();
    w->step();
    EXPECT_TRUE(weather().rain.raining);
    EXPECT_EQ(w->screens().spawner_log().size(), spawners);  // no emitters
    // Collected over both players, 60 drops in rain and 90 in thunder; the comparison below wants
    // every one of the three textures at least once and no other.
    std::set<std::string> textures;
    for (engine::Player* who : {p, &bo}) {
      const std::vector<engine::ParticleDef> drops = w->particles_of(who->name(), mark);
      ASSERT_EQ(drops.size(), c.drops);
      for (const engine::ParticleDef& d : drops) {
        EXPECT_EQ(d.velocity, (engine::v3f{0, -10, 0}));
        EXPECT_EQ(d.acceleration, (engine::v3f{0, -30, 0}));
        EXPECT_EQ(d.expiration_time, 0.2);
        EXPECT_GE(d.size, 0.5);
        EXPECT_LE(d.size, 3);
        EXPECT_TRUE(d.collision_detection && d.collision_removal && d.vertical);
        EXPECT_TRUE(weather().is_outdoor(d.pos));
        textures.insert(d.texture);
      }
    }
    EXPECT_EQ(textures, (std::set<std::string>{"weather_pack_rain_raindrop_1.png",
                                               "weather_pack_rain_raindrop_2.png",
                                               "weather_pack_rain_raindrop_3.png"}));
    EXPECT_EQ(w->particles_of("", mark).size(), 0u);  // nothing for everybody
  }
}

TEST_F(Rain, TheRainSkyAndCloudsComeWithTheFirstStep) {
  open();
  ASSERT_TRUE(weather().change_weather("rain"));
  // Changing the weather only records it; the effects start in the step that follows, hence the
  // same check with the opposite result after it.
  EXPECT_FALSE(weather().rain.raining);
  w->step();
  EXPECT_TRUE(weather().rain.raining);
  EXPECT_EQ(weather().skycolor.current_layer_name(), "weather-pack-rain-sky");
  EXPECT_EQ(w->screens().get_clouds(*p).color, "#5D5D5FE8");
  // A player who joins while it rains gets the rain's clouds.
  engine::Player& bo = w->join("bo", {-3, 0.5, -3});
  EXPECT_EQ(w->screens().get_clouds(bo).color, "#5D5D5FE8");
  // The daylight of rain at noon, once its layer shows.
  w->s().clock().set_time_of_day(0.5);
  w->step();
  ASSERT_TRUE(w->screens().daylight_override(*p).has_value());
  // At time 0.5 the formula in update_sky_color comes down to f * f + 0.15 for a light factor f,
  // so 0.51 stands for a factor of 0.6: 0.36 + 0.15. The tolerance leaves room for the clock
  // moving on during the step.
  EXPECT_NEAR(*w->screens().daylight_override(*p), 0.51, 0.002);
}

TEST_F(Rain, UnderARoofNoDropFallsAndTheLoopStopsWithinFiveSeconds) {
  open();
  ASSERT_TRUE(weather().change_weather("rain"));
  w->step();
  ASSERT_EQ(w->rain_loops_of("ana"), 1u);
  roof();
  // Taken once the roof is complete, since the five seconds allowed for the loop to stop count
  // from then.
  const double roofed_at = w->s().clock().game_time_precise();
  std::optional<double> stopped_at;
  std::vector<double> decisions;
  for (int i = 0; i < 140; ++i) {
    EXPECT_EQ(drops_in_a_step(), 0u);
    if (!stopped_at && w->rain_loops_of("ana") == 0)
      stopped_at = w->s().clock().game_time_precise();
    // Holds the time of the last decision on the loop. Only changed values are kept, so the list
    // ends up with one entry per decision however many steps lie between them.
    const std::optional<double> decided = weather().players.at("ana").sound_updated;
    if (decided && (decisions.empty() || decisions.back() != *decided))
      decisions.push_back(*decided);
  }
  ASSERT_TRUE(stopped_at.has_value());
  EXPECT_LE(*stopped_at - roofed_at, 5.0 + 1e-6);
  for (size_t i = 1; i < decisions.size(); ++i)
    EXPECT_GE(decisions[i] - decisions[i - 1], 5.0 - 1e-6);
  // Without a second decision the loop above would compare nothing and the five second gap would
  // go untested.
  EXPECT_GE(decisions.size(), 2u);
  EXPECT_EQ(w->rain_loops_of("ana"), 0u);
}

TEST_F(Rain, UnderGlassTheRainFalls) {
  open();
  roof("vkr_core:glass");
  ASSERT_TRUE(weather().change_weather("rain"));
  // The same count as in the open: glass overhead costs no drop, while the stone roof of the test
  // before stops all of them.
  EXPECT_EQ(drops_in_a_step(), 30u);
  EXPECT_EQ(w->rain_loops_of("ana"), 1u);
}

TEST_F(Rain, TheLoopPlaysForThePlayerAloneAndLooped) {
  open();
  ASSERT_TRUE(weather().change_weather("rain"));
  w->step();
  const std::vector<engine::SoundEvent> loops = w->screens().active_sounds();
  // Counts all sounds playing in the world, so this also shows that no second loop was started.
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].spec.name, "weather_rain");
  EXPECT_EQ(loops[0].to, "ana");
  EXPECT_TRUE(loops[0].loop);
  // The stored handle must be that of the playing sound, as it is what ties the player's entry to
  // the loop to be stopped later.
  EXPECT_EQ(weather().players.at("ana").sound_handler, loops[0].handle);
}

// A player under water or where there is no weather gets nothing and the loop stops at
// once; the other players are not affected.
TEST_F(Rain, NoRainUnderWaterOrWhereThereIsNoWeather) {
  open();
  engine::Player& bo = w->join("bo", {-3, 0.5, -3});
  ASSERT_TRUE(weather().change_weather("rain"));
  w->step();
  ASSERT_EQ(w->rain_loops_of("ana"), 1u);
  struct Case {
    const char* what;
    std::function<void()> put;
  } cases[] = {
      {"below the weather",
       [&] {
         // A hundred blocks under the lowest overworld level, so the position belongs to no place
         // with weather.
         p->set_pos({0, w->w->game().vkr_vars->mg_overworld_min - 100.0, 0});
       }},
      {"eyes in water",
       [&] {
         // Ana stands at y 0.5, which puts her eyes in the block at y 2. The water is never taken
         // away, so this case has to stay last: a later one would start with her still under it.
         w->set({0, 2, 0}, "vkr_core:water_source");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->set_pos({0, 0.5, 0});
    // Longer than the five seconds between two decisions on the loop, so a loop stopped by the
    // case before has had time to start again.
    w->w->step_seconds(5.5);  // the loop comes back in the open
    ASSERT_EQ(w->rain_loops_of("ana"), 1u);
    c.put();
    const uint64_t mark = w->particle_mark();
    w->step();
    EXPECT_EQ(w->particles_of("ana", mark).size(), 0u);
    // Bo stays in the open throughout, and his full batch shows that leaving out one player does
    // not cut short the work for the others.
    EXPECT_EQ(w->particles_of("bo", mark).size(), 30u);
    EXPECT_EQ(w->rain_loops_of("ana"), 0u);
    EXPECT_EQ(w->rain_loops_of("bo"), 1u);
  }
  EXPECT_TRUE(bo.is_valid());
}

TEST_F(Rain, TheEndOfRainOrThunderGivesBackTheSkyAndClearClouds) {
  open();
  for (const char* downfall : {"rain", "thunder"}) {
    SCOPED_TRACE(downfall);
    ASSERT_TRUE(weather().change_weather(downfall));
    w->w->step_seconds(1);
    ASSERT_TRUE(weather().players.count("ana"));
    // The checks that follow come before any step, so ending the weather has to clean up within
    // this call.
    ASSERT_TRUE(weather().change_weather("none"));
    EXPECT_FALSE(weather().rain.raining);
    EXPECT_FALSE(weather().rain.init_done);
    // Thunder uses 45 drops; going back to 30 keeps the next rain from inheriting the thunder's
    // count.
    EXPECT_EQ(weather().rain.particles_count, 30);
    EXPECT_FALSE(weather().skycolor.current_layer_name().has_value());
    EXPECT_FALSE(weather().players.count("ana"));
    EXPECT_EQ(w->rain_loops_of("ana"), 0u);
    EXPECT_EQ(w->screens().get_clouds(*p).color, "#FFF0F0E5");
    EXPECT_EQ(w->screens().get_sky(*p), engine::SkyParams{});
    // One step passes before drops are counted in the next, so the sky refresh and any leftover
    // work of the ended weather are done by then.
    w->step();
    EXPECT_EQ(drops_in_a_step(), 0u);
  }
}

TEST_F(Rain, TheNetherTakesTheRainAwayAndTheOverworldGivesItBack) {
  open();
  ASSERT_TRUE(weather().change_weather("rain"));
  w->step();
  ASSERT_EQ(w->rain_loops_of("ana"), 1u);
  VkrWorlds& worlds = *w->w->game().vkr_worlds;
  // The position has to change before dimension_change is called, because the sky refresh works
  // out the dimension from where the player stands and ignores the name it is given.
  p->set_pos({0, w->w->game().vkr_vars->mg_nether_min + 40.0, 0});
  worlds.dimension_change(*p, "nether");
  EXPECT_EQ(w->rain_loops_of("ana"), 0u);
  EXPECT_FALSE(weather().players.count("ana"));
  EXPECT_EQ(w->screens().get_sky(*p).base_color, "#300808");
  p->set_pos({0, 0.5, 0});
  const uint64_t mark = w->particle_mark();
  worlds.dimension_change(*p, "overworld");
  // No step has run since the mark, so these drops come from the change of dimension itself; 60
  // would mean that the effects were started twice.
  EXPECT_EQ(w->particles_of("ana", mark).size(), 30u);  // one batch
  EXPECT_TRUE(weather().players.count("ana"));
  w->step();
  // Unlike the drops, the loop is looked for only after a step.
  EXPECT_EQ(w->rain_loops_of("ana"), 1u);
}

TEST_F(Rain, ARestoredDownfallStartsItsEffectsAtItsFirstStep) {
  open();
  struct Case {
    const char* weather;
    const char* layer;
    const char* clouds;
    bool raining;
  } cases[] = {
      {"rain", "weather-pack-rain-sky", "#5D5D5FE8", true},
      {"snow", "weather-pack-snow-sky", "#ADADADE8", false},
      {"thunder", "weather-pack-thunder-sky", "#3D3D3FE8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weather);
    ASSERT_TRUE(weather().change_weather(c.weather, w->now() + 3000));
    // Kept from before the restart, to show that the restored weather ends at the same moment
    // instead of getting a new length.
    const int64_t end = *weather().end_time;
    ASSERT_TRUE(w->w->restart());
    EXPECT_EQ(weather().get_weather(), c.weather);
    EXPECT_EQ(weather().end_time, end);
    EXPECT_TRUE(w->w->world().logged("[vkr_weather] Weather restored.", engine::LogLevel::Action));
    // Nothing is saved at the restore of a downfall.
    EXPECT_FALSE(w->w->world().logged("Weather data saved", engine::LogLevel::Verbose));
    // A restore brings back the weather's name and end time but not its effects, which wait for
    // the first step as after an ordinary change.
    EXPECT_FALSE(weather().rain.raining);
    // The restart leaves the earlier player pointer without use, so ana joins again before her
    // clouds are read.
    p = &w->join("ana");
    w->w->step_seconds(0.6);
    // Snow sets its own sky and clouds but must leave the rain flag off, or the rain's block rules
    // would act in it.
    EXPECT_EQ(weather().rain.raining, c.raining);
    EXPECT_EQ(weather().skycolor.current_layer_name(), c.layer);
    EXPECT_EQ(w->screens().get_clouds(*p).color, c.clouds);
  }
}

}  // namespace
}  // namespace survival
