// The recomputation of a box of a voxel buffer over the buffer's flat arrays: the same light
// as the light flood's box update on the buffer's grid, at a small part of its cost.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/map/voxel_buffer.h"
#include "engine/world/light_spread.h"

namespace engine {

// Work queues of the box pass, kept between runs.
struct LightBoxQueues {
  LightBuckets sun, block;
  std::vector<std::pair<size_t, uint8_t>> removed;  // cleared cell outside the box, value it had
};

// Recomputes both banks of the held cells of the box lo..hi (lo <= hi on every axis; the box
// must meet the buffer, it may reach beyond it): each cell starts from what it has on its own
// (its light source, the sky above it, its set_light floor), the cells outside that may have
// been lit from the box are cleared outward and lit again, and the light spreads from
// everything that stays. With open_sky the sky above the box top gives 15 whatever lies there.
// Above the buffer the sky is the map's loaded cell, else 15 at or above water_level, else 0.
void light_buffer_box(VoxelBuffer& buffer, const LightTable& table, int water_level, v3i lo, v3i hi,
                      bool open_sky, LightBoxQueues& queues);

}  // namespace engine
