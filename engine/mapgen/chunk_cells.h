// The cells of one chunk being generated as the ore, decoration and tree passes see them:
// the generation buffer with its margin, the chunk's corners, the cells that hold pending
// writes (never overwritten) and the biome of a cell.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {

struct ChunkCells {
  VoxelBuffer& buffer;
  v3i minp, maxp;
  uint32_t chunk_seed = 0;
  // One byte per buffer cell: non-zero for a cell that holds a pending write.
  const std::vector<uint8_t>& held;
  bool any_held = false;
  // The biome at a cell; absent when the generator has no biomes (biome lists are ignored).
  std::function<BiomeId(int32_t x, int32_t y, int32_t z)> biome;

  bool in_chunk(int32_t x, int32_t y, int32_t z) const {
    return x >= minp.x && y >= minp.y && z >= minp.z && x <= maxp.x && y <= maxp.y && z <= maxp.z;
  }
  bool is_held(size_t index) const { return any_held && held[index] != 0; }
  // The chunk's edge in cells (80 at the default chunk size).
  int32_t width() const { return maxp.x - minp.x + 1; }
};

// A lookup table by content id (or biome id): non-zero where the id is listed.
using IdSet = std::vector<uint8_t>;
inline bool id_in(const IdSet& set, size_t id) { return id < set.size() && set[id] != 0; }

}  // namespace engine
