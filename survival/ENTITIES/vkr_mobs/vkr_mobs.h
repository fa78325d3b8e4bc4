// The creature framework's interface; for now only the field it gives every creature kind
// (the package's code joins this header later).
#pragma once

#include "engine/core/custom_field.h"

namespace survival::vkr_mobs {

// true on every creature kind registered by the framework.
inline constexpr engine::CustomField<bool> kIsMob{"_cmi_is_mob"};

}  // namespace survival::vkr_mobs
