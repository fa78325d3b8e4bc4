// The stairs package's typed block field and the item-name prefix of every stair and slab.
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival::vkr_stairs {

// Every stair and slab has this prefix, whichever package registers it.
inline constexpr const char* kPrefix = "vkr_stairs:";

// On a half slab: the item name of its other half (the upper slab of a lower slab and the
// lower slab of an upper one); the slab placement reads it to recognise a slab of its kind.
inline constexpr engine::CustomField<std::string> kOtherSlabHalf{"_vkr_other_slab_half"};

}  // namespace survival::vkr_stairs
