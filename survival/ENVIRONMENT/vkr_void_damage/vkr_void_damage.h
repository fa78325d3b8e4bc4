// Void damage: twice a second every object in the deadly part of the void is hurt, or,
// where it cannot be hurt (damage off, or an object that takes no damage), a player is
// carried back to spawn and any other object is taken out of the world.
#pragma once

namespace survival {

class Game;

namespace vkr_void_damage {
// A check runs once more than this many seconds have added up.
inline constexpr double kCheckInterval = 0.5;
// Health taken from an object at each check.
inline constexpr double kDamage = 4;
}  // namespace vkr_void_damage

// Installs the per-step check.
void load_vkr_void_damage(Game& game);

}  // namespace survival
