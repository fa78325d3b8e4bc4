// The achievement list: the game's achievements registered with the platform's
// achievements facility, and the inventory button that shows a player their list.
#pragma once

#include "survival/PLAYER/vkr_achievements/vkr_achievements_fields.h"

namespace survival {

class Game;

// Registers the achievements in their order (the crafting ones with their craft triggers)
// and answers the `__vkr_achievements` field of any submitted form.
void load_vkr_achievements(Game& game);

}  // namespace survival
