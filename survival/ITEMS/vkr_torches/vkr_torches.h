// Torches: a light source standing on top of a block or hanging on its side, and the
// registration that gives any package torch-like blocks with the same placement rules.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/defs.h"

namespace engine {
class Server;
}

namespace survival {

class Game;

namespace vkr_torches {

inline constexpr const char* kTorch = "vkr_torches:torch";
inline constexpr const char* kTorchWall = "vkr_torches:torch_wall";

// One torch registration: a floor form `<package>:<substring>` and a wall form
// `<package>:<substring>_wall`, named by the package that is loading.
struct TorchDefinition {
  std::string substring;
  std::string description;
  std::string longdesc, usagehelp;
  std::string icon;
  std::string mesh_floor = "vkr_torches_torch_floor.obj";
  std::string mesh_wall = "vkr_torches_torch_wall.obj";
  std::vector<std::string> tiles;
  int light = 14;  // 0 is a level like any other
  engine::Groups groups;
  engine::Sounds sounds;
  // Applied to both forms after they are built (a signal definition, a drop, a timer, help
  // flags: whatever the caller sets there wins).
  std::function<void(engine::NodeDef&)> moredef;
};

// Registers both forms; gives their names (floor, wall). With the help package in the game
// the wall form opens the floor form's help entry.
std::pair<std::string, std::string> register_torch(Game& game, const TorchDefinition& def);

}  // namespace vkr_torches

// Registers the game's torch and its recipe.
void load_vkr_torches(Game& game);

}  // namespace survival
