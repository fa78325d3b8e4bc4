// The skin package's names that other screens carry: the form field of its button.
#pragma once

namespace survival::vkr_skins {

// The inventory button that opens the skin screen.
inline constexpr const char* kButton = "__vkr_skins";

}  // namespace survival::vkr_skins
