// The names of the thrown items, which other packages' recipes and drops name.
#pragma once

namespace survival::vkr_throwing {

inline constexpr const char* kSnowball = "vkr_throwing:snowball";
inline constexpr const char* kEgg = "vkr_throwing:egg";
inline constexpr const char* kEnderPearl = "vkr_throwing:ender_pearl";

}  // namespace survival::vkr_throwing
