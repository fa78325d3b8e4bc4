// What the package registers only when creative mode is on at load.
#pragma once

namespace tutorial {

class Game;

// The creative hand in place of the base bare hand, the place hook that keeps the stack
// and the drop handling that puts a dug block's drops into the digger's main list.
void register_creative_mode(Game& game);

}  // namespace tutorial
