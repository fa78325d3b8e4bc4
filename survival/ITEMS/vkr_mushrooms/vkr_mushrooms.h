// Mushrooms: the two small mushrooms that spread in the dark and are uprooted in light, the
// mushroom stew, and the huge mushroom blocks (stems and 64 cap blocks per species, one for
// each choice of skin or pores on the six faces) whose touching faces join into pores.
#pragma once

#include <string>

namespace survival {

class Game;

namespace vkr_mushrooms {

inline constexpr const char* kBrown = "vkr_mushrooms:mushroom_brown";
inline constexpr const char* kRed = "vkr_mushrooms:mushroom_red";
inline constexpr const char* kStew = "vkr_mushrooms:mushroom_stew";
inline constexpr const char* kSpreadRule = "Mushroom spread and death";
inline constexpr const char* kLegacyRule = "vkr_mushrooms:replace_legacy_mushroom_caps";

// The name of a cap block: colour "red" or "brown", mask six digits of 0 and 1 in the face
// order top, bottom, +X, -X, +Z, -Z ("1" skin, "0" pores).
inline std::string cap_name(const std::string& colour, const std::string& mask) {
  return "vkr_mushrooms:" + colour + "_mushroom_block_cap_" + mask;
}
// The mask of the number 0 to 63, most significant digit first.
std::string cap_mask(int s);

}  // namespace vkr_mushrooms

// Registers the small mushrooms and the stew, then the huge mushroom blocks, their rules and
// the aliases of older names.
void load_vkr_mushrooms(Game& game);

}  // namespace survival
