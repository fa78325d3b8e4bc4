// The achievement list: the game's achievements registered with the platform's
// achievements facility, and the inventory button that shows a player their list.
#pragma once

namespace survival {

class Game;

namespace vkr_achievements {
// The inventory button that shows the submitting player their achievements.
inline constexpr const char* kButton = "__vkr_achievements";
}  // namespace vkr_achievements

// Registers the achievements in their order (the crafting ones with their craft triggers)
// and answers the `__vkr_achievements` field of any submitted form.
void load_vkr_achievements(Game& game);

}  // namespace survival
