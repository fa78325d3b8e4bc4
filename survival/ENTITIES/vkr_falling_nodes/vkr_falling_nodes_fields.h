// The falling-block package's block field: the hook a block gets after it has fallen and
// been set down.
#pragma once

#include <functional>

#include "engine/core/custom_field.h"
#include "engine/core/geometry.h"

namespace survival::vkr_falling_nodes {

// Called with the landing position and the number of blocks fallen, after the block and
// its metadata have been set there.
using AfterFalling = std::function<void(engine::v3i pos, int depth)>;
inline constexpr engine::CustomObject<AfterFalling> kAfterFalling{"_vkr_after_falling"};

}  // namespace survival::vkr_falling_nodes
