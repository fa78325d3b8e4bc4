// This game's configuration of the creature pack: it creates the pack's interface object
// `zuva_da` with the game's choices merged over the pack's defaults.
#pragma once

namespace survival {

class Game;

// Creates `game.zuva_da`: this game's override (items, follow, replace and spawn lists,
// enderman tables, the totem's failing blocks, the spawn heights of the world layout), the
// merged tables, the seeded draws of the owner-teleport hook and the pack's head blocks.
// Loads after the world layout and the cactus, before the creature framework and pack.
void load_zuva_da_gameconfig(Game& game);

}  // namespace survival
