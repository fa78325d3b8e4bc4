// The damage of a punch: the profile's damage groups scaled by the punch time and the
// target's armor groups.
#pragma once

#include <map>
#include <string>

#include "engine/core/defs.h"

namespace engine {

// Sum over the damage groups g of damage[g] * clamp(t / full_punch_time, 0, 1) *
// armor[g] / 100, rounded half away from zero; 0 when armor group `immortal` is non-zero.
double punch_damage(const ToolProfile& profile, double time_from_last_punch,
                    const std::map<std::string, double>& armor);

}  // namespace engine
