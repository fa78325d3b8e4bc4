// The death drop `vkr_death_drop`: a dead player's main list, craft grid and worn armor
// are thrown out around the death position (unless the game rule `vkr_keepInventory`
// keeps them), or lost in the deadly void; the armor mirror is emptied with them.
#pragma once

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

// The death hook: scatters (or in the deadly void destroys) the four lists, then
// recomputes the armor.
void drop_on_death(Game& game, engine::Player& player);

// Registers the death hook.
void load_vkr_death_drop(Game& game);

}  // namespace survival
