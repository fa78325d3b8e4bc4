// The games the executable can run, and the package list of each.
#pragma once

#include <string>
#include <vector>

#include "engine/server.h"

namespace quarry {

// True for the games this executable knows ("survival", "tutorial").
bool is_game(const std::string& game);
// The game's packages in load order.
std::vector<engine::PackageSpec> game_packages(const std::string& game);

}  // namespace quarry
