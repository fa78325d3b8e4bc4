// The creature pack's interface; for now only the field of its blaze fireball (the package's
// code joins this header later).
#pragma once

#include "engine/core/custom_field.h"

namespace survival::zuva_da {

// The blaze fireball's field: true when a dispenser fired it as a fire charge.
inline constexpr engine::CustomField<bool> kShotFromDispenser{"_shot_from_dispenser"};

}  // namespace survival::zuva_da
