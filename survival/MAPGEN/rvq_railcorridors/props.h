// The block properties the corridor builder reads, indexed by content id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/registry.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"

namespace survival {

struct RvqRailcorridors::Props {
  static constexpr uint8_t kDefined = 1, kGround = 2, kWalkable = 4, kLiquid = 8, kFullCube = 16,
                           kAttached = 32, kFallingGroup = 64;
  // Per content id; ids past the end (stored names without a definition) have none.
  std::vector<uint8_t> bits, falling;
  size_t block_count = 0;
  engine::ContentId dirt = 0, chest = 0, rail = 0, torch_floor = 0, torch_wall = 0, cobweb = 0,
                    spawner = 0;

  uint8_t of(engine::ContentId id) const { return id < bits.size() ? bits[id] : 0; }
  bool defined(engine::ContentId id) const { return of(id) & kDefined; }
  bool ground(engine::ContentId id) const { return of(id) & kGround; }
  bool walkable(engine::ContentId id) const { return of(id) & kWalkable; }
  bool liquid(engine::ContentId id) const { return of(id) & kLiquid; }
  bool full_cube(engine::ContentId id) const { return of(id) & kFullCube; }
  bool attached(engine::ContentId id) const { return of(id) & kAttached; }
  bool in_falling_group(engine::ContentId id) const { return of(id) & kFallingGroup; }
  // Of group falling_node with rating 1.
  bool falling_block(engine::ContentId id) const { return id < falling.size() && falling[id] != 0; }
};

}  // namespace survival
