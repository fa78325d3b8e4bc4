// The fire package's names and the ignition hook that blocks offer to the fire starters.
#pragma once

#include <functional>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"

namespace survival {

// Called by a fire starter with the igniting player and the pointed target; true when the
// hook placed fire itself, false when the starter is to place its ordinary fire.
using OnIgnite =
    std::function<bool(const engine::ObjectRef& player, const engine::PointedThing& pointed)>;

namespace vkr_fire {
// The block field holding the ignition hook (an object field).
inline constexpr engine::CustomObject<OnIgnite> kOnIgnite{"_on_ignite"};
inline constexpr const char* kFire = "vkr_fire:fire";
inline constexpr const char* kEternalFire = "vkr_fire:eternal_fire";
}  // namespace vkr_fire

}  // namespace survival
