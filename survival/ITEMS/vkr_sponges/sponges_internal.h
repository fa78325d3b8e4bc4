// The sponges' absorption, shared by the package's files.
#pragma once

#include <string>

#include "engine/core/defs.h"

namespace survival {

class Game;

namespace vkr_sponges {

// The place handler of the dry sponge.
engine::OnPlace sponge_place_handler(Game& game);
// Registers the timed rule that drains the water around dry sponges that water touches.
void register_absorb_rule(Game& game);

}  // namespace vkr_sponges
}  // namespace survival
