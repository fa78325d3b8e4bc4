// Which biomes the cells of one chunk can have, level by level, from the range of its
// columns' heat and humidity: a biome that is farther from every climate of that range than
// a biome present at the level is from every climate of it is never chosen there. Ores and
// decorations listed for biomes none of which can occur in a chunk place nothing in it, and
// skip it whole.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mapgen/biomes.h"
#include "engine/mapgen/chunk_cells.h"

namespace engine {

class PossibleBiomes {
 public:
  // For the levels y0 ... y1 of columns whose heat lies in heat_lo ... heat_hi and humidity
  // in humidity_lo ... humidity_hi. A range that is not made of numbers allows every biome.
  void build(const BiomeSet& set, int32_t y0, int32_t y1, double heat_lo, double heat_hi,
             double humidity_lo, double humidity_hi);
  // Whether one of the biomes listed in `wanted` (by id) can be chosen at a cell of some
  // level of y0 ... y1 (a level outside the built range allows every biome).
  bool any(const IdSet& wanted, int32_t y0, int32_t y1) const;
  // The same for one level.
  bool any_at(const IdSet& wanted, int32_t y) const;

 private:
  int32_t y0_ = 0, y1_ = -1;
  bool all_ = true;
  // Per level: which of `sets_` lists its possible biomes (few: those near the chunk's
  // climates).
  std::vector<uint32_t> level_set_;
  std::vector<std::vector<BiomeId>> sets_;
};

}  // namespace engine
