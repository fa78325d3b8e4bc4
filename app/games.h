// The games the executable can run, and the package list of each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/server/server.h"

namespace survival {
class Game;
}
namespace tutorial {
class Game;
}

namespace quarry {

// True for the games this executable knows ("survival", "tutorial").
bool is_game(const std::string& game);

// Owns the games' package objects for one run of the program; they must outlive the
// server that loads their packages.
class Games {
 public:
  Games();
  ~Games();
  // The game's packages in load order.
  std::vector<engine::PackageSpec> packages(const std::string& game);

 private:
  std::unique_ptr<survival::Game> survival_;
  std::unique_ptr<tutorial::Game> tutorial_;
};

}  // namespace quarry
