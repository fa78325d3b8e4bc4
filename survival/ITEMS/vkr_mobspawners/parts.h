// The registrations of the spawner package's parts.
#pragma once

namespace survival {

class Game;

// The spawner block with its placement, punch, destruct and timer handlers.
void register_spawner_block(Game& game);
// The doll entity kind.
void register_doll(Game& game);

}  // namespace survival
