#include "survival/ITEMS/vkr_core/vkr_core.h"

#include <memory>

#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/core_files.h"
#include "survival/ITEMS/vkr_core/crafting.h"
#include "survival/ITEMS/vkr_core/glass.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/liquids.h"
#include "survival/ITEMS/vkr_core/plants.h"
#include "survival/ITEMS/vkr_core/tree_rules.h"
#include "survival/ITEMS/vkr_core/trees.h"
#include "survival/game.h"

namespace survival {

namespace {

struct CoreFile {
  const char* name;
  void (*load)(Game&);
};

// The package's files in their fixed order: functions, nodes_base, nodes_liquid,
// nodes_cactuscane, nodes_trees, nodes_glass, nodes_climb, nodes_misc, craftitems,
// crafting. The base-block file calls the function file's helpers while it registers, and
// the craft items come after every block file and before the recipes. Files that are not
// written yet take their place in this order as they come.
constexpr CoreFile kFiles[] = {
    {"functions: ground cover", load_ground_cover_rules},
    {"functions: trees, leaves and vines", load_tree_rules},
    {"functions: liquids and plant columns", load_liquid_rules},
    {"nodes_base", load_nodes_base},
    {"nodes_liquid", load_nodes_liquid},
    {"nodes_cactuscane", load_nodes_cactuscane},
    {"nodes_trees", load_nodes_trees},
    {"nodes_glass", load_nodes_glass},
    {"nodes_climb", load_nodes_climb},
    {"nodes_misc", load_nodes_misc},
    {"craftitems", load_craftitems},
    {"crafting", load_crafting},
};

}  // namespace

void load_vkr_core(Game& game) {
  game.vkr_core = std::make_unique<VkrCore>();
  for (const CoreFile& file : kFiles) file.load(game);
}

}  // namespace survival
