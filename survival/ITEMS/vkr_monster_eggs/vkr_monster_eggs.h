// Infested blocks: six blocks that look like stone blocks and release a silverfish when a
// player digs them outside creative mode.
#pragma once

namespace survival {

class Game;

// Registers `vkr_monster_eggs:monster_egg_stone` and the infested cobblestone and stone
// bricks. Loads before map generation, which places infested stone.
void load_vkr_monster_eggs(Game& game);

}  // namespace survival
