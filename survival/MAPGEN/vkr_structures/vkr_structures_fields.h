// The plain value types of the structure registry that other packages name: one
// registered structure.
#pragma once

#include "engine/core/geometry.h"

namespace survival::vkr_structures {

// One structure of a type: where it was planned and whether it has been built.
struct StructureEntry {
  engine::v3i pos;
  bool generated = false;
};

}  // namespace survival::vkr_structures
