// Quick tests over a row of content ids (a run of cells along x in a voxel buffer), four
// ids to a 64-bit word: whether a row holds one block only, and whether it holds a block.
// Generation passes use them to pass over the many rows of one block (rock, air) at once.
// Part of the engine's surface for games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/registry.h"

namespace engine {

namespace id_rows_detail {

constexpr uint64_t kLow = 0x0001000100010001ull;
constexpr uint64_t kHigh = 0x8000800080008000ull;

inline uint64_t word_at(const ContentId* r) {
  uint64_t w;
  std::memcpy(&w, r, sizeof w);
  return w;
}

// Non-zero when one of the four 16-bit lanes of x is zero (exact as a yes or no: a borrow
// only reaches the lanes above a zero lane).
inline uint64_t zero_lane(uint64_t x) { return (x - kLow) & ~x & kHigh; }

}  // namespace id_rows_detail

// Whether each of the n ids from r is `id` (true for n == 0).
inline bool ids_all(const ContentId* r, size_t n, ContentId id) {
  using namespace id_rows_detail;
  const uint64_t p = uint64_t{id} * kLow;
  size_t i = 0;
  // Sixteen ids a round, then one test: most rows either pass whole or fail early.
  for (; i + 16 <= n; i += 16) {
    const uint64_t d = (word_at(r + i) ^ p) | (word_at(r + i + 4) ^ p) | (word_at(r + i + 8) ^ p) |
                       (word_at(r + i + 12) ^ p);
    if (d != 0) return false;
  }
  uint64_t d = 0;
  for (; i + 4 <= n; i += 4) d |= word_at(r + i) ^ p;
  for (; i < n; ++i) d |= static_cast<uint64_t>(r[i] ^ id);
  return d == 0;
}

// Whether the n ids from r are all the same block (true for n == 0).
inline bool ids_uniform(const ContentId* r, size_t n) { return n == 0 || ids_all(r, n, r[0]); }

// Whether `id` is one of the n ids from r.
inline bool ids_hold(const ContentId* r, size_t n, ContentId id) {
  using namespace id_rows_detail;
  const uint64_t p = uint64_t{id} * kLow;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint64_t z = zero_lane(word_at(r + i) ^ p) | zero_lane(word_at(r + i + 4) ^ p) |
                       zero_lane(word_at(r + i + 8) ^ p) | zero_lane(word_at(r + i + 12) ^ p);
    if (z != 0) return true;
  }
  for (; i + 4 <= n; i += 4)
    if (zero_lane(word_at(r + i) ^ p) != 0) return true;
  for (; i < n; ++i)
    if (r[i] == id) return true;
  return false;
}

}  // namespace engine
