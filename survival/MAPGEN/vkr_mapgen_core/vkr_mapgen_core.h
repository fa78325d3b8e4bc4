// The map-generation core package: generator aliases, overworld ore layers, the
// generator switches and the core pass of every new chunk, registered while the packages
// load.
#pragma once

#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"

namespace survival {

class Game;

MapgenMode read_mapgen_mode(const Game& game);

// Maps every generator role to one of the game's blocks.
void register_generator_aliases(Game& game);
// Registers the overworld ore rules for the mode.
void register_overworld_ores(Game& game, const MapgenMode& mode);
// Writes the generator switches for the mode.
void write_generator_switches(Game& game, const MapgenMode& mode);

// Reads the mode, creates `game.vkr_mapgen_core` with the block ids, registers the
// aliases and ore rules, fills the decoration slots, registers the "v6" decoration rules
// for that generator, writes the switches and registers the core pass.
void load_vkr_mapgen_core(Game& game);

}  // namespace survival
