// The anvil package's fields that item packages set before the anvils are part of the
// game: the repair material and the description made again when a custom name is cleared.
#pragma once

#include <functional>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/item_stack.h"

namespace survival::vkr_anvils {

// What repairs a tool or armor piece: an item name, or "group:" and a group.
inline constexpr engine::CustomField<std::string> kRepairMaterial{"_repair_material"};

// Called by the anvil when a player clears an item's custom name: stores the item's own
// generated "description" in the stack (empty for the registered one) and returns it.
using GenerateDescription = std::function<std::string(engine::ItemStack& stack)>;
inline constexpr engine::CustomObject<GenerateDescription> kGenerateDescription{
    "_vkr_generate_description"};

}  // namespace survival::vkr_anvils
