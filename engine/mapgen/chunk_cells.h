// The cells of one chunk being generated as the ore, decoration and tree passes see them:
// the generation buffer with its margin, the chunk's corners, the cells that hold pending
// writes (never overwritten) and the biome of a cell.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {

class PossibleBiomes;

struct ChunkCells {
  VoxelBuffer& buffer;
  v3i minp, maxp;
  uint32_t chunk_seed = 0;
  // One byte per buffer cell: non-zero for a cell that holds a pending write.
  const std::vector<uint8_t>& held;
  bool any_held = false;
  // The biome at a cell; absent when the generator has no biomes (biome lists are ignored).
  std::function<BiomeId(int32_t x, int32_t y, int32_t z)> biome;
  // One flag per buffer section (x fastest, then y, z): set for the sections a pass may have
  // written into (only those of the margin are compared with the map afterwards).
  std::vector<uint8_t>* touched = nullptr;
  // Called with a section's number when it is first marked, before anything is written into
  // it (the chunk keeps what the section held then).
  std::function<void(size_t section)> on_touch;
  // With `biome`: the biomes the chunk's cells can have at each level (null: any).
  const PossibleBiomes* possible = nullptr;

  // Marks the sections of the box lo..hi (clipped to the buffer) as written; a pass calls it
  // before it writes there.
  void touch(v3i lo, v3i hi) {
    if (!touched) return;
    const v3i emin = buffer.emin(), emax = buffer.emax();
    const v3i a{std::max(lo.x, emin.x), std::max(lo.y, emin.y), std::max(lo.z, emin.z)};
    const v3i b{std::min(hi.x, emax.x), std::min(hi.y, emax.y), std::min(hi.z, emax.z)};
    if (a.x > b.x || a.y > b.y || a.z > b.z) return;
    const int32_t nx = buffer.extent().x / 16, ny = buffer.extent().y / 16;
    for (int32_t z = (a.z - emin.z) >> 4; z <= (b.z - emin.z) >> 4; ++z)
      for (int32_t y = (a.y - emin.y) >> 4; y <= (b.y - emin.y) >> 4; ++y)
        for (int32_t x = (a.x - emin.x) >> 4; x <= (b.x - emin.x) >> 4; ++x) {
          const auto k = static_cast<size_t>((z * ny + y) * nx + x);
          if ((*touched)[k]) continue;
          (*touched)[k] = 1;
          if (on_touch) on_touch(k);
        }
  }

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
