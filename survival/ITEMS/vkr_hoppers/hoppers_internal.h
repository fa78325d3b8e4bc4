// The hopper package's own parts, shared by its files.
#pragma once

namespace survival {

class Game;

// The four hopper blocks, the item alias, the recipe and the help aliases.
void register_hopper_blocks(Game& game);
// The swallowing rule and the two exchange rules.
void register_hopper_rules(Game& game);

}  // namespace survival
