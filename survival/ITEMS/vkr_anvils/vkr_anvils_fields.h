// The anvil package's fields that tool and armor packages set before the anvils are part of
// the game: the repair material.
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival::vkr_anvils {

// What repairs a tool or armor piece: an item name, or "group:" and a group.
inline constexpr engine::CustomField<std::string> kRepairMaterial{"_repair_material"};

}  // namespace survival::vkr_anvils
