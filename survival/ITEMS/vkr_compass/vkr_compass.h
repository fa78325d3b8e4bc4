// The compass package's interface; for now only the name of its canonical item, which the
// recipe book shows for the group `compass` (the package's code joins this header later).
#pragma once

namespace survival::vkr_compass {

// The canonical compass among the frame items of the group `compass`.
inline constexpr const char* kStereotype = "vkr_compass:18";

}  // namespace survival::vkr_compass
