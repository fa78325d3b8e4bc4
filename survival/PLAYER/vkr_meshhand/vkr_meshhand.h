// The first-person hand `vkr_meshhand`: one hand block per skin, wearing that skin, and
// the skin callback that puts the block of a player's new skin into the `hand` list, which
// the package alone writes.
#pragma once

#include <string>

namespace survival {

class Game;

// The hand block of a skin texture base name.
std::string meshhand_block(const std::string& skin);

// Guards the `hand` list (no player request moves an item into or out of it), then
// registers the hand blocks of every listed skin and the on-set-skin callback. Loads
// after the skin list and the bare hand; no blocks without the skin package.
void load_vkr_meshhand(Game& game);

}  // namespace survival
