// The cauldron package's names that packages loading before it use: the empty cauldron and
// the full ones of water and of river water.
#pragma once

namespace survival::vkr_cauldrons {

inline constexpr const char* kCauldronEmpty = "vkr_cauldrons:cauldron";
inline constexpr const char* kCauldronFull = "vkr_cauldrons:cauldron_3";
inline constexpr const char* kCauldronFullRiver = "vkr_cauldrons:cauldron_3r";

}  // namespace survival::vkr_cauldrons
