// Where an attached object sits: its offset (tenths of a block) turned by the parent's yaw.
#pragma once

#include <cmath>

#include "engine/core/geometry.h"

namespace engine {

// Yaw 0 leaves the offset as it is; a quarter turn takes +Z to -X (the look convention).
inline v3f attachment_offset(v3f offset_tenths, double parent_yaw) {
  const v3f o = offset_tenths / 10.0;
  const double c = std::cos(parent_yaw), s = std::sin(parent_yaw);
  return {o.x * c - o.z * s, o.y, o.x * s + o.z * c};
}

}  // namespace engine
