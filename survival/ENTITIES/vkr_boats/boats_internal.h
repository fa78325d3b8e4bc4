// What the boat files share: adding a boat of a wood, and the entity kind's registration.
#pragma once

#include <string>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace survival {

class Game;

namespace boats {

// A boat of the item's wood at pos, turned to yaw; null when none could be added.
engine::ObjectRef spawn_boat(Game& game, engine::v3f pos, const std::string& itemstring,
                             double yaw);
void register_boat_entity(Game& game);

}  // namespace boats

}  // namespace survival
