// The roofs of the cottages.
#pragma once

namespace tutorial {

class Game;

// The black and the red roof, through cottages.register_roof.
void register_roofs(Game& game);

}  // namespace tutorial
