// The core package's ground-cover functions: the grass chooser (green or dry grass by the
// biome), the snow-cover operations that ground blocks and snow blocks use as handlers, and
// the world rules of ground cover (spread, darkness, grass paths under solid blocks,
// melting near strong block light).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

// The grass kind of the biome at pos: `vkr_core:dirt_with_dry_grass` where a registered
// biome of type "hot" stands, else `vkr_core:dirt_with_grass`.
engine::Node get_grass_block_type(Game& game, engine::v3i pos);

// Registers the snow-covered form `snowed` of the registered ground block `clear`: a copy
// without description and help entry of its own, hidden from the creative inventory, that
// no longer spreads and names `clear` as its snowless form. Tiles and sounds default to the
// snowy ground look and the soft snow steps. A missing clear form stops the start.
void register_snowed_node(Game& game, const std::string& snowed, const std::string& clear,
                          std::optional<std::vector<std::string>> tiles = std::nullopt,
                          std::optional<engine::Sounds> sounds = std::nullopt);
// Swaps the block at pos to the clear form its definition names, if any.
void clear_snow_dirt(Game& game, engine::v3i pos, const engine::Node& node);
// Construct handler of ground that snow can cover: snowed at once under a snow cover.
void on_snowable_construct(Game& game, engine::v3i pos);
// Construct handler of a snow cover: the ground below turns to its snowed form.
void on_snow_construct(Game& game, engine::v3i pos);
// After-destruct handler of a snow cover: the ground below turns clear again unless snow
// took the cover's place.
void after_snow_destruct(Game& game, engine::v3i pos);

// The labels of the ground-cover rules.
inline constexpr const char* kSpreadRule = "Grass Block and Mycelium spread";
inline constexpr const char* kDarknessRule = "Grass Block / Mycelium in darkness";
inline constexpr const char* kGrassPathRule = "Turn Grass Path below solid block into Dirt";
inline constexpr const char* kMeltingRule = "Top snow and ice melting";

// The function file's ground-cover part: the four timed rules, the place hook that turns
// grass paths and farmland under a placed solid block into dirt, and the spread generator.
void load_ground_cover_rules(Game& game);

}  // namespace survival
