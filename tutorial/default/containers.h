// The chest and the furnace of the base package.
#pragma once

namespace tutorial {

class Game;

// The chest, its notices and guards, and its 5 s rule that writes its texts again.
void register_chest(Game& game);
// The idle and the burning furnace with their forms and the 1 s furnace rule.
void register_furnaces(Game& game);

}  // namespace tutorial
