// The decoration fixes of new chunks that the core pass calls (clay under shallow water,
// vines and cocoa pods, the overworld fixes, the mushrooms of dark caves and the Nether's
// fire, mushrooms and nether wart), and the decoration rules of the "v6" generator.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"

namespace engine {
class Server;
}

namespace survival {

class Game;

// Each pass does nothing for a sub-step whose block is not registered (the core pass
// looks such names up as air), so that a game without the package writes no air.
LocalPass make_clay_pass(Game& game);
LocalPass make_tree_decoration_pass(Game& game);  // the vines
LocalPass make_overworld_fix_pass(Game& game);
CocoaPass make_cocoa_pass(Game& game);
LiveMapPass make_underground_mushroom_pass(Game& game);
LiveMapPass make_nether_decoration_pass(Game& game);

// The cells of the box lo..hi whose block is named, in (z, y, x) order (with `under_air`
// only those with air right above), searched in slabs that the area search accepts, so
// that the buffer box of the largest chunks is searched whole.
std::vector<engine::v3i> find_blocks(engine::Server& server, engine::v3i lo, engine::v3i hi,
                                     const std::vector<std::string>& names, bool under_air = false);

// Fills the decoration slots of game.vkr_mapgen_core.
void install_decoration_fixes(Game& game);

// The 28 decoration rules of a "v6" world, in their order.
void register_mgv6_decorations(Game& game);
// One two-high flower rule (`vkr_flowers:<name>` and its `_top`).
void register_large_flower(Game& game, const char* name, int32_t seed, double offset);
// One single flower rule; `height_limit` absent: the top of the overworld.
void register_mgv6_flower(Game& game, const char* name, int32_t seed, double offset = 0,
                          std::optional<int> height_limit = std::nullopt);

}  // namespace survival
