// Rain: its weather record, drops around every player in the overworld, the rain loop of
// each player, its sky layer and clouds, the end handler and the dimension-change callback.
#include <string>

#include "engine/core/random.h"
#include "engine/players/particles.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kRainDrops = 30;
constexpr int kThunderDrops = 45;
constexpr const char* kRainLoop = "weather_rain";
// Loop decisions are at least this many seconds of game time apart.
constexpr double kSoundDecisionInterval = 5;
constexpr const char* kRaindrops[] = {"weather_pack_rain_raindrop_1.png",
                                      "weather_pack_rain_raindrop_2.png",
                                      "weather_pack_rain_raindrop_3.png"};

}  // namespace

// The step hook calls this while the state is rain. The sky is set up only on the first call after
// a clear(); the players are handled on every call.
void Rain::make_weather() {
  if (!init_done) {
    raining = true;
    set_sky_box();
    init_done = true;
  }
  for (engine::Player* p : game_.server().players().connected_players()) {
    // Only the loop stops here. The player's record stays, and with it the kept sky, so coming
    // back up needs no new one.
    if (weather_.is_underwater(*p) || !game_.vkr_worlds->has_weather(p->get_pos())) {
      remove_sound(*p);
      continue;
    }
    // The order matters: update_sound needs the record made by add_player, and it reads
    // last_rp_count, which is shared by the players and holds this player's count only right after
    // add_rain_particles.
    add_player(*p);
    add_rain_particles(*p);
    update_sound(*p);
  }
}

void Rain::add_rain_particles(engine::Player& player) {
  engine::Screens& screens = game_.server().screens();
  engine::Pcg32& random = game_.server().random();
  last_rp_count = 0;
  // A position that is not outdoor is skipped, not drawn again, so a player near a roof gets fewer
  // drops. A count of 0 means no position was under the open sky.
  for (int i = 0; i < particles_count; ++i) {
    const engine::v3f pos = weather_.get_random_pos_by_player_look_dir(player);
    if (!weather_.is_outdoor(pos)) continue;
    ++last_rp_count;
    engine::ParticleDef drop;
    drop.pos = pos;
    drop.velocity = {0, -10, 0};
    drop.acceleration = {0, -30, 0};
    // In 0.2 a drop falls about 2.6: 10 * 0.2 from its speed plus 30 * 0.2 * 0.2 / 2 from its
    // acceleration.
    drop.expiration_time = 0.2;
    drop.size = 0.5 + random.next_float() * 2.5;
    drop.collision_detection = true;
    drop.collision_removal = true;
    drop.vertical = true;
    drop.texture = get_texture();
    drop.player = player.name();
    screens.add_particle(drop);
  }
}

std::string Rain::get_texture() const { return kRaindrops[game_.server().random().next_int(0, 2)]; }

void Rain::add_player(engine::Player& player) {
  // An existing record must stay: a new one would replace the kept sky and lose the handle of a
  // loop that is still playing.
  if (weather_.players.count(player.name())) return;
  PlayerRainRecord record;
  record.origin_sky = game_.server().screens().get_sky(player);
  weather_.players[player.name()] = record;
}

// Erases the record without stopping the loop, so remove_sound has to come first while the handle
// is still known.
void Rain::remove_player(engine::Player& player) {
  auto it = weather_.players.find(player.name());
  if (it == weather_.players.end()) return;
  engine::SkyParams sky = it->second.origin_sky;
  sky.clouds = true;
  game_.server().screens().set_sky(player, sky);
  weather_.set_clouds_color(player, vkr_weather::kClearClouds);
  weather_.players.erase(it);
}

void Rain::update_sound(engine::Player& player) {
  auto it = weather_.players.find(player.name());
  if (it == weather_.players.end()) return;
  PlayerRainRecord& record = it->second;
  const double now = game_.server().clock().game_time_precise();
  // The allowance keeps a game time summed from step times (5.05 - 0.05 = 4.99999...) from
  // waiting a step longer.
  if (record.sound_updated && now - *record.sound_updated < kSoundDecisionInterval - 1e-6) return;
  // The loop stops when the last count is 0 and starts when it is above 0; if it already fits,
  // only the decision time moves on. A start that yields no handle is tried again at the next
  // decision.
  if (record.sound_handler && last_rp_count == 0) {
    game_.server().screens().stop_sound(*record.sound_handler);
    record.sound_handler.reset();
  } else if (!record.sound_handler && last_rp_count > 0) {
    record.sound_handler = sound_handler(player);
  }
  record.sound_updated = now;
}

void Rain::remove_sound(engine::Player& player) {
  auto it = weather_.players.find(player.name());
  if (it == weather_.players.end() || !it->second.sound_handler) return;
  game_.server().screens().stop_sound(*it->second.sound_handler);
  it->second.sound_handler.reset();
  // Forgetting the decision time lets the loop start again at once, without waiting out the 5
  // seconds.
  it->second.sound_updated.reset();
}

std::optional<int> Rain::sound_handler(engine::Player& player) {
  engine::SoundParams params;
  params.to = player.name();
  params.loop = true;
  return game_.server().screens().play_sound(engine::SoundSpec{kRainLoop}, params);
}

void Rain::set_sky_box() {
  // Under any other state the drops can run without rain's sky layer and clouds.
  if (weather_.state != vkr_weather::kRain) return;
  weather_.skycolor.add_layer(vkr_weather::kRainSky, vkr_weather::kRainSkyColors);
  weather_.skycolor.active = true;
  weather_.set_clouds_color(vkr_weather::kRainClouds);
}

void Rain::set_particles_mode(const std::string& mode) {
  // Any mode other than thunder gives the 30 drops of plain rain.
  particles_count = mode == vkr_weather::kThunder ? kThunderDrops : kRainDrops;
}

// Rain's end handler, run by change_weather. Resetting init_done makes the next rain set up its
// sky again, and the drop count returns to plain rain.
void Rain::clear() {
  raining = false;
  init_done = false;
  set_particles_mode(vkr_weather::kRain);
  weather_.skycolor.remove_layer(vkr_weather::kRainSky);
  for (engine::Player* p : game_.server().players().connected_players()) {
    remove_sound(*p);
    remove_player(*p);
  }
}

void Rain::on_dimension_change(engine::Player& player, const std::string& dimension) {
  if (dimension == "nether" || dimension == "end") {
    remove_sound(player);
    remove_player(player);
    // The record gave back the overworld sky it kept: show the new dimension's sky at once.
    weather_.skycolor.update_sky_color({&player});
  } else if (dimension == "overworld") {
    update_sound(player);
    // While it rains, the arriving player gets drops and a record now instead of at the next step.
    if (raining) {
      add_rain_particles(player);
      add_player(player);
    }
  }
}

namespace vkr_weather {

void load_rain(Game& game) {
  VkrWeather& w = *game.vkr_weather;
  WeatherRecord record;
  record.clear = [&w] { w.rain.clear(); };
  record.light_factor = 0.6;
  record.min_duration = 600;
  record.max_duration = 1200;
  // Rolls of 0 to 64 lead to clear weather, 65 to 69 to snow and 70 to 99 to thunder.
  record.transitions = {{65, kNone}, {70, kSnow}, {100, kThunder}};
  w.reg_weathers[kRain] = record;
  // The hook stays registered in every weather, so it has to test the state itself.
  game.server().scheduler().on_step([&w](double) {
    if (w.state == kRain) w.rain.make_weather();
  });
  game.vkr_worlds->register_on_dimension_change(
      [&w](engine::Player& p, const std::string& dimension) {
        w.rain.on_dimension_change(p, dimension);
      });
  load_rain_rules(game);
}

}  // namespace vkr_weather

}  // namespace survival
