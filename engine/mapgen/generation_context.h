// What the generation hooks of one chunk see: the chunk's corners and seed, one voxel
// buffer over the chunk and its margin shared by all hooks, the biome and height maps and
// the notices of the decorations asked for.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {

class GenerationContext {
 public:
  GenerationContext(Map& map, v3i minp, v3i maxp, uint32_t chunk_seed)
      : map_(map), minp_(minp), maxp_(maxp), seed_(chunk_seed) {}

  // The buffer over emin ... emax, read from the map at the first call and then the same
  // object for every hook of this chunk; write_back() puts the hooks' changes into the map
  // (margin included, changed cells only).
  VoxelBuffer& buffer();
  // w x w biome ids (w = maxp.x - minp.x + 1), index (x - minp.x) + (z - minp.z) * w: the
  // biome at (x, clamp(h, minp.y, maxp.y), z). Null for "singlenode" and "v6".
  const std::vector<BiomeId>* biome_map() const { return has_biome_map_ ? &biome_map_ : nullptr; }
  // w x w surface heights h of the base terrain, clamped to minp.y - 1 ... maxp.y + 1 (so
  // minp.y - 1 means "below the chunk"), same index. Null for "singlenode".
  const std::vector<int32_t>* heightmap() const { return has_heightmap_ ? &heightmap_ : nullptr; }
  // The place-on positions of the placements of a decoration whose notices were requested,
  // in placement order (empty for any other id).
  std::vector<v3i> notices(uint32_t decoration_id) const;

  v3i minp() const { return minp_; }
  v3i maxp() const { return maxp_; }
  v3i emin() const { return minp_ - v3i{16, 16, 16}; }
  v3i emax() const { return maxp_ + v3i{16, 16, 16}; }
  uint32_t chunk_seed() const { return seed_; }
  // How many times the hooks wrote the shared buffer back (0 when none asked for it).
  size_t buffer_write_backs() const { return buffer_ ? buffer_->write_back_calls() : 0; }

 private:
  friend class Mapgen;
  Map& map_;
  v3i minp_, maxp_;
  uint32_t seed_;
  std::unique_ptr<VoxelBuffer> buffer_;
  // A buffer of an earlier chunk whose memory the first read reuses (the box is read anew
  // all the same): a fresh one of this size costs more to allocate than to fill.
  std::unique_ptr<VoxelBuffer> spare_;
  bool has_biome_map_ = false, has_heightmap_ = false;
  std::vector<BiomeId> biome_map_;
  std::vector<int32_t> heightmap_;
  std::map<uint32_t, std::vector<v3i>> notices_;
};

}  // namespace engine
