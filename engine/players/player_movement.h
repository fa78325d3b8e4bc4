// The movement of a connected player: walking, climbing, swimming, gravity and jumps,
// collision, fall damage, damage from blocks and breath.
#pragma once

namespace engine {

class Server;
class Player;

// One step for a living player who is not attached (the players' step calls it after the
// controls): nothing happens for a dead, removed or attached player.
void step_player_movement(Server& server, Player& player, double dtime);

// The fall damage of a fall of `height` blocks onto a block with the percentage `pct`
// (its fall_damage_add_percent plus the player's armor group of that name).
int fall_damage(double height, double pct);

}  // namespace engine
