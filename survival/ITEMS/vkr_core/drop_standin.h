// STAND-IN until the dropped-item package `vkr_item_entity` exists: the game's drop
// handling of dug blocks (which tool gets a block's useful drop, the shears' own drops,
// one scattered dropped item per item), installed only when that package is absent.
#pragma once

#include <string>

#include "engine/core/defs.h"

namespace engine {
class Registry;
}

namespace survival {

class Game;

// True when a tool of this profile gets the block's useful drop: blocks with `handy` 1 or
// `dig_immediate` 2 or 3 drop to anything; otherwise the profile must hold the dig ability
// of one of the block's special digging groups, or a tool-kind ability of a material rated
// at least the block's value of that kind. No profile gets only the first kind of block.
bool check_can_drop(const engine::Registry& registry, const std::string& block,
                    const engine::ToolProfile* profile);

// Replaces the platform's drop handling with the rule above unless the dropped-item
// package is in the game. The digger's tool is the wielded one, or the one that the dig's
// wear has just broken (so the last use of a tool still yields the block).
void install_drop_standin(Game& game);

}  // namespace survival
