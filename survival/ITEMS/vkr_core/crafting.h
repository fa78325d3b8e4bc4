// The recipe file of the core package: crafting, cooking and fuel recipes of the basic
// materials and the one tool-repair recipe; it runs after every block and craft item.
#pragma once

namespace survival {

class Game;

void load_crafting(Game& game);

}  // namespace survival
