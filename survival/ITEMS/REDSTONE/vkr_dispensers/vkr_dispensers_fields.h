// The dispenser's item hook, which item packages set before the dispensers are part of the
// game: what a dispensed item does.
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
// item; nothing returned uses the item up.
using OnDispense = std::function<std::optional<engine::ItemStack>(
    engine::ItemStack stack, engine::v3i dispenser_pos, engine::v3i drop_pos,
    const engine::Node& drop_node, engine::v3f drop_dir, const std::string& placer)>;

namespace vkr_dispensers {
// The item field holding the hook (an object field).
inline constexpr engine::CustomObject<OnDispense> kOnDispense{"_on_dispense"};
}  // namespace vkr_dispensers

}  // namespace survival
