// The furnace package's own parts, shared by its files.
#pragma once

#include <string>

#include "engine/core/geometry.h"

namespace survival {

class Game;

// The form look that every container screen puts first.
std::string furnace_header(Game& game);
// The timer handler: true while the furnace burns (the timer runs again after 1 s).
bool furnace_step(Game& game, engine::v3i pos, double elapsed);

}  // namespace survival
