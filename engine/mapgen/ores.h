// Ores resolved for generation (content ids, host and biome tables, noises) and their
// placement inside one chunk: scatter, blob, sheet and stratum.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/noise.h"
#include "engine/mapgen/chunk_cells.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {

struct ResolvedOre {
  OreType type = OreType::Scatter;
  ContentId ore = kIdAir;
  uint8_t state = 0;
  IdSet hosts;
  IdSet biomes;  // empty: every biome
  bool biome_list = false;
  int rarity = 1, per_cluster = 1, cluster_size = 1;
  int y_min = 0, y_max = 0;
  std::unique_ptr<Noise2D> noise, thickness_noise;
  double threshold = 0;
  int column_min = 1, column_max = 1;
  double column_midpoint = 0.5;
  int thickness = 8;
  bool active = true;  // false when its ore block has no definition: the rule places nothing
};

// Places ore number `index` (0-based registration order) into the chunk; its draws come
// from Pcg32(chunk_seed + 7919 * (index + 1)). An inactive ore places nothing.
void place_ore(const ResolvedOre& ore, size_t index, ChunkCells& cells);

}  // namespace engine
