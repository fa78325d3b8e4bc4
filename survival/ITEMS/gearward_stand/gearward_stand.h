// The armor stand: a decorative block whose four one-slot lists hold wearable pieces,
// drawn by a display entity standing in the block.
#pragma once

#include "engine/core/geometry.h"

namespace survival {

class Game;

inline constexpr const char* kArmorStand = "gearward_stand:armor_stand";
inline constexpr const char* kArmorStandEntity = "gearward_stand:armor_entity";
inline constexpr const char* kArmorStandRule = "gearward_stand:respawn_entities";

// Keeps one display entity at the stand (duplicates removed; none where no stand stands)
// and gives it the worn layers of the pieces and the stand's facing.
void refresh_armor_stand(Game& game, engine::v3i pos);

// Registers the stand, its display entity kind, its recipe and its load-time rule.
void load_gearward_stand(Game& game);

}  // namespace survival
