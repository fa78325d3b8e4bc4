// The creature pack: its creature kinds with their spawn rules, projectiles and spawn eggs.
// Its interface object `zuva_da` is made by the pack's configuration, which loads first.
#pragma once

#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"

namespace survival {

class Game;

// Registers the pack's creature kinds with their spawn rules, projectiles and spawn eggs,
// after the creature framework and the game configuration (which it creates from the
// pack's defaults when the game has none), and adds its golem checks to the farming
// package's.
void load_zuva_da(Game& game);

}  // namespace survival
