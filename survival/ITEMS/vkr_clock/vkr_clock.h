// The clock package's interface; for now only the name of its canonical item, which the
// recipe book shows for the group `clock` (the package's code joins this header later).
#pragma once

namespace survival::vkr_clock {

// The canonical clock among the face items of the group `clock`.
inline constexpr const char* kStereotype = "vkr_clock:clock";

}  // namespace survival::vkr_clock
