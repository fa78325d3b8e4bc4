// The repeater: a flat one-way component that delays a signal by 0.1 to 0.4 s and is
// locked while a powered repeater points into one of its sides.
#pragma once

#include "survival/ITEMS/REDSTONE/ohmlinks_delayer/ohmlinks_delayer_fields.h"

namespace survival {

class Game;

// Registers the ten repeater blocks, the recipe and the help aliases.
void load_ohmlinks_delayer(Game& game);

}  // namespace survival
