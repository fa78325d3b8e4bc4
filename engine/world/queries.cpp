/*
 * Turns lists of block names and groups into sets of content ids and scans map cells against them,
 * either over a whole box or outward from a point. Both area searches end in one shared scan,
 * which works in runs of cells along x inside one section, so that whole runs can be ruled out
 * from the section's content-id list before any cell is read. The id sets are kept between calls,
 * and the reference a search holds to one lasts only until the next set is requested.
 */
#include "engine/world/queries.h"

#include <algorithm>
#include <limits>

#include "engine/map/map.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr std::string_view kGroupPrefix = "group:";

// Neighbour coordinates are computed in 64 bits and tested here before being narrowed to a cell
// position.
bool fits_int32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Both corners count as part of the box, hence the + 1: x from 2 to 5 is 4 cells. Expects lo <= hi
// on each axis.
int64_t box_volume(v3i lo, v3i hi) {
  return (int64_t{hi.x} - lo.x + 1) * (int64_t{hi.y} - lo.y + 1) * (int64_t{hi.z} - lo.z + 1);
}

}  // namespace

// Builds a two-way mapping: ids_ lists the ids in the order they were first named, and slot_,
// indexed by content id, gives the position in that list, so a membership test is one array read.
BlockIdSet::BlockIdSet(Registry& registry, const std::vector<std::string>& names) {
  auto add = [&](ContentId id) {
    if (slot_.size() <= id) slot_.resize(size_t{id} + 1, -1);
    // An id named twice, or named directly and again through a group, keeps its first slot, so it
    // is counted once.
    if (slot_[id] >= 0) return;
    slot_[id] = static_cast<int32_t>(ids_.size());
    ids_.push_back(id);
  };
  for (const std::string& name : names) {
    if (name.compare(0, kGroupPrefix.size(), kGroupPrefix) == 0) {
      const size_t n = registry.block_count();
      for (size_t id = 0; id < n; ++id) {
        const auto cid = static_cast<ContentId>(id);
        if (registry.item_matches(registry.content_name(cid), name)) add(cid);
      }
      continue;
    }
    // A name that resolves to no registered block is dropped silently and later gets no entry in
    // the counts.
    const std::string resolved = registry.resolve_alias(name);
    if (registry.block(resolved)) add(registry.content_id(resolved));
  }
}

const BlockIdSet& Queries::id_set(const std::vector<std::string>& names) {
  Registry& registry = server_.registry();
  // While the registry is open a definition may still change, so the set is rebuilt on every call
  // and nothing kept earlier is reused.
  if (registry.window_open()) {
    id_sets_.clear();
    uncached_.emplace(registry, names);
    return *uncached_;
  }
  constexpr size_t kMaxKept = 64;  // lists come from the game's code; few are different
  if (id_sets_blocks_ != registry.block_count()) {
    id_sets_.clear();
    id_sets_blocks_ = registry.block_count();
  }
  auto it = id_sets_.find(names);
  if (it != id_sets_.end()) return it->second;
  // The whole cache is dropped when full, instead of evicting one entry: the 65th different list
  // leaves just itself. This also ends the life of references returned before.
  if (id_sets_.size() >= kMaxKept) id_sets_.clear();
  return id_sets_.emplace(names, BlockIdSet(registry, names)).first->second;
}

AreaMatches Queries::search(v3i p1, v3i p2, const std::vector<std::string>& names, bool under_air) {
  const v3i lo{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)};
  const v3i hi{std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)};
  AreaMatches out;
  const int64_t volume = box_volume(lo, hi);
  // Returns before the names are resolved, so the counts are empty too, unlike a search without
  // matches, which lists its blocks with 0.
  if (volume > kMaxSearchCells) {
    server_.engine_log(LogLevel::Error,
                       std::string(under_air ? "find_in_area_under_air" : "find_in_area") +
                           ": the box has " + std::to_string(volume) + " cells, more than " +
                           std::to_string(kMaxSearchCells));
    return out;
  }
  Registry& registry = server_.registry();
  const BlockIdSet& set = id_set(names);
  std::vector<int> counts(set.ids().size(), 0);
  Map& map = server_.map();
  auto take = [&](v3i p, ContentId id) {
    if (under_air) {
      // The top coordinate is tested first because adding 1 to it would overflow.
      if (p.y == std::numeric_limits<int32_t>::max() || map.get_id(p + v3i{0, 1, 0}) != kIdAir)
        return;
    }
    out.positions.push_back(p);
    ++counts[static_cast<size_t>(set.slot(id))];
  };
  const bool ignore_wanted = set.contains(kIdIgnore);
  // Map::in_limits, inline: asked once for every run of cells.
  const v3i limit_lo = map.limit_min(), limit_hi = map.limit_max();
  auto in_limits = [&](v3i q) {
    return q.x >= limit_lo.x && q.y >= limit_lo.y && q.z >= limit_lo.z && q.x <= limit_hi.x &&
           q.y <= limit_hi.y && q.z <= limit_hi.z;
  };
  if (!set.empty()) {
    // The sections of the box, looked up once each: the loaded ones whose content-id list
    // names none of the blocks hold no match, and their runs are skipped.
    const v3i smin = section_of(lo), smax = section_of(hi);
    const size_t nsx = static_cast<size_t>(smax.x - smin.x + 1),
                 nsy = static_cast<size_t>(smax.y - smin.y + 1),
                 nsz = static_cast<size_t>(smax.z - smin.z + 1);
    std::vector<const Section*> held(nsx * nsy * nsz, nullptr);
    std::vector<uint8_t> may_match(held.size(), 0);
    // Per section: whether its content-id list names air (a run under a row of the section
    // without it has no air over it).
    std::vector<uint8_t> may_hold_air(held.size(), 0);
    // k runs with x fastest, then y, then z; the slot computed in the scan below must follow the
    // same order.
    size_t k = 0;
    for (int32_t sz = smin.z; sz <= smax.z; ++sz)
      for (int32_t sy = smin.y; sy <= smax.y; ++sy)
        for (int32_t sx = smin.x; sx <= smax.x; ++sx, ++k) {
          const Section* s = map.loaded_section(v3i{sx, sy, sz});
          held[k] = s;
          // A section that is not loaded stays null in held, and the scan treats its cells as
          // "ignore".
          if (!s) continue;
          const std::vector<ContentId>& listed = s->content_ids();
          may_hold_air[k] = std::find(listed.begin(), listed.end(), kIdAir) != listed.end();
          for (ContentId id : s->content_ids())
            if (set.contains(id)) {
              may_match[k] = 1;
              break;
            }
        }
    // The counters are 64-bit so that stepping past a corner at the largest 32-bit coordinate ends
    // the loop instead of wrapping.
    for (int64_t z = lo.z; z <= hi.z; ++z)
      for (int64_t y = lo.y; y <= hi.y; ++y)
        // One run of cells per section along x.
        for (int64_t x = lo.x; x <= hi.x;) {
          const v3i p{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
          const v3i sp = section_of(p);
          // With x from 10 to 40 the runs are 10-15, 16-31 and 32-40.
          const int64_t run_end = std::min<int64_t>(hi.x, int64_t{section_origin(sp).x} + 15);
          const size_t slot =
              (static_cast<size_t>(sp.z - smin.z) * nsy + static_cast<size_t>(sp.y - smin.y)) *
                  nsx +
              static_cast<size_t>(sp.x - smin.x);
          const Section* s = held[slot];
          if (s && !may_match[slot]) {
            x = run_end + 1;
            continue;
          }
          // Only valid below the section's top row: from local y 15 the cell above belongs to the
          // next section, about which this list says nothing.
          if (s && under_air && !may_hold_air[slot] && floor_mod(p.y, 16) != 15) {
            x = run_end + 1;
            continue;
          }
          if (s && under_air) {
            // The cells above the run: in the same section, or at its top in the section
            // above (none above the world's top cell, and none in a section not loaded).
            const int32_t base = cell_index(p);
            const Section* above = s;
            // One step up in y is 16 entries further in the id array, since x varies fastest.
            int32_t above_base = base + 16;
            if (floor_mod(p.y, 16) == 15) {
              above = p.y == std::numeric_limits<int32_t>::max()
                          ? nullptr
                          : map.loaded_section(section_of(p + v3i{0, 1, 0}));
              // From local y 15 down to local y 0 of the section above, same x and z: 15 rows of
              // 16 entries back.
              above_base = base - 15 * 16;
            }
            // The null test comes first, so p.y + 1 is not evaluated at the largest coordinate.
            if (above && !in_limits(p + v3i{0, 1, 0})) above = nullptr;
            // Most runs deep in the ground have no air over them: looked at first, in one
            // pass over the row above.
            if (above) {
              const ContentId* over = above->ids.data() + above_base;
              unsigned air = 0;
              if (run_end - x == 15)  // a whole row: a fixed length the compiler unrolls
                for (int i = 0; i < 16; ++i) air |= over[i] == kIdAir ? 1u : 0u;
              else
                for (int64_t i = 0; i <= run_end - x; ++i) air |= over[i] == kIdAir ? 1u : 0u;
              if (air == 0) above = nullptr;
            }
            if (above)
              for (int64_t cx = x; cx <= run_end; ++cx) {
                const size_t i = static_cast<size_t>(cx - x);
                const ContentId id = s->ids[static_cast<size_t>(base) + i];
                if (set.contains(id) && above->ids[static_cast<size_t>(above_base) + i] == kIdAir) {
                  out.positions.push_back(v3i{static_cast<int32_t>(cx), p.y, p.z});
                  ++counts[static_cast<size_t>(set.slot(id))];
                }
              }
          } else if (s) {
            const int32_t base = cell_index(p);
            for (int64_t cx = x; cx <= run_end; ++cx) {
              const ContentId id = s->ids[static_cast<size_t>(base + (cx - x))];
              if (set.contains(id)) take(v3i{static_cast<int32_t>(cx), p.y, p.z}, id);
            }
          } else if (ignore_wanted) {
            for (int64_t cx = x; cx <= run_end; ++cx)
              take(v3i{static_cast<int32_t>(cx), p.y, p.z}, kIdIgnore);
          }
          x = run_end + 1;
        }
  }
  // Writes an entry for every id in the set, which is how blocks with no match appear with 0.
  for (size_t i = 0; i < counts.size(); ++i)
    out.counts[registry.content_name(set.ids()[i])] += counts[i];
  return out;
}

AreaMatches Queries::find_in_area(v3i p1, v3i p2, const std::vector<std::string>& names) {
  return search(p1, p2, names, false);
}

AreaMatches Queries::find_in_area_under_air(v3i p1, v3i p2, const std::vector<std::string>& names) {
  return search(p1, p2, names, true);
}

std::optional<v3i> Queries::find_near(v3i pos, int32_t radius,
                                      const std::vector<std::string>& names) {
  if (radius < 0) {
    server_.engine_log(LogLevel::Warning, "find_near: negative radius " + std::to_string(radius));
    return std::nullopt;
  }
  const int64_t side = 2 * int64_t{radius} + 1;
  // The bound on side is checked first so that the cube fits in 64 bits. Radius 80 gives 161 cells
  // a side, 4,173,281 in all, and passes; radius 81 gives 4,330,747 and is refused.
  if (side > 1'000'000 || side * side * side > kMaxSearchCells) {
    server_.engine_log(LogLevel::Error, "find_near: radius " + std::to_string(radius) +
                                            " covers more than " + std::to_string(kMaxSearchCells) +
                                            " cells");
    return std::nullopt;
  }
  const BlockIdSet& set = id_set(names);
  if (set.empty()) return std::nullopt;
  Map& map = server_.map();
  std::optional<v3i> best;
  int64_t best_d2 = 0;
  auto visit = [&](int64_t dx, int64_t dy, int64_t dz) {
    const int64_t x = pos.x + dx, y = pos.y + dy, z = pos.z + dz;
    if (!fits_int32(x) || !fits_int32(y) || !fits_int32(z)) return;
    const v3i p{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
    if (!set.contains(map.get_id(p))) return;
    const int64_t d2 = dx * dx + dy * dy + dz * dz;
    // Cells within a shell are not visited by distance: shell 1 starts at a corner with squared
    // distance 3 and reaches a face centre with 1 later. So each match is compared with the best
    // so far, and ties are settled by position.
    if (!best || d2 < best_d2 || (d2 == best_d2 && p < *best)) {
      best = p;
      best_d2 = d2;
    }
  };
  // Shells of growing Chebyshev distance d: every cell of shell d is at least d away, so the
  // search ends once a match nearer than d is known (one exactly d away may still tie).
  for (int64_t d = 0; d <= radius; ++d) {
    // A match at offset (2, 2, 2) has squared distance 12, so shell 3 is still searched (12 >= 9)
    // and may yield (3, 0, 0) with 9; shell 4 is not (9 < 16).
    if (best && best_d2 < d * d) break;
    for (int64_t dz = -d; dz <= d; ++dz)
      for (int64_t dy = -d; dy <= d; ++dy) {
        // On the shell's z and y faces the full row along x belongs to it; elsewhere only the two
        // end cells do, the rest having been visited in smaller shells. For d = 0 this is true, so
        // the centre is visited once.
        const bool face = dz == -d || dz == d || dy == -d || dy == d;
        if (face) {
          for (int64_t dx = -d; dx <= d; ++dx) visit(dx, dy, dz);
        } else {
          visit(-d, dy, dz);
          visit(d, dy, dz);
        }
      }
  }
  return best;
}

}  // namespace engine
