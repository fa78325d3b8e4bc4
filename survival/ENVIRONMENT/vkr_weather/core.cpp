// The weather core: the registry of weathers, the change of weather, the end check with the
// draw of the next weather, saving and restoring, and the outdoor and underwater tests.
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/world/light.h"
#include "engine/world/liquids.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kPackage = "vkr_weather";
// Eyes this high above the feet, before the player's own eye offset (in tenths of a block).
constexpr double kEyeHeight = 1.5;
// Noon, when outdoor cells have full sunlight.
constexpr double kNoon = 0.5;

engine::PackageStorage& store(Game& game) { return game.server().storage().storage(kPackage); }

}  // namespace

VkrWeather::VkrWeather(Game& game)
    : skycolor(game, *this),
      rain(game, *this),
      snow(game, *this),
      thunder(game, *this),
      game_(game) {}

// A name without a record returns false before anything is touched. Otherwise the old weather's
// end handler runs while `state` still names that weather, and only then are the new state and end
// time set and saved. Changing to the weather already in force takes the same path.
bool VkrWeather::change_weather(const std::string& new_weather,
                                std::optional<int64_t> explicit_end_time) {
  const std::string name = new_weather;  // the argument may be `state` itself
  auto next = reg_weathers.find(name);
  if (next == reg_weathers.end()) return false;
  auto current = reg_weathers.find(state);
  if (current != reg_weathers.end() && current->second.clear) current->second.clear();
  state = name;
  // The optional is tested, not its value, so an explicit 0 is kept and the weather is over at the
  // next end check.
  end_time = explicit_end_time
                 ? *explicit_end_time
                 : get_rand_end_time(next->second.min_duration, next->second.max_duration);
  skycolor.update_sky_color();
  save();
  return true;
}

// If either bound is missing, the default pair replaces both, so a lone minimum is never paired
// with a default maximum. Rain's 600 and 1200 at game time 1000 give an end from 1600 to 2200.
int64_t VkrWeather::get_rand_end_time(std::optional<int64_t> min, std::optional<int64_t> max) {
  if (!min || !max) {
    min = min_duration;
    max = max_duration;
  }
  return game_.server().clock().game_time() + game_.server().random().next_int(*min, *max);
}

void VkrWeather::set_random_weather(const std::string& weather_name,
                                    const WeatherRecord* weather_meta) {
  (void)weather_name;
  if (!weather_meta) return;
  const int64_t roll = game_.server().random().next_int(0, 100);
  // The first threshold above the roll wins, so the list must ascend. Clear weather has 50 for
  // rain and 100 for snow: a roll of 49 gives rain, while 50 fails the first test and gives snow.
  for (const auto& [threshold, next] : weather_meta->transitions) {
    if (threshold > roll) {
      const std::string chosen = next;  // the change may replace records
      change_weather(chosen);
      return;
    }
  }
  // A roll of 100 passes every threshold: the end time stays past, so the draw runs again
  // at the next step.
}

std::optional<double> VkrWeather::get_current_light_factor() const {
  if (state == vkr_weather::kNone) return std::nullopt;
  auto it = reg_weathers.find(state);
  if (it == reg_weathers.end()) return std::nullopt;
  return it->second.light_factor;
}

bool VkrWeather::is_outdoor(engine::v3f pos) const {
  // The cell above decides the dimension as well as the light, so a position just below the
  // overworld's lowest layer still counts as overworld.
  const engine::v3i above = engine::cell_of(pos) + engine::v3i{0, 1, 0};
  if (!game_.vkr_worlds || game_.vkr_worlds->pos_to_dimension(engine::v3f(above)) != "overworld")
    return false;
  // Asking for the light at noon keeps the answer independent of the time of day. No light value,
  // as for an area that is not loaded, means not outdoor.
  const std::optional<int> light = game_.server().light().light_at(above, kNoon);
  return light && *light == 15;
}

bool VkrWeather::is_underwater(const engine::Player& player) const {
  const engine::v3f eye =
      player.get_pos() + player.eye_offset().first / 10.0 + engine::v3f{0, kEyeHeight, 0};
  const int level = game_.server().liquids().liquid_level(engine::cell_of(eye));
  return level == 7 || level == 8;
}

engine::v3f VkrWeather::get_random_pos_by_player_look_dir(const engine::Player& player) {
  engine::Pcg32& random = game_.server().random();
  // A draw between the bounds, plus a fraction below 1.
  auto draw = [&random](double lo, double hi) {
    return lo + random.next_float() * (hi - lo) + random.next_float();
  };
  const engine::v3f p = player.get_pos();
  const engine::v3f d = player.look_dir();
  // With the player at x 0 looking towards +x, the result runs from -2.5 to below 6: 5 ahead plus
  // the added fraction. A component of exactly 0 takes the negative side.
  const double x = d.x > 0 ? draw(p.x - 2.5, p.x + 5) : draw(p.x - 5, p.x + 2.5);
  const double z = d.z > 0 ? draw(p.z - 2.5, p.z + 5) : draw(p.z - 5, p.z + 2.5);
  const double y = draw(p.y + 1, p.y + 3);
  return {x, y, z};
}

void VkrWeather::end_check(double) {
  if (!end_time) end_time = get_rand_end_time();
  if (*end_time > game_.server().clock().game_time()) return;
  // The setting is read at each end, so switching it needs no restart. With the cycle off the
  // weather stays and gets an end from the default bounds, even if its record has its own.
  if (game_.server().settings().get_bool("vkr_doWeatherCycle", true)) {
    auto it = reg_weathers.find(state);
    set_random_weather(state, it == reg_weathers.end() ? nullptr : &it->second);
  } else {
    end_time = get_rand_end_time();
  }
}

void VkrWeather::save() {
  // Before the first step of a world without stored weather nothing has been decided yet.
  if (!end_time) return;
  engine::PackageStorage& st = store(game_);
  st.set_string(vkr_weather::kStateKey, state);
  st.set_int(vkr_weather::kEndTimeKey, *end_time);
  game_.server().log().verbose("[vkr_weather] Weather data saved: state=" + state +
                               " end_time=" + std::to_string(*end_time));
}

// Takes the stored name without looking for its record, because load_core calls this when it has
// registered only clear weather itself.
void VkrWeather::restore() {
  engine::PackageStorage& st = store(game_);
  const std::string name = st.get_string(vkr_weather::kStateKey);
  if (name.empty()) {
    game_.server().log().action(
        "[vkr_weather] No weather data found. Starting with clear weather.");
    return;
  }
  state = name;
  end_time = st.get_int(vkr_weather::kEndTimeKey);
  // The downfalls have no record yet: they start their effects at their first step.
  if (name == vkr_weather::kNone) change_weather(name, end_time);
  game_.server().log().action("[vkr_weather] Weather restored.");
}

// Call this only once the weathers are registered, or a valid restored name would be dropped too.
// The unknown state has no end handler to run; the change draws a fresh end time and overwrites
// the stored name.
void VkrWeather::drop_unknown_restored_weather() {
  if (reg_weathers.count(state)) return;
  game_.server().log().warning("[vkr_weather] The restored weather \"" + state +
                               "\" does not exist here; the weather is clear.");
  change_weather(vkr_weather::kNone);
}

void VkrWeather::set_clouds_color(const std::string& color) {
  for (engine::Player* p : game_.server().players().connected_players())
    set_clouds_color(*p, color);
}

void VkrWeather::set_clouds_color(engine::Player& player, const std::string& color) {
  engine::Screens& screens = game_.server().screens();
  engine::CloudParams clouds = screens.get_clouds(player);
  clouds.color = color;
  screens.set_clouds(player, clouds);
}

// Thunder is asked first and so wins over rain. Rain must also be the current state, since its
// init_done alone only says that its effects have started.
std::optional<std::string> VkrWeather::downfall_clouds_color() const {
  if (thunder.init_done) return vkr_weather::kThunderClouds;
  if (rain.init_done && state == vkr_weather::kRain) return vkr_weather::kRainClouds;
  if (snow.init_done) return vkr_weather::kSnowClouds;
  return std::nullopt;
}

namespace vkr_weather {

void load_core(Game& game) {
  VkrWeather& w = *game.vkr_weather;
  engine::Server& s = game.server();
  w.allow_abm = s.settings().get_bool("weather_allow_abm", true);
  WeatherRecord clear;
  clear.clear = [] {};
  clear.transitions = {{50, kRain}, {100, kSnow}};
  w.reg_weathers[kNone] = clear;
  s.scheduler().on_step([&w](double dtime) { w.end_check(dtime); });
  // Catches end times that end_check drew without saving.
  s.hooks().shutdown.push_back([&w] { w.save(); });
  register_weather_commands(game);
  // Must follow the clear record: a stored clear weather goes through change_weather, which
  // refuses a name without a record.
  w.restore();
}

}  // namespace vkr_weather

}  // namespace survival
