/*
 * Packs each content id's light properties into one byte, then uses them to flood light through a
 * buffer, one 4-bit bank at a time. Constructing a spreader empties the shared buckets, so
 * starting cells must be stored and queued between construction and run. The run drains the
 * buckets from 15 down to 1, and each cell it raises joins the bucket of its new value.
 */
#include "engine/world/light_spread.h"

#include <algorithm>

namespace engine {

void LightTable::build(const Registry& registry) {
  props.assign(std::max<size_t>(registry.block_count(), 1), 0);
  for (size_t id = 0; id < registry.block_count(); ++id) {
    const NodeDef& d = registry.content_def(static_cast<ContentId>(id));
    // Clamping keeps the source within its four bits: source 14 that carries light but stops
    // sunlight gives 0xE1.
    props[id] = static_cast<uint8_t>((d.carries_light ? 1 : 0) | (d.sunlight_passes ? 2 : 0) |
                                     (std::clamp(d.light_source, 0, 15) << 4));
  }
}

LightSpreader::LightSpreader(VoxelBuffer& b, const LightTable& t, int shift, bool sun,
                             LightBuckets& buckets)
    : ids_(b.ids()),
      light_(b.light()),
      t_(t),
      shift_(shift),
      sun_(sun),
      sx_(static_cast<size_t>(b.extent().x)),
      sy_(static_cast<size_t>(b.extent().y)),
      sz_(static_cast<size_t>(b.extent().z)),
      buckets_(buckets) {
  for (auto& bucket : buckets_) bucket.clear();
}

void LightSpreader::run() {
  const size_t layer = sx_ * sy_;
  const bool small = layer * sz_ <= UINT32_MAX;
  for (int v = 15; v >= 1; --v) {
    std::vector<size_t>& bucket = buckets_[static_cast<size_t>(v)];
    // Undimmed sun appends to this same bucket 15 during the walk, so the size is read anew and
    // entries are copied, not referenced.
    for (size_t k = 0; k < bucket.size(); ++k) {
      const size_t q = bucket[k];
      if (get(q) != v) continue;
      // The cell's place from its index, in 32 bits while the buffer allows (faster).
      size_t x, y, z;
      if (small) {
        const uint32_t q32 = static_cast<uint32_t>(q), sx = static_cast<uint32_t>(sx_),
                       sy = static_cast<uint32_t>(sy_);
        const uint32_t row = q32 / sx, z32 = row / sy;
        x = q32 - row * sx, y = row - z32 * sy, z = z32;
      } else {
        const size_t row = q / sx_;
        x = q - row * sx_, z = row / sy_, y = row - z * sy_;
      }
      const bool q_passes = LightTable::passes(t_[ids_[q]]);
      // +Y, -Y, +X, -X, +Z, -Z
      const bool ok[6] = {y + 1 < sy_, y > 0, x + 1 < sx_, x > 0, z + 1 < sz_, z > 0};
      // At the low edges these unsigned subtractions may wrap; ok is tested before such an index
      // is used.
      const size_t to[6] = {q + sx_, q - sx_, q + 1, q - 1, q + layer, q - layer};
      for (int d = 0; d < 6; ++d) {
        if (!ok[d]) continue;
        const size_t n = to[d];
        const ContentId id = ids_[n];
        const uint8_t p = t_[id];
        if (id == kIdIgnore || !LightTable::carries(p)) continue;
        const bool undimmed = sun_ && d == 1 && v == 15 && q_passes && LightTable::passes(p);
        const int cand = undimmed ? 15 : v - 1;
        // Values only rise, which ends the spread; from v = 1 the candidate 0 never passes.
        if (cand <= get(n)) continue;
        put(n, cand);
        push(n, cand);
      }
    }
    bucket.clear();
  }
}

}  // namespace engine
