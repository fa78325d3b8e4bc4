// The ground materials of the base-block file: the dirt family with the snow-covered forms
// of four of its blocks, gravel, sand and red sand with their sandstones, and clay.
#pragma once

namespace survival {

class Game;

// Registers the ground blocks in order, each snow-covered form right after its clear block.
void register_soil_blocks(Game& game);

}  // namespace survival
