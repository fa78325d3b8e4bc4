// The bow package's interface; for now only the field of its arrows (the package's code
// joins this header later).
#pragma once

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival::vkr_bows {

// The arrow's field: the object id of whoever shot it; absent when a dispenser did.
inline constexpr engine::CustomField<engine::Value> kShooter{"_shooter"};

}  // namespace survival::vkr_bows
