// The names other packages use of the beds: the colour rows' item names, the player
// metadata keys and the bed screen's form name.
#pragma once

#include <string>

namespace survival::vkr_beds {

// A bed registered under a name is the foot block name + "_bottom" and the head block
// name + "_top"; the coloured beds are named kBedPrefix + colour id.
inline constexpr const char* kBedPrefix = "vkr_beds:bed_";
inline constexpr const char* kFootSuffix = "_bottom";
inline constexpr const char* kHeadSuffix = "_top";
inline constexpr const char* kRedFoot = "vkr_beds:bed_red_bottom";
inline constexpr const char* kRedHead = "vkr_beds:bed_red_top";
inline constexpr const char* kWhiteFoot = "vkr_beds:bed_white_bottom";

// Player metadata: "true" while the player lies in a bed.
inline constexpr const char* kSleepingKey = "vkr_beds:sleeping";
// The bed screen.
inline constexpr const char* kFormName = "vkr_beds_form";
// The movement factors of a lying player.
inline constexpr const char* kFactorId = "vkr_beds:sleeping";

inline std::string foot_name(const std::string& bed) { return bed + kFootSuffix; }
inline std::string head_name(const std::string& bed) { return bed + kHeadSuffix; }

}  // namespace survival::vkr_beds
