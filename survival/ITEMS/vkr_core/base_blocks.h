// The base-block file: its register function, the help aliases of its block variants and
// the building-block help text that the block files share.
#pragma once

#include <span>
#include <string>

namespace survival {

class Game;

// The base blocks: stone and its varieties, cobblestone, the ores, the storage blocks,
// obsidian and bedrock, the soils and the cold blocks; then the help aliases of the block
// variants.
void load_nodes_base(Game& game);

// A help alias of category `nodes`: the alias item opens the entry of `entry`.
struct HelpAlias {
  const char* entry;
  const char* alias;
};
// The aliases that the base-block file gives the help once all its blocks are registered.
std::span<const HelpAlias> base_help_aliases();

}  // namespace survival
