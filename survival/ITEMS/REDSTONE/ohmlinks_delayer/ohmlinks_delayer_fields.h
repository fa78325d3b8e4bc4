// The repeater's block names and the definition fields that tie its ten blocks together.
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival::ohmlinks_delayer {

inline constexpr const char* kOffLocked = "ohmlinks_delayer:delayer_off_locked";
inline constexpr const char* kOnLocked = "ohmlinks_delayer:delayer_on_locked";
// The unlocked block of a delay step (1 to 4) in one power state.
inline std::string delayer_name(bool on, int step) {
  return std::string("ohmlinks_delayer:delayer_") + (on ? "on_" : "off_") + std::to_string(step);
}
// The block every repeater drops, and the one the recipe makes.
inline constexpr const char* kDelayerItem = "ohmlinks_delayer:delayer_off_1";

// Seconds from an input change to the output change.
inline constexpr engine::CustomField<double> kDelayerTime{"delayer_time"};
// The partner of the other power state at the same step, and the locked block of the
// same power state.
inline constexpr engine::CustomField<std::string> kDelayerOnstate{"delayer_onstate"};
inline constexpr engine::CustomField<std::string> kDelayerOffstate{"delayer_offstate"};
inline constexpr engine::CustomField<std::string> kDelayerLockstate{"delayer_lockstate"};
// Block metadata of a locked repeater: the step it had when another repeater locked it.
inline constexpr const char* kDelayKey = "delay";

}  // namespace survival::ohmlinks_delayer
