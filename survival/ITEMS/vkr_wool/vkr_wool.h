// The wool package: wool and a carpet in each of the 16 colours, their recipes and fuel,
// and the package loader.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace survival {

class Game;

// Registers the 32 blocks, the dyeing, carpet and string recipes and the fuel recipes.
void load_vkr_wool(Game& game);

// The (entry, alias) pairs of the wool help, category `nodes` on both sides: each colour
// other than white stands for the white block of its kind.
std::vector<std::pair<std::string, std::string>> wool_help_aliases();

}  // namespace survival
