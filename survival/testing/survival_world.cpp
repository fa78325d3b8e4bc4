/*
 * Turns the fixture's options into the package list and settings of an engine test world: the
 * game's packages up to a stop, less the excluded ones, with test packages spliced in.
 */
#include "survival/testing/survival_world.h"

#include <algorithm>

namespace survival::testing {

SurvivalWorld::SurvivalWorld(SurvivalWorldOptions options) {
  engine::testing::TestWorldOptions o;
  o.packages = game_.packages(Game::default_root(), options.stop_after);
  // Removal comes before the insertion below, so a test package that reuses an excluded name is
  // kept.
  std::erase_if(o.packages, [&options](const engine::PackageSpec& p) {
    return std::find(options.without.begin(), options.without.end(), p.name) !=
           options.without.end();
  });
  for (auto& [name, load] : options.game_packages)
    options.inserted.push_back(engine::testing::test_package(
        name, [this, load = std::move(load)](engine::Server&) { load(game_); }));
  if (options.game_package) {
    std::function<void(Game&)> fn = options.game_package;
    options.inserted.push_back(
        engine::testing::test_package("test_game", [this, fn](engine::Server&) { fn(game_); }));
  }
  if (!options.inserted.empty()) {
    // Without a match this stays at the end and the test packages load last, also when the named
    // package was itself excluded.
    auto at = o.packages.end();
    for (auto it = o.packages.begin(); it != o.packages.end(); ++it)
      if (it->name == options.insert_before) at = it;
    o.packages.insert(at, options.inserted.begin(), options.inserted.end());
  }
  o.settings = std::move(options.settings);
  o.seed = options.seed;
  o.random_seed = options.random_seed;
  o.game = "survival";
  o.single_player = options.single_player;
  world_ = std::make_unique<engine::testing::TestWorld>(std::move(o));
}

engine::Player& SurvivalWorld::join(const std::string& name, engine::v3f pos) {
  return engine::testing::join_at(*world_, name, pos);
}

}  // namespace survival::testing
