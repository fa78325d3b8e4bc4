/*
 * Loads the Nether package: registers the blocks, the wart and the lava, then adds help aliases
 * that lead the later wart stages to the first stage's entry and both nether lava blocks to the
 * entry of kLavaSource.
 */
#include "survival/ITEMS/vkr_nether/vkr_nether.h"

#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_nether/blocks.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr std::pair<const char*, const char*> kHelpAliases[] = {
    {vkr_nether::kNetherWartStages[0], vkr_nether::kNetherWartStages[1]},
    {vkr_nether::kNetherWartStages[0], vkr_nether::kNetherWartStages[2]},
    {kLavaSource, vkr_nether::kNetherLavaSource},
    {kLavaSource, vkr_nether::kNetherLavaFlowing},
};

void add_help_aliases(Game& game) {
  if (!game.doc) return;  // no help in the game, nothing to point at
  for (const auto& [entry, alias] : kHelpAliases)
    game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const std::pair<const char*, const char*>> vkr_nether::help_aliases() {
  return kHelpAliases;
}

void load_vkr_nether(Game& game) {
  register_nether_blocks(game);
  register_nether_wart(game);
  register_nether_lava(game);
  add_help_aliases(game);
}

}  // namespace survival
