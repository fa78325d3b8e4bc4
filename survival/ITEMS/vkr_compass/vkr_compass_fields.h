// The compass package's names that other packages use before the package is part of the
// game: its canonical item, which the recipe book shows for the group `compass`.
#pragma once

namespace survival::vkr_compass {

// The canonical compass among the frame items of the group `compass`.
inline constexpr const char* kStereotype = "vkr_compass:18";

}  // namespace survival::vkr_compass
