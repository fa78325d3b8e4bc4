// The extra fences: the red nether brick fence and gate and the nether brick gate, made
// with the fence functions, and the older names of the supplemental package.
#pragma once

namespace survival {

class Game;

// Loads after the fences package and the Nether blocks, whose hardness and blast
// resistance it takes; their absence stops the start.
void load_vkrx_fences(Game& game);

}  // namespace survival
