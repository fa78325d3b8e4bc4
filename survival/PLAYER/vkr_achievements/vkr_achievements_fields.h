// The achievement list's names that other screens carry: the form field of its button.
#pragma once

namespace survival::vkr_achievements {

// The inventory button that shows the submitting player their achievements.
inline constexpr const char* kButton = "__vkr_achievements";

}  // namespace survival::vkr_achievements
