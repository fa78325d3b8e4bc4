// The cocoa package: its interface object `vkr_cocoas` (planting a pod on a jungle trunk
// and growing it), the three pod blocks with their growth rule, and the package loader.
#pragma once

#include <optional>
#include <string>

#include "engine/core/defs.h"

namespace survival {

class Game;

namespace vkr_cocoas {
inline constexpr const char* kGrowthRule = "Cocoa pod growth";
}  // namespace vkr_cocoas

class VkrCocoas {
 public:
  explicit VkrCocoas(Game& game) : game_(game) {}

  // Plants the pod block `plantname` in the air cell in front of a side face of
  // `vkr_core:jungletree`, facing the trunk; the pointed block's right-click handler goes
  // first unless the placer sneaks. Gives the stack (one item less outside creative mode),
  // or nothing when no pod was planted.
  std::optional<engine::ItemStack> place(engine::ItemStack stack, const engine::ObjectRef& placer,
                                         const engine::PointedThing& pointed,
                                         const std::string& plantname);
  // Advances the pod at pos by one stage (keeping its facing); any other block is left alone.
  void grow(engine::v3i pos);

 private:
  Game& game_;
};

// Creates `game.vkr_cocoas`, registers the pods and their growth rule.
void load_vkr_cocoas(Game& game);

}  // namespace survival
