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
  std::vector<ContentId> host_ids;  // the ids listed in hosts
  IdSet biomes;                     // empty: every biome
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

// Which blocks may stand at each level of the chunk: every block of the chunk's cells when
// the ores begin, and every ore written since (never forgotten, so a block that is absent
// here is absent from the level). An ore skips the levels, the clusters and the whole rule
// where none of its hosts stands: those would place nothing.
class LevelBlocks {
 public:
  // Reads the chunk's cells of the buffer.
  void build(const ChunkCells& cells, size_t id_count);
  bool any(const std::vector<ContentId>& ids, int32_t y0, int32_t y1) const;
  void add(ContentId id, int32_t y) {
    if ((id >> 6) >= words_) return;
    bits_[static_cast<size_t>(y - y0_) * words_ + (id >> 6)] |= uint64_t{1} << (id & 63);
  }

 private:
  int32_t y0_ = 0;
  size_t words_ = 0;
  std::vector<uint64_t> bits_;  // per level, one bit per content id
};

// Places ore number `index` (0-based registration order) into the chunk; its draws come
// from Pcg32(chunk_seed + 7919 * (index + 1)). An inactive ore places nothing.
void place_ore(const ResolvedOre& ore, size_t index, ChunkCells& cells, LevelBlocks& present);

}  // namespace engine
