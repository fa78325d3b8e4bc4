// The anvil package's interface; for now only the tool field it reads (the package's code
// joins this header later).
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival::vkr_anvils {

// What repairs a tool or armor piece: an item name, or "group:" and a group.
inline constexpr engine::CustomField<std::string> kRepairMaterial{"_repair_material"};

}  // namespace survival::vkr_anvils
