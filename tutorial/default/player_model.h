// The character model and the hooks of the player model facility.
#pragma once

namespace tutorial {

class Game;

// Registers "character.b3d" and the join, leave and per-step hooks.
void register_player_model(Game& game);

}  // namespace tutorial
