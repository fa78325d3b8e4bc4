#include "app/games.h"

namespace quarry {

bool is_game(const std::string& game) { return game == "survival" || game == "tutorial"; }

// The games fill these lists as their packages land.
std::vector<engine::PackageSpec> game_packages(const std::string& game) { return {}; }

}  // namespace quarry
