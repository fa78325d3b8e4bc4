// Test scenes of the weather: the whole game on the simple terrain (stone below y 0, air
// above) with an open stone floor at y 0 around the origin, stand-in cauldrons, players, the
// weather commands run by a player who may use them, the general generator seeded for a chosen
// draw, and counters of the end handlers of every registered weather.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/testing/fixtures.h"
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

// The cauldrons of every water level, until their package is part of the game.
inline void register_standin_cauldrons(engine::Server& s) {
  for (const char* level : {"", "_1", "_2", "_3", "_1r", "_2r", "_3r"}) {
    const std::string name = std::string("vkr_cauldrons:cauldron") + level;
    if (!s.registry().item(name))
      s.registry().register_block(engine::testing::test_block(":" + name, {{"cauldron", 1}}));
  }
}

class WeatherWorld {
 public:
  // `more` registers what a test needs besides the game, after every package.
  explicit WeatherWorld(Settings settings = {}, std::function<void(Game&)> more = {}) {
    testing::SurvivalWorldOptions o;
    o.settings = std::move(settings);
    o.game_package = [this, more](Game& g) {
      count_end_handlers(g);
      if (more) more(g);
    };
    w = std::make_unique<testing::SurvivalWorld>(std::move(o));
    if (!w->ok()) return;
    w->world().activate_area({-16, -16, -16}, {15, 15, 15});
    for (int x = -8; x <= 8; ++x)
      for (int z = -8; z <= 8; ++z) set({x, 0, z}, "vkr_core:stone");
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
  // The particles shown to the player alone since the particle record had `from` entries.
  std::vector<engine::ParticleDef> particles_of(const std::string& player, uint64_t from) {
    std::vector<engine::ParticleDef> out;
    const auto& log = screens().particle_log();
    for (uint64_t i = std::max(from, log.first_seq()); i < log.next_seq(); ++i) {
      const engine::ParticleDef& def = log.items()[i - log.first_seq()].def;
      if (def.player == player) out.push_back(def);
    }
    return out;
  }
  uint64_t particle_mark() { return screens().particle_log().next_seq(); }
  // The rain loops that play for the player.
  size_t rain_loops_of(const std::string& player) {
    size_t n = 0;
    for (const engine::SoundEvent& e : screens().active_sounds())
      if (e.spec.name == "weather_rain" && e.to == player && e.loop) ++n;
    return n;
  }

  // Steps of 0.05 s up to the last one before the step in which the weather ends.
  void step_to_the_end() {
    while (weather().end_time &&
           static_cast<int64_t>(s().clock().game_time_precise() + 0.05) < *weather().end_time)
      step();
  }
  // The next draw of 0 ... n of the general generator gives `value`.
  void next_draw(int64_t n, int64_t value) { s().random().seed(seed_for_draw(n, value)); }
  // How often the end handler of the weather has run since the world was made.
  int end_handler_runs(const std::string& weather) { return (*runs_)[weather]; }

  std::unique_ptr<testing::SurvivalWorld> w;

 private:
  void count_end_handlers(Game& g) {
    for (auto& [name, record] : g.vkr_weather->reg_weathers) {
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
