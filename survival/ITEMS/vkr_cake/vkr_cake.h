// The cake package: the whole cake and its six rests, eaten a slice at a time by
// right-clicking, and its recipe; the package loader.
#pragma once

namespace survival {

class Game;

// Registers the seven cake blocks and the recipe.
void load_vkr_cake(Game& game);

}  // namespace survival
