// Signs: a wooden sign placed on the top or the side of a block, with up to four short
// lines of text written once right after placing and shown by a text entity.
#pragma once

#include <cstddef>

namespace survival {

class Game;

namespace vkr_signs {

inline constexpr const char* kWallSign = "vkr_signs:wall_sign";
// The standing signs turned by 0, 22.5, 45 and 67.5 degrees; with the four facings they
// make the 16 directions of a sign on a post.
inline constexpr const char* kStandingSigns[] = {
    "vkr_signs:standing_sign", "vkr_signs:standing_sign22_5", "vkr_signs:standing_sign45",
    "vkr_signs:standing_sign67_5"};
inline constexpr const char* kTextEntity = "vkr_signs:text";
// The form that asks for a sign's text is this prefix followed by "x_y_z".
inline constexpr const char* kFormPrefix = "vkr_signs:set_text_";
// The longest text a submission stores, in bytes (cut at a character boundary).
inline constexpr std::size_t kMaxStoredText = 512;

}  // namespace vkr_signs

// Registers the signs, their text entity, form, load rule and recipes.
void load_vkr_signs(Game& game);

}  // namespace survival
