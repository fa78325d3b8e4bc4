// The core package of basic materials: its interface object `vkr_core`, the ignition hook
// type that blocks offer to fire starters, and the package loader.
#pragma once

#include <functional>

#include "engine/core/defs.h"

namespace survival {

class Game;

// The block field `_on_ignite` (a custom object field): called by a fire starter with the
// igniting player and the pointed target; true when the hook placed fire itself, false
// when the starter is to place its ordinary fire.
using OnIgnite = std::function<bool(const engine::ObjectRef& player, const engine::PointedThing& pointed)>;

class VkrCore {
 public:
  // Bonus of the tool-repair recipe: a repair of two worn tools adds back 0.05 of a full wear.
  double repair = 0.05;
};

// Creates `game.vkr_core`, then runs the package's files in their fixed order (the
// functions first, then the block files, the craft items and the recipes).
void load_vkr_core(Game& game);

}  // namespace survival
