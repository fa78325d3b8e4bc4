// Sleeping in the beds: lying down (and the respawn point it sets), the bed screen, the
// night and thunderstorm skip when everybody is in bed, and beds that explode outside the
// overworld. It fills the functions of `vkr_beds`.
#pragma once

namespace survival {

class Game;

// Fills the sleeping functions of `game.vkr_beds` and registers the join, leave, form and
// health hooks.
void load_vkr_beds_sleeping(Game& game);

}  // namespace survival
