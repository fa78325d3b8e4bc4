// The demonstration blocks, the loudspeaker and the test liquids.
#pragma once

namespace tutorial {

class Game;

// The sticky and bouncy blocks, the conglomerate, the frame, the spikes and the loudspeaker
// with its hover-text rule.
void register_demonstration_blocks(Game& game);
// The flowing and source forms of the test liquids of viscosity 0 to 7.
void register_test_liquids(Game& game);

}  // namespace tutorial
