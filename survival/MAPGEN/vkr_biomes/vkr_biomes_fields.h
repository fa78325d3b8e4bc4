// The biome field of the biome package that other packages read: a biome's climate family.
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival {

// The biome field of its climate family ("hot", "medium", "snowy", ...).
namespace vkr_biomes {
inline constexpr engine::CustomField<std::string> kBiomeType{"_vkr_biome_type"};
}  // namespace vkr_biomes

}  // namespace survival
