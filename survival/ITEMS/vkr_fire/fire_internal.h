// The fire package's own parts, shared by its files.
#pragma once

#include "engine/core/geometry.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival {

class Game;
class VkrFire;

struct AreaBox {
  engine::v3i p1, p2;
};
// The box a fire spreads in and needs air in: x and z within 1, from 1 below to 4 above.
inline AreaBox fire_box(engine::v3i pos) {
  return {pos + engine::v3i{-1, -1, -1}, pos + engine::v3i{1, 4, 1}};
}

// Starts the block timer of a fire with a whole number of seconds from 3 to 7.
void start_fire_timer(engine::Server& s, engine::v3i pos);
// Calls the portal package's lighting at pos when it is in the game.
void light_portal(Game& game, engine::v3i pos);

void register_fire_blocks(Game& game, VkrFire& fire);
// The timed rules (by the fire setting) and the lava source's ignition timer.
void register_fire_rules(Game& game, VkrFire& fire);
// Flint and steel and the fire charge, with their recipes.
void register_fire_starters(Game& game);

}  // namespace survival
