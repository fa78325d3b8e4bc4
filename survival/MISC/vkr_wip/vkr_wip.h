// Work-in-progress marks: unfinished items get a red "(WIP)" line under their description
// and are left out of the recipe book.
#pragma once

namespace survival {

class Game;

// Marks the listed items once, in list order; the first item that is not registered is
// logged and ends the marking. Loads after the packages that register the marked items.
void load_vkr_wip(Game& game);

}  // namespace survival
