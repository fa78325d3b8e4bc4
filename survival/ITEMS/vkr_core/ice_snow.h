// The cold blocks of the base-block file: ice, packed ice, the four stages of frosted ice,
// top snow in eight height levels and the snow block, with their handlers.
#pragma once

#include <span>
#include <string>

#include "survival/ITEMS/vkr_core/base_blocks.h"

namespace engine {
struct NodeDef;
}

namespace survival {

class Game;

// Registers ice, packed ice and frosted ice, then top snow and the snow block.
void register_ice_snow_blocks(Game& game);

// Frosted ice checks whether to age this often, in seconds.
constexpr double kFrostedIceCheck = 1.5;
// The highest top snow level (a full block of snow).
constexpr int kTopSnowLevels = 8;

// "vkr_core:frosted_ice_<stage>" for the stages 0 to 3.
std::string frosted_ice_name(int stage);
// "vkr_core:snow" for level 1, "vkr_core:snow_<level>" for the levels 2 to 8.
std::string top_snow_name(int level);

// The frosted ice handlers: the construct handler starts the check timer, the timer
// handler runs the aging check.
void make_frosted_ice(Game& game, engine::NodeDef& def);
// The top snow handlers: its own placement (stacking onto top snow, only onto solid ground
// otherwise), the snow-cover construct and after-destruct handlers and the flood handler.
void make_top_snow(Game& game, engine::NodeDef& def, int level);
// The handlers of every snow cover: setting one snows the ground block below it, removing
// one (unless snow replaces it) clears that block again.
void make_snow_cover(Game& game, engine::NodeDef& def);

// The cold block variants without a help entry of their own (frosted ice stages 1 to 3, top
// snow levels 2 to 8), each standing for the entry of its first stage or level.
std::span<const HelpAlias> ice_snow_help_aliases();

}  // namespace survival
