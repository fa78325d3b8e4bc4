// The totem's place in the creative inventory: the creature pack's totem is a combat item
// and nothing else.
#pragma once

#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"

namespace survival {

class Game;

inline constexpr const char* kTotem = zuva_da::kTotem;

// Replaces every group of the totem (when the creature pack registered it) by `combat_item` 1.
void load_vkr_totems(Game& game);

}  // namespace survival
