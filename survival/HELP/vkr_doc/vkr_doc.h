// The game's help factoids: what the item help says about the game's own rules (mining
// tools, hardness, food, repair, soils, plants, shears), and the inventory's help button.
#pragma once

namespace survival {

class Game;

// Switches off the item help's generic mining lines, registers the game's factoids and
// answers the `__vkr_doc` field of any submitted form with the help window.
void load_vkr_doc(Game& game);

}  // namespace survival
