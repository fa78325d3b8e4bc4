// Fills the core pass's decoration slots with the passes of the decoration fixes.
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"

#include "survival/game.h"

namespace survival {

void install_decoration_fixes(Game& game) {
  VkrMapgenCore& core = *game.vkr_mapgen_core;
  core.generate_clay = make_clay_pass(game);
  core.generate_tree_decorations = make_tree_decoration_pass(game);
  core.overworld_fixes = make_overworld_fix_pass(game);
  core.generate_cocoa = make_cocoa_pass(game);
  core.generate_underground_mushrooms = make_underground_mushroom_pass(game);
  core.generate_nether_decorations = make_nether_decoration_pass(game);
}

}  // namespace survival
