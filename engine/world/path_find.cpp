// Path finding for Queries: A* over standable cells with jumps and drops.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <queue>
#include <unordered_map>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"

namespace engine {

namespace {

constexpr std::array<v3i, 4> kMoves = {v3i{1, 0, 0}, v3i{-1, 0, 0}, v3i{0, 0, 1}, v3i{0, 0, -1}};

// What the search reads of the map: a cell is free when loaded and not blocking movement,
// ground when loaded and blocking; a cell not loaded is neither.
class Terrain {
 public:
  Terrain(Map& map, Registry& registry, v3i lo, v3i hi)
      : map_(map), registry_(registry), lo_(lo), hi_(hi) {}

  bool free(v3i p) {
    const ContentId id = map_.get_id(p);
    return id != kIdIgnore && !registry_.content_def(id).blocks_movement;
  }
  bool ground(v3i p) {
    const ContentId id = map_.get_id(p);
    return id != kIdIgnore && registry_.content_def(id).blocks_movement;
  }
  bool standable(v3i p) { return free(p) && ground(p - v3i{0, 1, 0}); }
  bool in_box(v3i p) const {
    return p.x >= lo_.x && p.y >= lo_.y && p.z >= lo_.z && p.x <= hi_.x && p.y <= hi_.y &&
           p.z <= hi_.z;
  }

  // The standable cell of the column beside `from` (one step along `dir`) that a walker
  // reaches: at the same height, else the lowest one up to max_jump higher with free cells
  // above `from` up to it, or the nearest one up to max_drop lower with free cells on the
  // way down.
  std::optional<v3i> step(v3i from, v3i dir, int32_t max_jump, int32_t max_drop) {
    const v3i side = from + dir;
    if (side.x < lo_.x || side.x > hi_.x || side.z < lo_.z || side.z > hi_.z) return std::nullopt;
    if (free(side)) {
      if (ground(side - v3i{0, 1, 0})) return side;
      for (int32_t k = 1; k <= max_drop; ++k) {
        const v3i t = side - v3i{0, k, 0};
        if (!in_box(t) || !free(t)) return std::nullopt;
        if (ground(t - v3i{0, 1, 0})) return t;
      }
      return std::nullopt;
    }
    for (int32_t h = 1; h <= max_jump; ++h) {
      if (!free(from + v3i{0, h, 0})) return std::nullopt;
      const v3i t = side + v3i{0, h, 0};
      if (!in_box(t)) return std::nullopt;
      if (standable(t)) return t;
    }
    return std::nullopt;
  }

 private:
  Map& map_;
  Registry& registry_;
  v3i lo_, hi_;
};

struct OpenEntry {
  int64_t f;
  uint64_t order;  // push order: equal estimates are taken first found, first served
  int64_t g;
  uint64_t key;
  bool operator>(const OpenEntry& o) const { return f != o.f ? f > o.f : order > o.order; }
};

struct Visit {
  int64_t g;
  uint64_t parent;
  bool closed = false;
};

int64_t manhattan(v3i a, v3i b) {
  return std::llabs(int64_t{a.x} - b.x) + std::llabs(int64_t{a.y} - b.y) +
         std::llabs(int64_t{a.z} - b.z);
}

}  // namespace

std::optional<std::vector<v3i>> Queries::find_path(v3f start_pos, v3f goal_pos,
                                                   int32_t search_distance, int32_t max_jump,
                                                   int32_t max_drop, std::string_view) {
  Map& map = server_.map();
  search_distance = std::clamp(search_distance, 0, 1 << 16);
  max_jump = std::clamp(max_jump, 0, 1 << 16);
  max_drop = std::clamp(max_drop, 0, 1 << 16);
  // Positions beyond the map limits can hold nothing standable.
  const v3i lim_lo = map.limit_min(), lim_hi = map.limit_max();
  auto cell = [&](v3f p) -> std::optional<v3i> {
    if (!(std::abs(p.x) < 1e9 && std::abs(p.y) < 1e9 && std::abs(p.z) < 1e9)) return std::nullopt;
    const v3i c = cell_of(p);
    if (!map.in_limits(c)) return std::nullopt;
    return c;
  };
  std::optional<v3i> start = cell(start_pos), goal = cell(goal_pos);
  if (!start || !goal) return std::nullopt;

  Terrain probe(map, server_.registry(), lim_lo, lim_hi);
  auto settle = [&](v3i c) -> std::optional<v3i> {
    if (probe.standable(c)) return c;
    const v3i lower = c - v3i{0, 1, 0};
    if (probe.standable(lower)) return lower;
    return std::nullopt;
  };
  start = settle(*start);
  goal = settle(*goal);
  if (!start || !goal) return std::nullopt;

  const v3i grow{search_distance, search_distance, search_distance};
  const v3i lo{std::max(std::min(start->x, goal->x) - grow.x, lim_lo.x),
               std::max(std::min(start->y, goal->y) - grow.y, lim_lo.y),
               std::max(std::min(start->z, goal->z) - grow.z, lim_lo.z)};
  const v3i hi{std::min(std::max(start->x, goal->x) + grow.x, lim_hi.x),
               std::min(std::max(start->y, goal->y) + grow.y, lim_hi.y),
               std::min(std::max(start->z, goal->z) + grow.z, lim_hi.z)};
  Terrain terrain(map, server_.registry(), lo, hi);

  const uint64_t start_key = pos_key(*start), goal_key = pos_key(*goal);
  std::unordered_map<uint64_t, Visit> visits;  // looked up only, never iterated
  std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<OpenEntry>> open;
  uint64_t order = 0;
  visits[start_key] = Visit{0, start_key};
  open.push(OpenEntry{manhattan(*start, *goal), order++, 0, start_key});
  bool found = false;
  while (!open.empty()) {
    const OpenEntry e = open.top();
    open.pop();
    Visit& v = visits[e.key];
    if (v.closed || e.g != v.g) continue;  // an outdated entry
    v.closed = true;
    if (e.key == goal_key) {
      found = true;
      break;
    }
    const v3i here = pos_unkey(e.key);
    for (const v3i& dir : kMoves) {
      const std::optional<v3i> next = terrain.step(here, dir, max_jump, max_drop);
      if (!next) continue;
      const int64_t g = e.g + 1 + std::llabs(int64_t{next->y} - here.y);
      const uint64_t key = pos_key(*next);
      auto [it, fresh] = visits.try_emplace(key, Visit{g, e.key});
      if (!fresh) {
        if (it->second.closed || g >= it->second.g) continue;
        it->second.g = g;
        it->second.parent = e.key;
      }
      open.push(OpenEntry{g + manhattan(*next, *goal), order++, g, key});
    }
  }
  if (!found) return std::nullopt;
  std::vector<v3i> path;
  for (uint64_t k = goal_key;; k = visits[k].parent) {
    path.push_back(pos_unkey(k));
    if (k == start_key) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace engine
