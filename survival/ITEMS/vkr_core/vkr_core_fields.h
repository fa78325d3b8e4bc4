// The fields and block names of the core package that other packages use: its liquid
// blocks and the soil fields of snow cover.
#pragma once

#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival {

// The package's liquid blocks, each a source and a flowing form.
inline constexpr const char* kWaterSource = "vkr_core:water_source";
inline constexpr const char* kWaterFlowing = "vkr_core:water_flowing";
inline constexpr const char* kLavaSource = "vkr_core:lava_source";
inline constexpr const char* kLavaFlowing = "vkr_core:lava_flowing";

// The soil fields of snow cover: the snowed variant of a block and the plain variant of a
// snowed one (item names), and the grass block's index into the grass colour palette.
namespace vkr_core {
inline constexpr engine::CustomField<std::string> kSnowed{"_vkr_snowed"};
inline constexpr engine::CustomField<std::string> kSnowless{"_vkr_snowless"};
inline constexpr engine::CustomField<engine::Value> kGrassPaletteIndex{"_vkr_grass_palette_index"};
}  // namespace vkr_core

}  // namespace survival
