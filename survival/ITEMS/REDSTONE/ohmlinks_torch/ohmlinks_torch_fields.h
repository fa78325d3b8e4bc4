// The item names of the redstone torch and the block of redstone, which recipes and
// tests of other packages name.
#pragma once

namespace survival::ohmlinks_torch {

inline constexpr const char* kTorchOn = "ohmlinks_torch:ohmlink_torch_on";
inline constexpr const char* kTorchOnWall = "ohmlinks_torch:ohmlink_torch_on_wall";
inline constexpr const char* kTorchOff = "ohmlinks_torch:ohmlink_torch_off";
inline constexpr const char* kTorchOffWall = "ohmlinks_torch:ohmlink_torch_off_wall";
inline constexpr const char* kTorchOverheated = "ohmlinks_torch:ohmlink_torch_overheated";
inline constexpr const char* kTorchOverheatedWall = "ohmlinks_torch:ohmlink_torch_overheated_wall";
inline constexpr const char* kRedstoneBlock = "ohmlinks_torch:redstoneblock";
// Seconds an overheated torch stays dark.
inline constexpr double kTorchCooloff = 120;

}  // namespace survival::ohmlinks_torch
