// The privilege names of the survival game's own privileges, which blocks and items check.
#pragma once

namespace survival {

// Placing barriers, command blocks and creature spawners asks for it.
inline constexpr const char* kMaphack = "maphack";

}  // namespace survival
