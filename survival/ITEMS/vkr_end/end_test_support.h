// Test support for the End package: seeds that make the general generator's first draw a
// given number, the chorus blocks of a cell, and strongholds put into the structure registry the
// way the strongholds package does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/game.h"

namespace survival::end_testing {

// The first seed whose generator draws `first` from a..b at its first draw.
inline int64_t seed_drawing(int64_t a, int64_t b, int64_t first) {
  for (int64_t seed = 1;; ++seed) {
    engine::Pcg32 probe(seed);
    if (probe.next(a, b) == first) return seed;
  }
}

inline bool is_chorus(const std::string& name) {
  return name == vkr_end::kChorusPlant || name == vkr_end::kChorusFlower ||
         name == vkr_end::kChorusFlowerDead;
}

// Registers the strongholds in the structure registry (made when the game has not loaded
// it) and hands the End its stronghold list, as the structures package does when it loads.
inline void install_strongholds(Game& game, std::vector<vkr_structures::StructureEntry> list) {
  if (!game.vkr_structures) game.vkr_structures = std::make_unique<VkrStructures>(game);
  game.vkr_structures->register_structures("stronghold", std::move(list));
  game.vkr_end->strongholds = [&game] {
    return game.vkr_structures->get_registered_structures("stronghold");
  };
}

}  // namespace survival::end_testing
