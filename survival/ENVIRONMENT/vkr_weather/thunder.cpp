// Thunder: its weather record, rain with more drops, its sky layer and clouds, a strike of
// the lightning facility every 3 to 12 s with a short flash of the sky, and the end handler.
#include <string>

#include "engine/core/random.h"
#include "engine/players/lightning.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// How long the sky stays white after a strike.
constexpr double kFlashSeconds = 0.25;

}  // namespace

void Thunder::clear() {
  weather_.rain.clear();
  weather_.skycolor.remove_layer(vkr_weather::kThunderSky);
  weather_.skycolor.remove_layer(vkr_weather::kLightningSky);
  init_done = false;
}

void Thunder::step(double) {
  if (weather_.get_weather() != vkr_weather::kThunder) return;
  weather_.rain.set_particles_mode(vkr_weather::kThunder);
  weather_.rain.make_weather();
  if (!init_done) {
    weather_.skycolor.add_layer(vkr_weather::kThunderSky, vkr_weather::kThunderSkyColors);
    weather_.skycolor.active = true;
    weather_.set_clouds_color(vkr_weather::kThunderClouds);
    init_done = true;
  }
  engine::Server& s = game_.server();
  const double now = s.clock().game_time_precise();
  if (next_strike > now) return;
  if (engine::Lightning* lightning = s.screens().lightning()) lightning->strike();
  next_strike = now + static_cast<double>(s.random().next_int(min_delay, max_delay));
}

namespace vkr_weather {

void load_thunder(Game& game) {
  engine::Server& s = game.server();
  engine::Lightning* lightning = s.screens().lightning();
  if (!lightning) return;  // no lightning, no thunder
  VkrWeather& w = *game.vkr_weather;
  lightning->set_auto_strikes(false);
  WeatherRecord record;
  record.clear = [&w] { w.thunder.clear(); };
  record.light_factor = 0.33333;
  record.min_duration = 600;
  record.max_duration = 1200;
  record.transitions = {{100, kRain}};
  w.reg_weathers[kThunder] = record;
  s.scheduler().on_step([&w](double dtime) { w.thunder.step(dtime); });
  // The flash of a strike: a white layer on top for a moment (no fade).
  lightning->on_strike([&w, &s](engine::v3f) {
    w.skycolor.add_layer(kLightningSky, kLightningSkyColors, true);
    s.scheduler().defer(kFlashSeconds, [&w] { w.skycolor.remove_layer(kLightningSky); });
  });
}

}  // namespace vkr_weather

}  // namespace survival
