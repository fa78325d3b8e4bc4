// The creature framework's fields that other packages read on entities and entity kinds:
// the creature mark and the creature's type.
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival {

namespace vkr_mobs {
// true on every creature kind registered by the framework.
inline constexpr engine::CustomField<bool> kIsMob{"_cmi_is_mob"};
// The creature kind's `type` ("monster", "animal", "npc"), on the kind for other packages.
inline constexpr engine::CustomField<std::string> kType{"type"};
}  // namespace vkr_mobs

}  // namespace survival
