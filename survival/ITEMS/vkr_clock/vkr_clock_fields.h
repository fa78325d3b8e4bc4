// The clock package's names that other packages use before the package is part of the
// game: its canonical item, which the recipe book shows for the group `clock`.
#pragma once

namespace survival::vkr_clock {

// The canonical clock among the face items of the group `clock`.
inline constexpr const char* kStereotype = "vkr_clock:clock";

}  // namespace survival::vkr_clock
