// The metadata key of a fence gate.
#pragma once

namespace survival::vkr_fences {

// The gate's open state: 1 open, 0 closed.
inline constexpr const char* kState = "state";

}  // namespace survival::vkr_fences
