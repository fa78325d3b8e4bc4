// The anvil package's fields that tool, armor and banner packages set: the repair material
// and the description rebuilt when a custom name is cleared.
#pragma once

#include <functional>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/item_stack.h"

namespace survival::vkr_anvils {

// What repairs a tool or armor piece: an item name, or "group:" and a group.
inline constexpr engine::CustomField<std::string> kRepairMaterial{"_repair_material"};

// Rebuilds the stack's metadata "description" when the anvil clears its custom name (a
// banner describes its layers); items without it get an empty description.
using GenerateDescription = std::function<void(engine::ItemStack& stack)>;
inline constexpr engine::CustomObject<GenerateDescription> kGenerateDescription{
    "_vkr_generate_description"};

}  // namespace survival::vkr_anvils
