// The lessons' demonstration blocks and items `supplemental`: sticky, bouncy and spiked
// blocks, the conglomerate to mine, a picture frame, the loudspeaker that switches the
// music, the crafting materials and their recipes, and eight test liquids.
#pragma once

namespace tutorial {

class Game;

void load_supplemental(Game& game);

}  // namespace tutorial
