// Boats: six wooden boats, one entity kind for all of them, placed on water, paddled and
// steered by a seated player, floating, sinking and rising, and dispensed onto water.
#pragma once

#include <string>

namespace survival {

class Game;

namespace vkr_boats {

inline constexpr const char* kBoat = "vkr_boats:boat";  // the entity kind and the oak boat item
// The boat entity's fields.
inline constexpr const char* kDriver = "_driver";  // the seated player's name
inline constexpr const char* kV = "_v";            // signed speed along the heading
inline constexpr const char* kRemoved = "_removed";
inline constexpr const char* kItemstring = "_itemstring";
inline constexpr const char* kAnimation = "_animation";  // 1 forwards, -1 backwards, 0 none

// The entity texture of a boat item's wood ("" for an item that is no boat).
std::string texture_of(const std::string& itemstring);

}  // namespace vkr_boats

// Registers the boat items with their recipes and fuel, and the boat entity kind.
void load_vkr_boats(Game& game);

}  // namespace survival
