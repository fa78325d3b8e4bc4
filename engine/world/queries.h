// Area searches by block names and groups, the nearest matching block, and path finding
// over standable cells (raycasts and line of sight live in raycast.h).
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"

namespace engine {

class Server;

// The cells found by an area search, in (z, y, x) order with x fastest, and per block name
// how many of them hold it. Every block the names resolved to has a count, 0 included.
struct AreaMatches {
  std::vector<v3i> positions;
  std::map<std::string, int> counts;
};

// The content ids a list of block names and "group:" entries stands for, resolved once.
class BlockIdSet {
 public:
  BlockIdSet(Registry& registry, const std::vector<std::string>& names);
  bool contains(ContentId id) const { return id < slot_.size() && slot_[id] >= 0; }
  // The index of the id in ids() (only for ids it contains).
  int32_t slot(ContentId id) const { return slot_[id]; }
  const std::vector<ContentId>& ids() const { return ids_; }
  bool empty() const { return ids_.empty(); }

 private:
  std::vector<ContentId> ids_;  // in first-named order
  std::vector<int32_t> slot_;   // content id -> index in ids_, -1 when not named
};

class Queries {
 public:
  // The largest box an area search accepts.
  static constexpr int64_t kMaxSearchCells = 4'194'304;

  explicit Queries(Server& server) : server_(server) {}

  // Cells of the inclusive box p1-p2 (any corner order) whose block is named (or is in a
  // named "group:" entry; "ignore" is matched by name). Cells not loaded read "ignore" and
  // are not loaded. A box of more than kMaxSearchCells cells logs an error and gives nothing.
  AreaMatches find_in_area(v3i p1, v3i p2, const std::vector<std::string>& names);
  // The same, keeping the cells whose cell directly above holds "air" (it may lie outside
  // the box); the counts are of the cells kept.
  AreaMatches find_in_area_under_air(v3i p1, v3i p2, const std::vector<std::string>& names);
  // The matching cell of the cube of `radius` around pos (centre included) nearest to pos by
  // Euclidean distance, equal distances in (z, y, x) order; absent when none (or for a
  // negative radius or a cube larger than kMaxSearchCells, which logs an error).
  std::optional<v3i> find_near(v3i pos, int32_t radius, const std::vector<std::string>& names);

  // The cells from start to goal (both rounded to cells and included) over standable cells:
  // a standable cell does not block movement and stands on a block that does; a start or goal
  // that is not standable is tried once one cell lower. Moves go to the four horizontal
  // neighbours (+X, -X, +Z, -Z) at the same height, up to max_jump higher (the cells above
  // the current one up to that height free) or up to max_drop lower (the cells passed on
  // the way down free), inside the box of start and goal grown by search_distance; cells not
  // loaded block. Each move costs 1 plus 1 per block of height change; A* with the Manhattan
  // distance, equal estimates taken in the order they were found. Every algorithm name
  // searches the same way. Absent when there is no such path.
  std::optional<std::vector<v3i>> find_path(v3f start, v3f goal, int32_t search_distance,
                                            int32_t max_jump, int32_t max_drop,
                                            std::string_view algorithm = "A*_noprefetch");

 private:
  AreaMatches search(v3i p1, v3i p2, const std::vector<std::string>& names, bool under_air);
  // The ids the names stand for. Once the packages have loaded the definitions no longer
  // change, so the sets of the lists searched for are kept (while the block count stays).
  const BlockIdSet& id_set(const std::vector<std::string>& names);

  Server& server_;
  std::map<std::vector<std::string>, BlockIdSet> id_sets_;
  size_t id_sets_blocks_ = 0;
  std::optional<BlockIdSet> uncached_;  // while the registry is still open
};

}  // namespace engine
