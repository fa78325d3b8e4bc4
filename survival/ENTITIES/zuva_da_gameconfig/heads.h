// The pack's own head blocks.
#pragma once

namespace survival {

class Game;

// Registers `zuva_da:head_zombie`, `_creeper`, `_skeleton` and `_wither_skeleton`, each
// only when the game configured the item of its head role.
void register_pack_heads(Game& game);

}  // namespace survival
