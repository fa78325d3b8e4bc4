// The tree shapes that saplings grow into: eight placed from the package's schematic files
// and three built by procedure for the "v6" generator. Each takes the trunk base (for the
// 2x2 shapes the trunk cell with the lower X and the higher Z) and reports whether it
// wrote any block.
#pragma once

#include "engine/core/geometry.h"

namespace survival {

class Game;

bool generate_oak_tree(Game& game, engine::v3i pos);
bool generate_v6_oak_tree(Game& game, engine::v3i pos);
bool generate_birch_tree(Game& game, engine::v3i pos);
bool generate_spruce_tree(Game& game, engine::v3i pos);
bool generate_v6_spruce_tree(Game& game, engine::v3i pos);
bool generate_huge_spruce_tree(Game& game, engine::v3i pos);
bool generate_acacia_tree(Game& game, engine::v3i pos);
bool generate_dark_oak_tree(Game& game, engine::v3i pos);
bool generate_jungle_tree(Game& game, engine::v3i pos);
bool generate_v6_jungle_tree(Game& game, engine::v3i pos);
bool generate_huge_jungle_tree(Game& game, engine::v3i pos);

}  // namespace survival
