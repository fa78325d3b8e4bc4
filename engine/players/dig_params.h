// Dig timing: how long a tool profile takes to dig a block of given groups and how much it
// wears, with the platform's dig_immediate shortcut.
// Part of the engine's surface for games.
#pragma once

#include "engine/core/defs.h"

namespace engine {

struct DigParams {
  bool diggable = false;
  double time = 0;  // seconds
  int wear = 0;     // added to the tool per dig
  bool operator==(const DigParams&) const = default;
};

// For each dig ability (ascending group name) whose group the block has with a time for
// its rating and whose max_level reaches the block's `level`: time = times[r] / max(1, d)
// and wear = ceil(65535 / (uses * 3^d)) (0 for uses 0), d = max_level - level; group
// dig_immediate 2 and 3 give 0.5 s and 0 s without wear. The quickest wins, the first
// found on ties; no candidate: not diggable.
DigParams dig_params(const Groups& groups, const ToolProfile& profile);

// The same for a block definition: a block whose `diggable` is false is never diggable.
DigParams dig_params(const NodeDef& def, const ToolProfile& profile);

}  // namespace engine
