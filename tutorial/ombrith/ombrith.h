// The decorative stone, straw, lamp, glass, bars and grilles of `ombrith`.
#pragma once

namespace tutorial {

class Game;

// Registers the blocks, then prints that the package has loaded.
void load_ombrith(Game& game);

}  // namespace tutorial
