// Face-attached blocks: blocks of group `attached_node_facedir` hang on the block their
// facing points to and drop as items once that block is no longer solid.
#pragma once

namespace survival {

class Game;

// Extends the platform's support check (the previous check keeps running first).
void load_vkr_attached(Game& game);

}  // namespace survival
