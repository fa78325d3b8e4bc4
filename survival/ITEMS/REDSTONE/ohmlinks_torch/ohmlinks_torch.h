// The redstone torch, the inverter of the signal circuits that burns out when switched too
// fast, and the block of redstone, a permanent power source.
#pragma once

#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch_fields.h"

namespace survival {

class Game;

// Registers the three torch variants through the torch registration, the block of
// redstone and their recipes. Loads after the torches package.
void load_ohmlinks_torch(Game& game);

}  // namespace survival
