// Test scenes of the weather: the whole game on the simple terrain (stone below y 0, air
// above) with an open area around the origin, players, the weather commands run by a player
// who may use them, the general generator seeded for a chosen draw, and counters of the end
// handlers of every weather.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/testing/survival_world.h"

namespace survival::weather_testing {

using Settings = std::map<std::string, std::string>;

// A seed of the general generator whose first draw of 0 ... n is `value`.
inline int64_t seed_for_draw(int64_t n, int64_t value) {
  for (int64_t seed = 0;; ++seed)
    if (engine::Pcg32(seed).next(0, n) == value) return seed;
}

class WeatherWorld {
 public:
  explicit WeatherWorld(Settings settings = {}) {
    testing::SurvivalWorldOptions o;
    o.settings = std::move(settings);
    o.game_package = [this](Game& g) { count_end_handlers(g); };
    w = std::make_unique<testing::SurvivalWorld>(std::move(o));
    if (w->ok()) w->world().activate_area({-16, -16, -16}, {15, 15, 15});
  }

  engine::Server& s() { return w->server(); }
  VkrWeather& weather() { return *w->game().vkr_weather; }
  engine::Screens& screens() { return s().screens(); }
  engine::PackageStorage& store() { return s().storage().storage("vkr_weather"); }
  int64_t now() { return s().clock().game_time(); }
  void set(engine::v3i p, const std::string& name) {
    s().map().set_block(p, engine::Node{name, 0, 0});
  }
  void step(int n = 1, double dtime = 0.05) { w->world().step(n, dtime); }

  // A player standing on the stone at pos, who may change the weather.
  engine::Player& join(const std::string& name = "ana", engine::v3f pos = {0, 0.5, 0}) {
    engine::Player& p = w->join(name, pos);
    engine::testing::grant(s(), name, {vkr_weather::kWeatherManager});
    return p;
  }
  // Runs the chat line as the player; the reply is what the player was told.
  engine::CommandResult command(const std::string& line, const std::string& player = "ana") {
    return s().commands().dispatch(player, line);
  }
  // The next draw of 0 ... n of the general generator gives `value`.
  void next_draw(int64_t n, int64_t value) { s().random().seed(seed_for_draw(n, value)); }
  // Weather records that the running game lacks are added with the durations of a downfall,
  // so that the core can change to every name; the counts survive restarts.
  int end_handler_runs(const std::string& weather) { return (*runs_)[weather]; }

  std::unique_ptr<testing::SurvivalWorld> w;

 private:
  void count_end_handlers(Game& g) {
    for (const char* name :
         {vkr_weather::kNone, vkr_weather::kRain, vkr_weather::kSnow, vkr_weather::kThunder}) {
      auto [it, added] = g.vkr_weather->reg_weathers.try_emplace(name);
      WeatherRecord& record = it->second;
      if (added) {
        record.min_duration = 600;
        record.max_duration = 1200;
        record.light_factor = 0.6;
        record.transitions = {{100, vkr_weather::kNone}};
      }
      std::function<void()> own = record.clear;
      auto runs = runs_;
      const std::string weather = name;
      record.clear = [own, runs, weather] {
        ++(*runs)[weather];
        if (own) own();
      };
    }
  }
  std::shared_ptr<std::map<std::string, int>> runs_ =
      std::make_shared<std::map<std::string, int>>();
};

}  // namespace survival::weather_testing
