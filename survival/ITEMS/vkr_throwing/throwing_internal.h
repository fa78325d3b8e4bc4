// The thrown-items package's own parts, shared by its files.
#pragma once

namespace survival {

class Game;
class VkrThrowing;

// The three projectile kinds and their steps.
void register_projectiles(Game& game, VkrThrowing& throwing);
// The three items with their use handlers and dispenser hooks.
void register_throwing_items(Game& game, VkrThrowing& throwing);

}  // namespace survival
