// The player set-up package `vkr_player_init`: the one-slot `hand` list every joining
// player gets, which the first-person hand fills with the block of the player's skin.
#pragma once

namespace survival {

class Game;

// Registers the join hook that sizes the `hand` list to 1 slot.
void load_vkr_player_init(Game& game);

}  // namespace survival
