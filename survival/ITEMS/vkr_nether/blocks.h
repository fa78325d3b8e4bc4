// The package's files: each registers one family of its blocks and items.
#pragma once

namespace engine {
struct NodeDef;
}

namespace survival {

class Game;

// The twelve full blocks, the three craft items and their recipes.
void register_nether_blocks(Game& game);
// Netherrack and magma: eternal fire on their top, put out when they go.
void make_eternal_fire_base(Game& game, engine::NodeDef& def);
// Magma's walk-over damage.
void make_magma_hurt(Game& game, engine::NodeDef& def);
// The four wart stages, the wart item and the growth rule.
void register_nether_wart(Game& game);
// The nether lava pair, copied from the registered lava.
void register_nether_lava(Game& game);

}  // namespace survival
