// The light of a freshly generated buffer computed in one pass: sunlight straight down the
// columns, then both banks spread from the cells where they can still grow. It gives the
// light model's values for the whole buffer box (as the light module's recomputation of a
// buffer without set_light floors does) at a small part of the cost.
#pragma once

#include "engine/map/voxel_buffer.h"
#include "engine/world/light_spread.h"

namespace engine {

// Lights every cell of the buffer. Above the buffer's top the sky is the map's cell when
// loaded, else 15 when the top lies at or above the water level and 0 below it; "ignore"
// cells are left as they are and hold no light.
void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level);

}  // namespace engine
