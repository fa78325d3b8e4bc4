// The base-block file: its block families in order, then the help aliases of the block
// variants that have no help entry of their own.
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_core/ice_snow.h"
#include "survival/ITEMS/vkr_core/soils.h"
#include "survival/ITEMS/vkr_core/stone.h"
#include "survival/game.h"

namespace survival {

namespace {

// Category `nodes` on both sides.
constexpr HelpAlias kHelpAliases[] = {
    {"vkr_core:stone_with_redstone", "vkr_core:stone_with_redstone_lit"},
    {"vkr_core:dirt_with_grass", "vkr_core:dirt_with_dry_grass"},
    {"vkr_core:dirt_with_grass", "vkr_core:dirt_with_dry_grass_snow"},
    {"vkr_core:water_source", "vkr_core:water_flowing"},
    {"vkr_core:lava_source", "vkr_core:lava_flowing"},
};

void add_help_aliases(Game& game) {
  if (!game.doc) return;  // no help in the game, nothing to point at
  for (std::span<const HelpAlias> table : {base_help_aliases(), ice_snow_help_aliases()})
    for (const HelpAlias& row : table)
      game.doc->add_entry_alias("nodes", row.entry, "nodes", row.alias);
}

}  // namespace

std::span<const HelpAlias> base_help_aliases() { return kHelpAliases; }

void load_nodes_base(Game& game) {
  register_stone_blocks(game);
  register_soil_blocks(game);
  register_ice_snow_blocks(game);
  add_help_aliases(game);
}

}  // namespace survival
