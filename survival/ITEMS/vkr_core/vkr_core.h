// The core package of basic materials: its interface object `vkr_core` and the package
// loader (its block names and fields are in vkr_core_fields.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_core/vkr_core_fields.h"

namespace survival {

class Game;

struct LeafDecayState;

class VkrCore {
 public:
  // Bonus of the tool-repair recipe: a repair of two worn tools adds back 0.05 of a full wear.
  double repair = 0.05;
  // Tree growth and vines (filled by the function file): one growth step of a sapling
  // (false for other blocks, and when the tree found no room), the tree dispatch, whether a
  // block carries vines, whether a vine hangs on something, and the leaf-decay state.
  bool v6_trees = false;
  std::function<bool(engine::v3i pos, const engine::Node& node)> grow_sapling;
  std::function<void(engine::v3i pos, int kind, bool two_by_two)> generate_tree;
  std::function<bool(const std::string& name)> supports_vines;
  std::function<bool(engine::v3i pos, const engine::Node& node)> check_vines_supported;
  // One growth step of the cactus or sugar cane column standing at pos (the block is ignored).
  std::function<void(engine::v3i pos, const engine::Node&node)> grow_cactus, grow_reeds;
  std::shared_ptr<LeafDecayState> leafdecay;
};

// Creates `game.vkr_core`, then runs the package's files in their fixed order (the
// functions first, then the block files, the craft items and the recipes).
void load_vkr_core(Game& game);

}  // namespace survival
