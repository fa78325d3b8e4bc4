// Shared pieces of the armor stand's files: its lists and the registration of its display
// entity.
#pragma once

namespace survival {

class Game;

// The stand's one-slot lists, named after the slot groups, top piece first.
inline constexpr const char* kStandLists[] = {"armor_head", "armor_torso", "armor_legs",
                                              "armor_feet"};

void register_stand_entity(Game& game);

}  // namespace survival
