// The one-byte light properties of every content id and the bucketed spread of one light
// bank over a voxel buffer's flat arrays (shared by the generation light and the buffer
// box recomputation).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/voxel_buffer.h"

namespace engine {

// The light properties of every content id in one byte: bit 0 carries light, bit 1 lets
// sunlight through, bits 4-7 the light source. Ids without a definition (unknown names)
// take the row of "unknown", as the registry gives them its definition.
struct LightTable {
  std::vector<uint8_t> props;
  void build(const Registry& registry);
  uint8_t operator[](ContentId id) const {
    return id < props.size() ? props[id] : props[kIdUnknown];
  }
  static bool carries(uint8_t p) { return p & 1; }
  static bool passes(uint8_t p) { return p & 2; }
  static int source(uint8_t p) { return p >> 4; }
};

// The cells waiting to spread, by their value; kept between runs to spare allocations.
using LightBuckets = std::array<std::vector<size_t>, 16>;

// Spreads one bank from the queued cells, brightest first: a cell of value v gives v - 1 to
// each neighbour that carries light (full sun falls on undimmed through cells that let
// sunlight through); "ignore" cells and cells outside the buffer take nothing. Entries whose
// cell changed since they were queued are stale and skipped.
class LightSpreader {
 public:
  LightSpreader(VoxelBuffer& b, const LightTable& t, int shift, bool sun, LightBuckets& buckets);

  int get(size_t i) const { return (light_[i] >> shift_) & 15; }
  void put(size_t i, int v) {
    light_[i] = static_cast<uint8_t>((light_[i] & ~(15 << shift_)) | (v << shift_));
  }
  void push(size_t i, int v) {
    if (reach_ && v < 15 && v <= reach_[i]) return;
    buckets_[static_cast<size_t>(v)].push_back(i);
  }
  void run();
  // Where only some cells' light matters: reach[i] bounds from below the steps between cell i
  // and every such cell (at most 15). A value below 15 and no more than that reaches none of
  // them, dimming one a step, so the cell takes it without spreading it (full sun falling
  // undimmed always spreads). Null: every cell matters.
  void only_reaching(const uint8_t* reach) { reach_ = reach; }

 private:
  std::vector<ContentId>& ids_;
  std::vector<uint8_t>& light_;
  const LightTable& t_;
  int shift_;
  bool sun_;
  size_t sx_, sy_, sz_;
  LightBuckets& buckets_;
  const uint8_t* reach_ = nullptr;
};

}  // namespace engine
