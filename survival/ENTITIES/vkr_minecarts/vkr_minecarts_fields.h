// The names of the rails and carts that other packages use, and the rails' block field that
// carts read.
#pragma once

#include "engine/core/custom_field.h"

namespace survival::vkr_minecarts {

inline constexpr const char* kRail = "vkr_minecarts:rail";
inline constexpr const char* kGoldenRail = "vkr_minecarts:golden_rail";
inline constexpr const char* kGoldenRailOn = "vkr_minecarts:golden_rail_on";
inline constexpr const char* kActivatorRail = "vkr_minecarts:activator_rail";
inline constexpr const char* kActivatorRailOn = "vkr_minecarts:activator_rail_on";
inline constexpr const char* kDetectorRail = "vkr_minecarts:detector_rail";
inline constexpr const char* kDetectorRailOn = "vkr_minecarts:detector_rail_on";

// Cart items; each entity kind has the name of its item.
inline constexpr const char* kMinecart = "vkr_minecarts:minecart";
inline constexpr const char* kChestMinecart = "vkr_minecarts:chest_minecart";
inline constexpr const char* kFurnaceMinecart = "vkr_minecarts:furnace_minecart";
inline constexpr const char* kCommandBlockMinecart = "vkr_minecarts:command_block_minecart";
inline constexpr const char* kHopperMinecart = "vkr_minecarts:hopper_minecart";
inline constexpr const char* kTntMinecart = "vkr_minecarts:tnt_minecart";
// Every cart kind's name begins with this.
inline constexpr const char* kPrefix = "vkr_minecarts:";

// Block field: the speed change per second of a cart on the rail (absent or 0: friction).
inline constexpr engine::CustomField<double> kRailAcceleration{"_rail_acceleration"};

// Entity field: the seated player's name (carts and boats alike); cleared by whoever seats
// that player elsewhere.
inline constexpr const char* kDriverField = "_driver";

}  // namespace survival::vkr_minecarts
