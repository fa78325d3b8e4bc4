// The food fields of the hunger package that food items set: the saturation an item adds
// and whether eating it shows crumbs.
#pragma once

#include "engine/core/custom_field.h"

namespace survival {

// The food fields read when an item is eaten: the saturation it adds, and false to eat
// without crumbs.
namespace vkr_hunger {
inline constexpr engine::CustomField<double> kSaturation{"_vkr_saturation"};
inline constexpr engine::CustomField<bool> kFoodParticles{"_food_particles"};
}  // namespace vkr_hunger

}  // namespace survival
