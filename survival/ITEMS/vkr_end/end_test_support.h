// Test support for the End package: seeds that make the general generator's first draw a
// given number, and the chorus blocks.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/random.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"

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

}  // namespace survival::end_testing
