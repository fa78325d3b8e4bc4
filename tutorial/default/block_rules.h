// The lava-cooling rules of the base package.
#pragma once

namespace tutorial {

class Game;

// Two timed rules of 1 s next to water: flowing lava turns into stone (registered first),
// a lava source into obsidian.
void register_lava_rules(Game& game);

}  // namespace tutorial
