// The fields by which other packages recognise creature kinds on their entity kinds.
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival::vkr_mobs {

// true on every creature kind registered by the framework.
inline constexpr engine::CustomField<bool> kIsMob{"_cmi_is_mob"};
// The creature kind's `type` ("monster", "animal", "npc"), on the kind for other packages.
inline constexpr engine::CustomField<std::string> kType{"type"};

}  // namespace survival::vkr_mobs
