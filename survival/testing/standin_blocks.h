// Test stand-ins for blocks and items of packages that are not part of the game yet (the
// grass block and grass path, the pumpkins, eternal fire, the barriers, water, redstone
// dust, lapis lazuli) and a block with a right-click handler. Each is registered only when
// its package has not registered it, so tests keep working once the real ones exist.
#pragma once

#include "engine/server/server.h"

namespace survival::testing {

// A test package to load before the digging-time pass (insert_before = "vkr_autogroup").
engine::PackageSpec standin_package();

// The stone-brick stairs, plain, mossy and cracked, each straight and in the corner forms
// "_outer" and "_inner" (facing state byte), while the stairs package is not in the game;
// load before the digging-time pass.
engine::PackageSpec stair_standin_package();

// The block "test:clickable", a grass block (group `grass_block` 1) whose right-click
// handler gives back one "vkr_core:stick".
inline constexpr const char* kClickable = "test:clickable";

}  // namespace survival::testing
