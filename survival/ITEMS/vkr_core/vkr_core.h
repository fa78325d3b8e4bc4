// The core package of basic materials: its interface object `vkr_core`, the names of its
// liquid blocks, the soil fields of snow cover, and the package loader.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"

namespace survival {

class Game;

// The package's liquid blocks, each a source and a flowing form.
inline constexpr const char* kWaterSource = "vkr_core:water_source";
inline constexpr const char* kWaterFlowing = "vkr_core:water_flowing";
inline constexpr const char* kLavaSource = "vkr_core:lava_source";
inline constexpr const char* kLavaFlowing = "vkr_core:lava_flowing";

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

// The soil fields of snow cover: the snowed variant of a block and the plain variant of a
// snowed one (item names), and the grass block's index into the grass colour palette.
namespace vkr_core {
inline constexpr engine::CustomField<std::string> kSnowed{"_vkr_snowed"};
inline constexpr engine::CustomField<std::string> kSnowless{"_vkr_snowless"};
inline constexpr engine::CustomField<engine::Value> kGrassPaletteIndex{"_vkr_grass_palette_index"};
}  // namespace vkr_core

}  // namespace survival
