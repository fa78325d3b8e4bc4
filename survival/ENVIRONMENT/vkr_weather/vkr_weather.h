// The weather package's interface object `vkr_weather`: the one weather of the world (clear,
// rain, snow or thunder) with its end time, the draw of the next one and its storage; the
// sky-colour manager that paints every player's sky; the downfalls; the outdoor tests.
//
// Other packages read `state`, `rain.raining`, `get_weather()` and `is_outdoor(pos)`, and
// call `change_weather(name)`: a bed that ends a night calls change_weather("none"), which
// ends any downfall at once (its end handler, a sky refresh of every player and a save).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/players/sky.h"

namespace engine {
class Player;
}

namespace survival {

class Game;
class VkrWeather;

namespace vkr_weather {
// The weather names; "none" is clear weather (the word "clear" of the command).
inline constexpr const char* kNone = "none";
inline constexpr const char* kRain = "rain";
inline constexpr const char* kSnow = "snow";
inline constexpr const char* kThunder = "thunder";
// The package storage keys.
inline constexpr const char* kStateKey = "vkr_weather_state";
inline constexpr const char* kEndTimeKey = "vkr_weather_end_time";
// The privilege of the two weather commands.
inline constexpr const char* kWeatherManager = "weather_manager";
// The sky layers of the downfalls and of a lightning flash.
inline constexpr const char* kRainSky = "weather-pack-rain-sky";
inline constexpr const char* kSnowSky = "weather-pack-snow-sky";
inline constexpr const char* kThunderSky = "weather-pack-thunder-sky";
inline constexpr const char* kLightningSky = "lightning";
// The cloud colour that the end of rain or thunder gives back.
inline constexpr const char* kClearClouds = "#FFF0F0E5";
}  // namespace vkr_weather

// One sky colour, each channel 0 to 255.
struct SkyRgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const SkyRgb&) const = default;
};

// A weather of the registry.
struct WeatherRecord {
  std::function<void()> clear;         // the end handler, run when the world leaves this weather
  std::optional<double> light_factor;  // darkens the sky; absent: natural daylight
  int64_t min_duration = 600, max_duration = 9000;  // whole seconds, both ends included
  // Cumulative thresholds (the largest 100) to the name of the next weather.
  std::map<int, std::string> transitions;
};

// What the rain keeps of one player.
struct PlayerRainRecord {
  engine::SkyParams origin_sky;         // the player's sky when the record was made
  std::optional<int> sound_handler;     // the rain loop's handle while it plays
  std::optional<double> sound_updated;  // game time of the last loop decision
};

// The sky-colour manager `vkr_weather.skycolor`: a stack of named sky layers, the top one
// colouring the overworld sky over the day, with a fade when a layer covers another; fixed
// skies in the Nether, the End and the void; the clouds of joining players.
class SkyColor {
 public:
  SkyColor(Game& game, VkrWeather& weather) : utils(game), game_(game), weather_(weather) {}

  std::map<std::string, std::vector<SkyRgb>> colors;  // colours spread over the day
  std::vector<std::string> layer_names;               // oldest first; the last one is on top
  bool force_update = true;                           // refresh everybody at the next step
  double update_interval = 15;                        // seconds between regular refreshes
  int min_val = 0, max_val = 1000;                    // the day in steps for a colour look-up
  bool smooth_transitions = true;
  bool transition_in_progress = false;
  std::vector<SkyRgb> transition_colors;  // start and end colour of the fade
  double transition_time = 15;
  double transition_timer = 0;
  bool active = true;  // false: the step does nothing and joins ask for no refresh

  // Stores the colours under the name, puts the name on top, fades to it unless
  // `instant_update`, and refreshes everybody at the next step.
  void add_layer(const std::string& layer_name, std::vector<SkyRgb> layer_color,
                 bool instant_update = false);
  // Takes the first occurrence of the name out of the order (its colours stay stored).
  void remove_layer(const std::string& layer_name);
  std::optional<std::string> current_layer_name() const;
  // The colours of the top layer (empty without layers).
  std::vector<SkyRgb> retrieve_layer() const;
  // The top layer's colour at the current time of day; absent without layers.
  std::optional<SkyRgb> current_sky_layer_color() const;
  // Refreshes these players (every connected player when the list is empty).
  void update_sky_color(const std::vector<engine::Player*>& players = {});
  void init_transition();
  void update_transition_sky_color();
  void stop_transition();

  struct Utils {
    explicit Utils(Game& game) : game_(game) {}
    // The colour at `current_val` of the range over the list, each channel rounded down.
    static SkyRgb convert_to_rgb(double minval, double maxval, double current_val,
                                 const std::vector<SkyRgb>& colors);
    // The list, or every connected player when it is empty.
    std::vector<engine::Player*> get_players(const std::vector<engine::Player*>& players) const;
    // The sky colour of the first connected player; absent without players.
    std::optional<SkyRgb> get_current_bg_color() const;

   private:
    Game& game_;
  } utils;

  // The per-step callback, the join and respawn hook and the dimension-change callback.
  void step(double dtime);
  void on_join(engine::Player& player);
  void on_dimension_change(engine::Player& player, const std::string& dimension);

 private:
  Game& game_;
  VkrWeather& weather_;
  double since_refresh_ = 0;
};

// The rain `vkr_weather.rain`: drops around every player, the rain loop, the sky layer and
// clouds of rain; thunder runs it too.
class Rain {
 public:
  Rain(Game& game, VkrWeather& weather) : game_(game), weather_(weather) {}

  bool raining = false;      // from the first step of rain or thunder to the end handler
  int particles_count = 30;  // drops tried per player and step
  bool init_done = false;
  int last_rp_count = 0;  // drops placed by the last batch

  // One step of rain: the start work once, then drops and the loop for every player.
  void make_weather();
  // A batch of drops for the player alone, at outdoor points of the look-direction box.
  void add_rain_particles(engine::Player& player);
  std::string get_texture() const;
  // Makes the player's rain record when it has none.
  void add_player(engine::Player& player);
  // Puts back the player's sky and clear clouds and drops the record.
  void remove_player(engine::Player& player);
  // The loop decision, at most once per 5 s of game time, for a player with a record.
  void update_sound(engine::Player& player);
  void remove_sound(engine::Player& player);
  // Starts the loop for the player alone; its handle.
  std::optional<int> sound_handler(engine::Player& player);
  void set_sky_box();
  // 45 drops for "thunder", 30 for any other mode.
  void set_particles_mode(const std::string& mode);
  // The end handler.
  void clear();

  void on_dimension_change(engine::Player& player, const std::string& dimension);

 private:
  Game& game_;
  VkrWeather& weather_;
};

// The snow `vkr_weather.snow`: flakes every 0.5 s, its sky layer and clouds.
class Snow {
 public:
  Snow(Game& game, VkrWeather& weather) : game_(game), weather_(weather) {}

  int particles_count = 15;  // flakes tried per player and batch
  bool init_done = false;

  void add_snow_particles(engine::Player& player);
  void set_sky_box();
  std::string get_texture() const;
  // The end handler.
  void clear();

  void step(double dtime);

 private:
  Game& game_;
  VkrWeather& weather_;
  double timer_ = 0;
};

// The thunder `vkr_weather.thunder`: rain with more drops, its sky layer and clouds, and a
// strike of the lightning facility every 3 to 12 s.
class Thunder {
 public:
  Thunder(Game& game, VkrWeather& weather) : game_(game), weather_(weather) {}

  double next_strike = 0;  // game time
  int64_t min_delay = 3, max_delay = 12;
  bool init_done = false;

  // The end handler.
  void clear();

  void step(double dtime);

 private:
  Game& game_;
  VkrWeather& weather_;
};

class VkrWeather {
 public:
  explicit VkrWeather(Game& game);

  std::string state = vkr_weather::kNone;
  std::optional<int64_t> end_time;  // game time; absent until a restore or the first step
  int64_t min_duration = 600, max_duration = 9000;
  std::map<std::string, WeatherRecord> reg_weathers;
  std::map<std::string, PlayerRainRecord> players;  // by player name
  bool allow_abm = true;                            // server setting `weather_allow_abm`

  SkyColor skycolor;
  Rain rain;
  Snow snow;
  Thunder thunder;

  // The current weather's name.
  const std::string& get_weather() const { return state; }
  // Changes to a registered weather: the current weather's end handler (also when it is the
  // same weather), the new state, the end time (`explicit_end_time`, a game time, else the
  // new weather's random duration from now), a sky refresh of every player and a save.
  // False, changing nothing, for a name without a record.
  bool change_weather(const std::string& new_weather,
                      std::optional<int64_t> explicit_end_time = std::nullopt);
  // Game time now plus a random whole number of seconds of the range (600 to 9000 when
  // either end is absent).
  int64_t get_rand_end_time(std::optional<int64_t> min_duration = std::nullopt,
                            std::optional<int64_t> max_duration = std::nullopt);
  // Draws the weather that follows `weather_name` from its record's thresholds and changes
  // to it; a roll of 100 (or no record) changes nothing.
  void set_random_weather(const std::string& weather_name, const WeatherRecord* weather_meta);
  // Absent while the weather is "none", else the current record's light factor.
  std::optional<double> get_current_light_factor() const;
  // The block above pos lies in the overworld and has light 15 at noon (glass gives no
  // shelter; a block that is not loaded is not outdoors).
  bool is_outdoor(engine::v3f pos) const;
  // Liquid level 7 or 8 at the player's eyes.
  bool is_underwater(const engine::Player& player) const;
  // A random point of the box around the player that reaches twice as far ahead as behind.
  engine::v3f get_random_pos_by_player_look_dir(const engine::Player& player);

  // The per-step end check and the draw of the next weather.
  void end_check(double dtime);
  // Writes the state and the end time to package storage (logged at "verbose").
  void save();
  // Reads the stored weather (while the core loads).
  void restore();
  // A restored weather without a record (once every record is registered) becomes "none".
  void drop_unknown_restored_weather();
  // Gives every connected player, or one player, this cloud colour.
  void set_clouds_color(const std::string& color);
  void set_clouds_color(engine::Player& player, const std::string& color);
  // The cloud colour of the downfall that has started (absent without one): what a
  // joining player gets.
  std::optional<std::string> downfall_clouds_color() const;

 private:
  Game& game_;
};

// Creates `game.vkr_weather` and loads its pieces: the sky-colour manager, the core, snow,
// rain and thunder (thunder only with the lightning facility), then wires the rain into the
// farmland and the creatures.
void load_vkr_weather(Game& game);

}  // namespace survival
