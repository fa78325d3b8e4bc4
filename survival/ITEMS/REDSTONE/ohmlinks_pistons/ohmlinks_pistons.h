// Pistons: signal-driven blocks that push the row in front of them one cell through the
// block mover and fill the freed cell with a pusher; sticky pistons pull the block in front
// back when they retract. Normal and sticky, each horizontal, upward and downward.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace survival {

class Game;

// The longest row a piston pushes or pulls.
inline constexpr size_t PISTON_MAXIMUM_PUSH = 12;

// What the retracted and the extended block of one piston variant share.
struct PistonRecord {
  std::string offname, onname, pusher;
  int vertical = 0;  // +1 pushes up, -1 down, 0 along the facing
  bool sticky = false;
  std::string piston_up, piston_down;  // horizontal variants only
};
inline constexpr engine::CustomObject<PistonRecord> kOhmlinksPiston{"ohmlinks_piston"};
// On every pusher: the extended block it belongs to.
inline constexpr engine::CustomField<std::string> kCorrespondingPiston{"corresponding_piston"};
// Block metadata of a piston: the name of the player who placed it ("" or absent when a
// command or a structure set it); its moves respect that player's protection.
inline constexpr const char* kPistonPlacer = "placer";

// The push direction of a horizontal piston block: facing 0 toward -Z, 1 -X, 2 +Z, 3 +X.
engine::v3i piston_facedir_direction(const engine::Node& block);

// Registers the 18 piston blocks, their stopper tests and recipes. Loads after the signal
// core and the block mover.
void load_ohmlinks_pistons(Game& game);

// The (entry, alias) pairs of the pistons' help: every other block of a kind opens the
// entry of the horizontal retracted piston of that kind.
std::vector<std::pair<std::string, std::string>> piston_help_aliases();

}  // namespace survival
