// Glass and the 16 stained glass colours, with their recipes and help.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace survival {

class Game;

// Registers "vkr_core:glass_<colour_id>" (the colour group stays off the block), its recipe
// of eight glass around the dye, and its help: the yellow block carries the one stained
// glass entry, every other colour stands for it as a help alias.
void add_stained_glass(Game& game, const std::string& description, const std::string& dye,
                       const std::string& colour_group, const std::string& colour_id);

// The (entry, alias) pairs of the stained glass help, category `nodes` on both sides.
std::vector<std::pair<std::string, std::string>> glass_help_aliases();

// The glass file: plain glass, then the 16 colours in their fixed order.
void load_nodes_glass(Game& game);

}  // namespace survival
