// The metadata keys that both halves of a door hold.
#pragma once

namespace survival::vkr_doors {

inline constexpr const char* kIsOpen = "is_open";  // 1 open, 0 closed
inline constexpr const char* kOwner = "doors_owner";

}  // namespace survival::vkr_doors
