// The recipe book's names that other screens carry: the form field of its button.
#pragma once

namespace survival::vkr_craftguide {

// The form field of the recipe-book button, answered on whichever form it is submitted.
inline constexpr const char* kInventoryButton = "__vkr_craftguide";

}  // namespace survival::vkr_craftguide
