#include "engine/mapgen/possible_biomes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The squared climate distance from a biome's point to the nearest and the farthest point
// of the box.
double nearest_distance(const ResolvedBiome& b, double h0, double h1, double m0, double m1) {
  const double dh = std::max({h0 - b.heat_point, 0.0, b.heat_point - h1});
  const double dm = std::max({m0 - b.humidity_point, 0.0, b.humidity_point - m1});
  return dh * dh + dm * dm;
}
double farthest_distance(const ResolvedBiome& b, double h0, double h1, double m0, double m1) {
  const double dh = std::max(std::abs(b.heat_point - h0), std::abs(b.heat_point - h1));
  const double dm = std::max(std::abs(b.humidity_point - m0), std::abs(b.humidity_point - m1));
  return dh * dh + dm * dm;
}

}  // namespace

void PossibleBiomes::build(const BiomeSet& set, int32_t y0, int32_t y1, double heat_lo,
                           double heat_hi, double humidity_lo, double humidity_hi) {
  y0_ = y0;
  y1_ = y1;
  level_set_.clear();
  sets_.clear();
  all_ = !(std::isfinite(heat_lo) && std::isfinite(heat_hi) && std::isfinite(humidity_lo) &&
           std::isfinite(humidity_hi)) ||
         y0 > y1;
  if (all_) return;
  const size_t count = set.size();
  // Per level: the biomes whose range holds it (one of them is chosen unless a blend
  // brings in a nearer one) and those whose vertical blend reaches it (chosen at some cells
  // only). Levels with the same two lists share a result.
  std::vector<BiomeId> held, blended, last_held, last_blended;
  for (int32_t y = y0; y <= y1; ++y) {
    held.clear();
    blended.clear();
    for (size_t i = 1; i < count; ++i) {
      const ResolvedBiome& b = set[static_cast<BiomeId>(i)];
      if (y >= b.y_min && y <= b.y_max)
        held.push_back(static_cast<BiomeId>(i));
      else if (b.blend > 0 && y > b.y_max && y <= b.y_max + b.blend)
        blended.push_back(static_cast<BiomeId>(i));
    }
    if (!sets_.empty() && held == last_held && blended == last_blended) {
      level_set_.push_back(static_cast<uint32_t>(sets_.size() - 1));
      continue;
    }
    std::vector<BiomeId> possible;
    if (held.empty()) {
      possible.push_back(kDefaultBiome);  // chosen where no blend reaches
      possible.insert(possible.end(), blended.begin(), blended.end());
    } else {
      // The chosen biome is no farther than the nearest held biome, whatever the climate:
      // every biome whose nearest point lies beyond the smallest farthest distance of the
      // held ones is never chosen (a margin far above rounding keeps ties).
      double bound = farthest_distance(set[held[0]], heat_lo, heat_hi, humidity_lo, humidity_hi);
      for (BiomeId id : held)
        bound =
            std::min(bound, farthest_distance(set[id], heat_lo, heat_hi, humidity_lo, humidity_hi));
      bound += 1e-9 * (1.0 + bound);
      auto keep = [&](BiomeId id) {
        if (nearest_distance(set[id], heat_lo, heat_hi, humidity_lo, humidity_hi) <= bound)
          possible.push_back(id);
      };
      for (BiomeId id : held) keep(id);
      for (BiomeId id : blended) keep(id);
    }
    sets_.push_back(std::move(possible));
    level_set_.push_back(static_cast<uint32_t>(sets_.size() - 1));
    last_held.swap(held);
    last_blended.swap(blended);
  }
}

bool PossibleBiomes::any_at(const IdSet& wanted, int32_t y) const {
  if (all_ || y < y0_ || y > y1_) return true;
  for (BiomeId id : sets_[level_set_[static_cast<size_t>(y - y0_)]])
    if (id_in(wanted, id)) return true;
  return false;
}

bool PossibleBiomes::any(const IdSet& wanted, int32_t y0, int32_t y1) const {
  if (all_) return true;
  // Levels sharing a result are tested once.
  uint32_t last = UINT32_MAX;
  for (int32_t y = y0; y <= y1; ++y) {
    if (y < y0_ || y > y1_) return true;
    const uint32_t s = level_set_[static_cast<size_t>(y - y0_)];
    if (s == last) continue;
    last = s;
    if (any_at(wanted, y)) return true;
  }
  return false;
}

}  // namespace engine
