// Snow: its weather record, flakes around every player twice a second, its sky layer and
// clouds, and the end handler (the clouds keep the snow's colour).
#include <string>

#include "engine/core/random.h"
#include "engine/players/particles.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// step() adds up step times until they reach this, so at 0.05 s a step nine steps (0.45 s) bring
// no flakes.
constexpr double kBatchInterval = 0.5;

}  // namespace

// Makes one batch for one player. A point that fails the light test is dropped and not tried
// again, so a batch holds 0 to particles_count flakes.
void Snow::add_snow_particles(engine::Player& player) {
  engine::Server& s = game_.server();
  engine::Pcg32& random = s.random();
  auto between = [&random](double lo, double hi) { return lo + random.next_float() * (hi - lo); };
  const engine::v3f p = player.get_pos();
  for (int i = 0; i < particles_count; ++i) {
    engine::v3f pos = weather_.get_random_pos_by_player_look_dir(player);
    // Replaces the height the helper chose; only its x and z are kept. With p.y at 0.5 the flake
    // starts between -0.5 and 8.5.
    pos.y = between(p.y - 1, p.y + 7) + random.next_float();
    // The light is asked for at noon (0.5), not at the current time, so snow also falls at night.
    // No answer counts as no sunlight.
    const std::optional<int> light = s.light().light_at(engine::cell_of(pos), 0.5);
    if (!light || *light != 15) continue;
    engine::ParticleDef flake;
    flake.pos = pos;
    flake.velocity = {between(-1, -0.5), between(-2, -1), between(-1, -0.5)};
    flake.acceleration = {between(-1, -0.5), -0.5, between(-1, -0.5)};
    // Four batches overlap at this lifetime, so a player has about 4 x 15 = 60 flakes at most.
    flake.expiration_time = 2;
    flake.size = between(0.5, 2);
    flake.collision_detection = true;
    flake.collision_removal = true;
    flake.vertical = true;
    flake.texture = get_texture();
    flake.player = player.name();
    s.screens().add_particle(flake);
  }
}

std::string Snow::get_texture() const {
  return game_.server().random().next_float() > 0.5 ? "weather_pack_snow_snowflake1.png"
                                                    : "weather_pack_snow_snowflake2.png";
}

// Must run once per snowfall, which init_done ensures: a layer added twice would survive the
// single removal in clear().
void Snow::set_sky_box() {
  weather_.skycolor.add_layer(vkr_weather::kSnowSky, vkr_weather::kSnowSkyColors);
  weather_.skycolor.active = true;
  weather_.set_clouds_color(vkr_weather::kSnowClouds);
}

void Snow::clear() {
  weather_.skycolor.remove_layer(vkr_weather::kSnowSky);
  init_done = false;
}

void Snow::step(double dtime) {
  // Leaves before the timer moves, so time under other weathers never counts towards a batch.
  if (weather_.state != vkr_weather::kSnow) return;
  timer_ += dtime;
  if (timer_ < kBatchInterval) return;
  // Starts from zero instead of carrying the rest over: one long step gives one batch, not
  // several.
  timer_ = 0;
  if (!init_done) {
    set_sky_box();
    init_done = true;
  }
  for (engine::Player* p : game_.server().players().connected_players()) {
    if (weather_.is_underwater(*p) || !game_.vkr_worlds->has_weather(p->get_pos())) continue;
    add_snow_particles(*p);
  }
}

namespace vkr_weather {

void load_snow(Game& game) {
  VkrWeather& w = *game.vkr_weather;
  WeatherRecord record;
  record.clear = [&w] { w.snow.clear(); };
  record.light_factor = 0.6;
  record.min_duration = 600;
  record.max_duration = 1200;
  // Roughly 65 in 100 draws give clear weather, 15 rain and 20 thunder. Where thunder has no
  // record, change_weather refuses it and the snow stays.
  record.transitions = {{65, kNone}, {80, kRain}, {100, kThunder}};
  w.reg_weathers[kSnow] = record;
  game.server().scheduler().on_step([&w](double dtime) { w.snow.step(dtime); });
}

}  // namespace vkr_weather

}  // namespace survival
