// The recipe book's interface; for now only the inventory button it answers (the package's
// code joins this header later).
#pragma once

namespace survival::vkr_craftguide {

// The form field of the recipe-book button, answered on whichever form it is submitted.
inline constexpr const char* kInventoryButton = "__vkr_craftguide";

}  // namespace survival::vkr_craftguide
