/*
 * Creates the requested game's package object on demand and returns its packages; an unknown name
 * gives an empty list.
 */
#include "app/games.h"

#include "survival/game.h"
#include "tutorial/game.h"

namespace quarry {

bool is_game(const std::string& game) { return game == "survival" || game == "tutorial"; }

Games::Games() = default;
// Destroying the unique_ptrs needs the complete Game types included here.
Games::~Games() = default;

std::vector<engine::PackageSpec> Games::packages(const std::string& game) {
  if (game == "survival") {
    survival_ = std::make_unique<survival::Game>();
    return survival_->packages();
  }
  if (game == "tutorial") {
    tutorial_ = std::make_unique<tutorial::Game>();
    return tutorial_->packages();
  }
  return {};
}

}  // namespace quarry
