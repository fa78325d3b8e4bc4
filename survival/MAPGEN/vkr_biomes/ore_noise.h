// The noise of an ore rule built from its six numbers, with one spread on every axis.
#pragma once

#include <cstdint>

#include "engine/core/noise.h"

namespace survival {

inline engine::NoiseSpec ore_noise(double offset, double scale, double spread, int32_t seed,
                                   int octaves, double persistence) {
  engine::NoiseSpec n;
  n.offset = offset;
  n.scale = scale;
  n.spread_x = n.spread_y = n.spread_z = spread;
  n.seed = seed;
  n.octaves = octaves;
  n.persistence = persistence;
  return n;
}

}  // namespace survival
