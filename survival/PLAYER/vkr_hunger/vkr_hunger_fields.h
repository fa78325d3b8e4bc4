// The food fields read when an item is eaten: the saturation it adds, and false to eat
// without crumbs.
#pragma once

#include "engine/core/custom_field.h"

namespace survival::vkr_hunger {

inline constexpr engine::CustomField<double> kSaturation{"_vkr_saturation"};
inline constexpr engine::CustomField<bool> kFoodParticles{"_food_particles"};

}  // namespace survival::vkr_hunger
