// The form-prefix package: gives every joining player the game's slot colours as the
// prefix of every form the player is shown.
#pragma once

namespace survival {

class Game;

// Registers the join hook that sets the player's form prefix to `vkr_vars.gui_nonbg`.
void load_vkr_formspec_prepend(Game& game);

}  // namespace survival
