// Integer hashes shared by noise, biomes and generation: the 64-bit mixer, the lattice
// hash of gradient noise, the per-cell hash value in [0, 1), position keys and chunk seeds.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>

#include "engine/core/geometry.h"

namespace engine {

// The 64-bit mixer (a golden-ratio step followed by the splitmix finalizer).
constexpr uint64_t mix64(uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The lattice hash is the xor of one product per axis and one for the seed, then a
// finalizer; bulk samplers build the xor from per-axis terms computed once per row.
constexpr uint32_t kLatticeMulX = 0x8DA6B343u;
constexpr uint32_t kLatticeMulY = 0xD8163841u;
constexpr uint32_t kLatticeMulZ = 0xCB1AB31Fu;
constexpr uint32_t kLatticeMulSeed = 0x165667B1u;

constexpr uint32_t lattice_term(int32_t v, uint32_t mul) { return static_cast<uint32_t>(v) * mul; }

constexpr uint32_t lattice_finalize(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// The hash of a lattice point (32-bit wrapping arithmetic throughout).
constexpr uint32_t lattice_hash(int32_t x, int32_t y, int32_t z, int32_t seed) {
  return lattice_finalize(lattice_term(x, kLatticeMulX) ^ lattice_term(y, kLatticeMulY) ^
                          lattice_term(z, kLatticeMulZ) ^ lattice_term(seed, kLatticeMulSeed));
}

// A value in [0, 1) per cell and seed: the top 24 bits of the lattice hash over 2^24.
constexpr double hash01(int32_t x, int32_t y, int32_t z, int32_t seed) {
  return static_cast<double>(lattice_hash(x, y, z, seed) >> 8) / 16777216.0;
}

// Position key of a cell within the world limits (see pos_key(v3i)); pos_unkey inverts it.
constexpr uint64_t pos_key(int32_t x, int32_t y, int32_t z) { return pos_key(v3i{x, y, z}); }

// The seed of the map chunk whose lowest cell is minp: the low 32 bits of
// mix64(world_seed ^ mix64(pos_key(minp))). Depends only on the world seed and the chunk.
constexpr uint32_t chunk_seed(uint64_t world_seed, v3i minp) {
  return static_cast<uint32_t>(mix64(world_seed ^ mix64(pos_key(minp))));
}
constexpr uint32_t chunk_seed(uint64_t world_seed, int32_t minx, int32_t miny, int32_t minz) {
  return chunk_seed(world_seed, v3i{minx, miny, minz});
}

}  // namespace engine
