// The helpers that the door and trapdoor files share.
#pragma once

#include <string>

#include "engine/core/geometry.h"

namespace engine {
class Server;
}

namespace survival {

class Game;

namespace vkr_doors {

// Plays the sound at the cell (nothing for an empty name).
void play_at(engine::Server& s, const std::string& sound, engine::v3i pos, double gain,
             double distance);

// The game's doors and trapdoors, their recipes and the older names.
void register_content(Game& game);

}  // namespace vkr_doors

}  // namespace survival
