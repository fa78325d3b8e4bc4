/*
 * Turns a block's group ratings and a tool's abilities into a dig time and wear by keeping the
 * quickest candidate, after a check of the block's own `diggable` flag where a definition is
 * given.
 */
#include "engine/players/dig_params.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int group_of(const Groups& groups, const std::string& name) {
  auto it = groups.find(name);
  return it == groups.end() ? 0 : it->second;
}

}  // namespace

DigParams dig_params(const Groups& groups, const ToolProfile& profile) {
  DigParams best;
  const int level = group_of(groups, "level");
  for (const auto& [group, ability] : profile.dig) {
    const int rating = group_of(groups, group);
    // A missing group reads as 0, so this also skips abilities for groups the block lacks.
    if (rating < 1) continue;
    auto time = ability.times.find(rating);
    if (time == ability.times.end()) continue;
    if (level > ability.max_level) continue;
    const int d = ability.max_level - level;
    DigParams candidate;
    candidate.diggable = true;
    // At d = 0 the divisor stays 1.
    candidate.time = time->second / std::max(1, d);
    // With uses 0 the division is skipped and wear stays 0.
    if (ability.uses > 0)
      candidate.wear = static_cast<int>(
          std::ceil(65535.0 / (static_cast<double>(ability.uses) * std::pow(3.0, d))));
    if (!best.diggable || candidate.time < best.time) best = candidate;
  }
  // Comes after the abilities, so at equal times the tool still wears.
  const int immediate = group_of(groups, "dig_immediate");
  if (immediate == 2 || immediate == 3) {
    DigParams candidate{true, immediate == 2 ? 0.5 : 0.0, 0};
    if (!best.diggable || candidate.time < best.time) best = candidate;
  }
  return best;
}

DigParams dig_params(const NodeDef& def, const ToolProfile& profile) {
  if (!def.diggable) return {};
  return dig_params(def.groups, profile);
}

}  // namespace engine
