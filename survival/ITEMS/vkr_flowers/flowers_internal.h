// The flower package's own helpers: the light test of placement, the ground tests, the
// seed drop of the grasses, and the register functions of its files.
#pragma once

#include <string>

#include "engine/core/defs.h"

namespace survival {

class Game;

// Light 8 at midnight or 14 at noon at the cell (a missing value fails that half).
bool flower_light_ok(Game& game, engine::v3i pos);
// Dirt or a grass block; for the grass kinds also coarse dirt and (snowed) podzol.
bool flower_ground_ok(Game& game, const std::string& ground, bool grass_kind);
// The grass palette index of a ground block (0 when it has none).
uint8_t grass_palette_index(Game& game, const std::string& ground);
// At most one wheat seed, one time in eight.
engine::Drop seed_drop();
// The fields every plant of the package shares.
void plant_common(engine::NodeDef& def);

void register_small_flowers(Game& game);
void register_grasses(Game& game);
void register_double_plants(Game& game);
void register_waterlily(Game& game);
void register_pop_out(Game& game);

}  // namespace survival
