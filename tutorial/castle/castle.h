// The castle's decorative blocks `castle`: a light block and a mounted shield.
#pragma once

namespace tutorial {

class Game;

// Registers the light block, then the shield.
void load_castle(Game& game);

}  // namespace tutorial
