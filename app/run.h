// The quarry program: flags, the world's quarry.conf, opening the world, loading the game,
// and the batch, script and real-time console loops.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/server/server.h"

namespace quarry {

struct GameSource {
  std::function<bool(const std::string& game)> is_game;
  std::function<std::vector<engine::PackageSpec>(const std::string& game)> packages;
};

// Runs the program; the exit status: 0 after a clean shutdown, 1 when the world cannot be
// opened or the start fails, 2 for bad flags.
int run(const std::vector<std::string>& args, const GameSource& games);

}  // namespace quarry
