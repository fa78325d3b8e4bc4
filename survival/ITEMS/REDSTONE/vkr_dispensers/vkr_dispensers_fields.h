// The dispense hook that items of other packages carry, the flag that lets an item act on
// a solid block, and the dispensers' block names.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"

namespace survival {

// Called with a one-item copy of the dispensed stack, the dispenser's position, the cell in
// front of it, the block there, the unit direction towards it and the name of the player who
// placed the dispenser ("" when unknown). A returned stack takes the place of the dispensed
// item; nothing returned uses the item up. The dispenser has asked the protection check
// for the drop cell with that name before it calls a hook.
using OnDispense = std::function<std::optional<engine::ItemStack>(
    engine::ItemStack stack, engine::v3i dispenser_pos, engine::v3i drop_pos,
    const engine::Node& drop_node, engine::v3f drop_dir, const std::string& placer)>;

namespace vkr_dispensers {
// The item field holding the hook (an object field).
inline constexpr engine::CustomObject<OnDispense> kOnDispense{"_on_dispense"};
// True: the item is handled (by its hook, or dropped) also in front of a block that blocks
// movement.
inline constexpr engine::CustomField<bool> kDispenseIntoWalkable{"_dispense_into_walkable"};

inline constexpr const char* kDispenser = "vkr_dispensers:dispenser";
inline constexpr const char* kDispenserUp = "vkr_dispensers:dispenser_up";
inline constexpr const char* kDispenserDown = "vkr_dispensers:dispenser_down";
// Block metadata: the name of the player who placed the block ("" or absent when it was set
// by a command or a structure).
inline constexpr const char* kPlacerKey = "placer";
}  // namespace vkr_dispensers

}  // namespace survival
