#include "survival/ITEMS/vkr_core/vkr_core.h"

#include <memory>

#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "survival/ITEMS/vkr_core/cactus_cane.h"
#include "survival/ITEMS/vkr_core/climbing.h"
#include "survival/ITEMS/vkr_core/crafting.h"
#include "survival/ITEMS/vkr_core/craftitems.h"
#include "survival/ITEMS/vkr_core/decorative_blocks.h"
#include "survival/ITEMS/vkr_core/glass.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/liquids.h"
#include "survival/ITEMS/vkr_core/technical_blocks.h"
#include "survival/ITEMS/vkr_core/tree_rules.h"
#include "survival/ITEMS/vkr_core/trees.h"
#include "survival/game.h"

namespace survival {

namespace {

struct CoreFile {
  const char* name;
  void (*load)(Game&);
};

// The package's files in their fixed order: the functions (ground cover, trees, liquids),
// then the base blocks, liquids, cactus and sugar cane, trees, glass, climbing blocks,
// decorative and technical blocks, the craft items and the recipes. The base-block file
// calls the function files' helpers while it registers, and the craft items come after
// every block file and before the recipes. Files that are not written yet take their place
// in this order as they come.
constexpr CoreFile kFiles[] = {
    {"functions: ground cover", load_ground_cover_rules},
    {"functions: trees, leaves and vines", load_tree_rules},
    {"functions: liquids and plant columns", load_liquid_rules},
    {"base_blocks", load_nodes_base},
    {"liquids", load_nodes_liquid},
    {"cactus_cane", load_nodes_cactuscane},
    {"trees", load_nodes_trees},
    {"glass", load_nodes_glass},
    {"climbing", load_nodes_climb},
    {"decorative_blocks", load_decorative_blocks},
    {"technical_blocks", load_technical_blocks},
    {"craftitems", load_craftitems},
    {"crafting", load_crafting},
};

}  // namespace

void load_vkr_core(Game& game) {
  game.vkr_core = std::make_unique<VkrCore>();
  for (const CoreFile& file : kFiles) file.load(game);
}

}  // namespace survival
