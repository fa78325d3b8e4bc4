// The light of a freshly generated buffer computed in one pass: sunlight straight down the
// columns, then both banks spread from the cells where they can still grow. It gives the
// light model's values for the whole buffer box (as the light module's recomputation of a
// buffer without set_light floors does) at a small part of the cost.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/world/light_spread.h"

namespace engine {

class Map;

// The cells of the map just over a buffer's top, column by column ((z - emin.z) * width +
// (x - emin.x)), as the light of the buffer needs them: read from the map on the thread that
// owns it, so that the buffer can then be lit on any thread.
struct SkyOverBuffer {
  static constexpr uint8_t kOpen = 0xFF;    // not loaded or outside the map limits
  static constexpr uint8_t kPasses = 0x10;  // the cell lets sunlight through
  std::vector<uint8_t> cells;               // kOpen, or its sunlight with kPasses
};
void read_sky_above(Map& map, const VoxelBuffer& buffer, const LightTable& table,
                    SkyOverBuffer& out);

// What the generation hooks of a chunk asked of its light: the chunk lit as under an open
// sky (the sky over the chunk's top gives 15 whatever the buffer holds above it).
struct OpenSky {
  bool on = false;
  v3i minp{0, 0, 0}, maxp{-1, -1, -1};
};

// Lights every cell of the buffer. Above the buffer's top the sky is the map's cell when
// loaded (as `above` holds it), else 15 when the top lies at or above the water level and 0
// below it; "ignore" cells are left as they are and hold no light. The buffer's set_light
// floors are kept (no bank ends below its floor, and floors shine on like any light).
// With `reach` (LightSpreader::only_reaching, one byte per cell) only the cells of reach 0
// get their light for certain; the others may end lower. Reads nothing but the buffer, the
// table, `above` and `reach`.
void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level,
                            const SkyOverBuffer& above, const OpenSky& open_sky = {},
                            const uint8_t* reach = nullptr);
// For a buffer of `extent` with a box lo ... hi inside it (both in buffer cells from its lowest
// corner): per cell, its number of steps from the box (the sum over the axes of the distance
// outside the box's range, at most 15; 0 inside).
void distances_to_box(v3i extent, v3i lo, v3i hi, std::vector<uint8_t>& out);
// The same, reading the cells over the top from the buffer's map first.
void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level);

}  // namespace engine
