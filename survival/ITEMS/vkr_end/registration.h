// The package's files: each registers one family of its blocks and items.
#pragma once

namespace survival {

class Game;

// The live and dead flower, the stem, the fruits, the cooking recipe and the growth rule.
void register_chorus_plant(Game& game);
// End stone, the bricks, the purpur blocks, the end rod, the dragon egg and their recipes.
void register_end_blocks(Game& game);
// The eye of ender item, its recipe and the flying eye's entity kind.
void register_ender_eye(Game& game);

}  // namespace survival
