// Item frames: a frame on a wall that shows the one item it holds through a display
// entity, re-created at every load; frames of the older frame package are converted once.
#pragma once

namespace survival {

class Game;

namespace vkr_itemframes {

inline constexpr const char* kItemFrame = "vkr_itemframes:item_frame";
inline constexpr const char* kDisplayEntity = "vkr_itemframes:item";
inline constexpr const char* kLegacyFrame = "itemframes:frame";

}  // namespace vkr_itemframes

// Registers the item frame, its display entity, its load rules and its recipe.
void load_vkr_itemframes(Game& game);

}  // namespace survival
