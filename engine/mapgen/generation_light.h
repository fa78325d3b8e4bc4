// The light of a freshly generated buffer computed in one pass: sunlight straight down the
// columns, then both banks spread from the cells where they can still grow. It gives the
// light model's values for the whole buffer box (as the light module's recomputation of a
// buffer without set_light floors does) at a small part of the cost.
#pragma once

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
  uint8_t operator[](ContentId id) const { return id < props.size() ? props[id] : props[kIdUnknown]; }
  static bool carries(uint8_t p) { return p & 1; }
  static bool passes(uint8_t p) { return p & 2; }
  static int source(uint8_t p) { return p >> 4; }
};

// Lights every cell of the buffer. Above the buffer's top the sky is the map's cell when
// loaded, else 15 when the top lies at or above the water level and 0 below it; "ignore"
// cells are left as they are and hold no light.
void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level);

}  // namespace engine
