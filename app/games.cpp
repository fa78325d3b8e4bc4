#include "app/games.h"

#include "survival/game.h"

namespace quarry {

bool is_game(const std::string& game) { return game == "survival" || game == "tutorial"; }

Games::Games() = default;
Games::~Games() = default;

std::vector<engine::PackageSpec> Games::packages(const std::string& game) {
  if (game == "survival") {
    survival_ = std::make_unique<survival::Game>();
    return survival_->packages();
  }
  // The tutorial game's packages are not built yet.
  return {};
}

}  // namespace quarry
