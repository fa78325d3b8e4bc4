// Quick tests over a row of content ids (a run of cells along x in a voxel buffer), eight
// ids at a time: whether a row holds one block only, and whether it holds a block.
// Generation passes use them to pass over the many rows of one block (rock, air) at once.
// Part of the engine's surface for games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/registry.h"

namespace engine {

namespace id_rows_detail {

// Eight ids side by side (one vector register where the target has them; the compilers'
// vector extensions otherwise split it into plain words).
using Lanes = ContentId __attribute__((vector_size(16)));
using Mask = int16_t __attribute__((vector_size(16)));

inline Lanes lanes_at(const ContentId* r) {
  Lanes v;
  std::memcpy(&v, r, sizeof v);
  return v;
}
template <typename V>
bool none_set(V v) {
  uint64_t w[2];
  std::memcpy(w, &v, sizeof w);
  return (w[0] | w[1]) == 0;
}

}  // namespace id_rows_detail

// Whether each of the n ids from r is `id` (true for n == 0).
inline bool ids_all(const ContentId* r, size_t n, ContentId id) {
  using namespace id_rows_detail;
  size_t i = 0;
  // Sixteen ids a round, then one test: most rows either pass whole or fail early.
  for (; i + 16 <= n; i += 16)
    if (!none_set((lanes_at(r + i) ^ id) | (lanes_at(r + i + 8) ^ id))) return false;
  if (i + 8 <= n) {
    if (!none_set(lanes_at(r + i) ^ id)) return false;
    i += 8;
  }
  for (; i < n; ++i)
    if (r[i] != id) return false;
  return true;
}

// Whether the n ids from r are all the same block (true for n == 0).
inline bool ids_uniform(const ContentId* r, size_t n) { return n == 0 || ids_all(r, n, r[0]); }

// Whether one of the `count` ids of `wanted` is among the n ids from r.
inline bool ids_hold_any(const ContentId* r, size_t n, const ContentId* wanted, size_t count) {
  using namespace id_rows_detail;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const Lanes v = lanes_at(r + i);
    Mask m = v == wanted[0];
    for (size_t k = 1; k < count; ++k) m |= v == wanted[k];
    if (!none_set(m)) return true;
  }
  for (; i < n; ++i)
    for (size_t k = 0; k < count; ++k)
      if (r[i] == wanted[k]) return true;
  return false;
}

// Whether `id` is one of the n ids from r.
inline bool ids_hold(const ContentId* r, size_t n, ContentId id) {
  using namespace id_rows_detail;
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (!none_set((lanes_at(r + i) == id) | (lanes_at(r + i + 8) == id))) return true;
  if (i + 8 <= n) {
    if (!none_set(lanes_at(r + i) == id)) return true;
    i += 8;
  }
  for (; i < n; ++i)
    if (r[i] == id) return true;
  return false;
}

}  // namespace engine
