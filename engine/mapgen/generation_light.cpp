#include "engine/mapgen/generation_light.h"

#include <algorithm>
#include <array>

namespace engine {

void LightTable::build(const Registry& registry) {
  props.assign(std::max<size_t>(registry.block_count(), 1), 0);
  for (size_t id = 0; id < registry.block_count(); ++id) {
    const NodeDef& d = registry.content_def(static_cast<ContentId>(id));
    props[id] = static_cast<uint8_t>((d.carries_light ? 1 : 0) | (d.sunlight_passes ? 2 : 0) |
                                     (std::clamp(d.light_source, 0, 15) << 4));
  }
}

namespace {

// Spreads one bank from the queued cells, brightest first (each bucket holds cells of that
// value; entries whose cell changed since are stale and skipped).
class Spreader {
 public:
  Spreader(VoxelBuffer& b, const LightTable& t, int shift, bool sun)
      : ids_(b.ids()), light_(b.light()), t_(t), shift_(shift), sun_(sun),
        sx_(static_cast<size_t>(b.extent().x)), sy_(static_cast<size_t>(b.extent().y)),
        sz_(static_cast<size_t>(b.extent().z)) {}

  int get(size_t i) const { return (light_[i] >> shift_) & 15; }
  void put(size_t i, int v) {
    light_[i] = static_cast<uint8_t>((light_[i] & ~(15 << shift_)) | (v << shift_));
  }
  void push(size_t i, int v) { buckets_[static_cast<size_t>(v)].push_back(i); }

  void run() {
    const size_t layer = sx_ * sy_;
    for (int v = 15; v >= 1; --v) {
      std::vector<size_t>& bucket = buckets_[static_cast<size_t>(v)];
      for (size_t k = 0; k < bucket.size(); ++k) {
        const size_t q = bucket[k];
        if (get(q) != v) continue;
        const size_t x = q % sx_, y = (q / sx_) % sy_, z = q / layer;
        const bool q_passes = LightTable::passes(t_[ids_[q]]);
        // +Y, -Y, +X, -X, +Z, -Z
        const bool ok[6] = {y + 1 < sy_, y > 0, x + 1 < sx_, x > 0, z + 1 < sz_, z > 0};
        const size_t to[6] = {q + sx_, q - sx_, q + 1, q - 1, q + layer, q - layer};
        for (int d = 0; d < 6; ++d) {
          if (!ok[d]) continue;
          const size_t n = to[d];
          const ContentId id = ids_[n];
          const uint8_t p = t_[id];
          if (id == kIdIgnore || !LightTable::carries(p)) continue;
          const bool undimmed = sun_ && d == 1 && v == 15 && q_passes && LightTable::passes(p);
          const int cand = undimmed ? 15 : v - 1;
          if (cand <= get(n)) continue;
          put(n, cand);
          buckets_[static_cast<size_t>(cand)].push_back(n);
        }
      }
      bucket.clear();
    }
  }

 private:
  std::vector<ContentId>& ids_;
  std::vector<uint8_t>& light_;
  const LightTable& t_;
  int shift_;
  bool sun_;
  size_t sx_, sy_, sz_;
  std::array<std::vector<size_t>, 16> buckets_;
};

}  // namespace

void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level) {
  std::vector<ContentId>& ids = buffer.ids();
  std::vector<uint8_t>& light = buffer.light();
  Map& map = buffer.map();
  const v3i emin = buffer.emin(), emax = buffer.emax();
  const size_t sx = static_cast<size_t>(buffer.extent().x), sy = static_cast<size_t>(buffer.extent().y);
  const size_t layer = sx * sy;
  Spreader sun(buffer, table, 0, true), block(buffer, table, 4, false);
  std::vector<size_t> dark;  // carrying cells the columns left without sunlight

  // Sunlight straight down each column, block light at its sources; row by row in memory
  // order, each column's state carried from the row above.
  std::vector<uint8_t> above_held(sx), above_full(sx);  // per x of the current z slice
  for (int32_t z = emin.z; z <= emax.z; ++z) {
    std::fill(above_held.begin(), above_held.end(), 0);
    std::fill(above_full.begin(), above_full.end(), 0);
    for (int32_t y = emax.y; y >= emin.y; --y) {
      const size_t row = buffer.index(emin.x, y, z);
      const int open_sky = y >= water_level ? 15 : 0;
      for (size_t x = 0; x < sx; ++x) {
        const size_t i = row + x;
        const ContentId id = ids[i];
        if (id == kIdIgnore) {
          above_held[x] = above_full[x] = 0;
          continue;
        }
        const uint8_t props = table[id];
        const int src = LightTable::source(props);
        int s = 0;
        if (LightTable::carries(props)) {
          const bool passes = LightTable::passes(props);
          if (above_held[x]) {
            s = above_full[x] && passes ? 15 : 0;
          } else {
            int sky = open_sky;
            bool sky_passes = true;
            const v3i up{emin.x + static_cast<int32_t>(x), y + 1, z};
            if (y == emax.y && map.in_limits(up) && map.loaded_section(section_of(up))) {
              sky = map.get_light_byte(up) & 15;
              sky_passes = LightTable::passes(table[map.get_id(up)]);
            }
            s = (sky_passes && sky >= 15 && passes) ? 15 : std::max(0, sky - 1);
            if (s > 0 && s < 15) sun.push(i, s);
          }
          if (s == 0) dark.push_back(i);
          above_full[x] = s == 15 && passes;
        } else {
          above_full[x] = 0;
        }
        above_held[x] = 1;
        light[i] = static_cast<uint8_t>((src << 4) | s);
        if (src > 0) block.push(i, src);
      }
    }
  }
  // The lit cells beside the dark ones spread into them.
  const size_t sz = static_cast<size_t>(buffer.extent().z);
  for (const size_t q : dark) {
    const size_t x = q % sx, y = (q / sx) % sy, z = q / layer;
    const bool ok[6] = {y + 1 < sy, y > 0, x + 1 < sx, x > 0, z + 1 < sz, z > 0};
    const size_t to[6] = {q + sx, q - sx, q + 1, q - 1, q + layer, q - layer};
    for (int d = 0; d < 6; ++d) {
      if (!ok[d] || ids[to[d]] == kIdIgnore) continue;
      const int v = sun.get(to[d]);
      if (v > 1) sun.push(to[d], v);
    }
  }
  sun.run();
  block.run();
}

}  // namespace engine
