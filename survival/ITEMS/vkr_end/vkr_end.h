// The End package's interface object as far as the map generation calls it: the chorus
// growth. Until the End's blocks exist, the growth keeps a record of its calls and places
// nothing.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace survival {

class Game;

class VkrEnd {
 public:
  virtual ~VkrEnd() = default;

  struct ChorusGrowth {
    engine::v3i pos;
    std::optional<engine::Node> node;
  };

  // Grows a whole chorus plant at once from pos; without node the block at pos is read.
  virtual void grow_chorus_plant(engine::v3i pos, std::optional<engine::Node> node = {}) {
    chorus_growths.push_back({pos, node});
  }

  // The calls of the recording growth, in call order.
  std::vector<ChorusGrowth> chorus_growths;
};

// Creates `game.vkr_end`.
void load_vkr_end(Game& game);

}  // namespace survival
