// The light flood: the two-queue decrease/increase algorithm that brings the sunlight and
// block-light banks of a grid (the map or a voxel buffer) back to the light model after
// cells changed, and the same algorithm over a whole box for a recomputation.
//
// The model, per bank:
//  - block light B: a cell that does not carry light has B = its light_source; a cell that
//    carries light has the larger of its light_source and the largest neighbour B - 1;
//  - sunlight S: a cell that does not carry light has S = 0; a cell that carries light and
//    lets sunlight through has S = 15 when the cell above has S = 15 and lets sunlight
//    through; otherwise S = the largest neighbour S - 1. Where the grid holds no cell above
//    a cell, the grid says what the sky gives there.
//  - a floor (the set_light value a voxel buffer keeps since its read) makes a cell a source
//    of that level in both banks: its value never drops below the floor.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/world/id_table.h"

namespace engine {

// The light properties of one block kind, indexed by content id.
struct LightProps {
  bool carries = false;
  bool sun_passes = false;
  uint8_t source = 0;  // 0-15
};

// The sky a cell sees when the grid holds no cell above it: that light level and whether it
// lets sunlight fall through undimmed.
struct SkyAbove {
  int sun = 0;
  bool passes = true;
};

// One held cell of a grid: its light byte, content id and what the grid needs to write it.
struct LightCell {
  uint8_t* light = nullptr;
  ContentId id = kIdIgnore;
  void* owner = nullptr;
  size_t index = 0;
};

// Work queues, kept between runs so that a single-block update allocates nothing.
struct LightQueues {
  std::vector<std::pair<v3i, uint8_t>> decrease;  // removed cell and the value it had
  std::array<std::vector<v3i>, 16> increase;      // cells to spread from, by their value
};

// Grid requirements:
//   bool at(v3i p, LightCell& c)        false when the grid holds no cell there
//   void write(LightCell& c, uint8_t b) stores a new light byte
//   uint8_t floor(v3i p, const LightCell& c)  the floor byte of the cell (0: none)
//   SkyAbove sky(v3i p)                 for a held cell whose cell above is not held
//   void for_each_held(v3i lo, v3i hi, fn(v3i, LightCell&))  the held cells of a box
template <class Grid>
class LightFlood {
 public:
  enum class Bank { Block, Sun };

  LightFlood(Grid& grid, const IdTable<LightProps>& props, LightQueues& queues)
      : grid_(grid), props_(props), q_(queues) {}

  // A computation without shadow: the sky above the top of this box gives 15 regardless.
  void set_open_sky_above(v3i bmin, v3i bmax) {
    open_sky_ = true;
    open_min_ = bmin;
    open_max_ = bmax;
  }

  // One cell changed (its block or its floor): it and everything depending on it.
  void update_cell(v3i p) {
    for (Bank bank : {Bank::Block, Bank::Sun}) {
      LightCell c;
      if (!grid_.at(p, c)) return;
      clear();
      const int old = get(bank, c);
      const int s = source(bank, p, c);
      if (old != s) put(bank, c, s);
      if (old > 0) q_.decrease.emplace_back(p, static_cast<uint8_t>(old));
      decrease(bank);
      if (s > 0) push(p, s);
      for (const v3i& d : kFaceDirs) seed(bank, p + d);
      increase(bank);
    }
  }

  // Every held cell of the box recomputed from the cells around it, and the cells outside
  // that depended on the box's old light brought back to the model. The light stored in the
  // box may not be what its neighbours were lit from (a write-back stores the buffer's
  // bytes first), so each box cell counts as having held full light: whatever may have
  // depended on it is taken away and lit again from what stays.
  void update_box(v3i bmin, v3i bmax) {
    for (Bank bank : {Bank::Block, Bank::Sun}) {
      clear();
      grid_.for_each_held(bmin, bmax, [&](v3i p, LightCell& c) {
        const int s = source(bank, p, c);
        if (get(bank, c) != s) put(bank, c, s);
        q_.decrease.emplace_back(p, uint8_t{15});
        if (s > 0) push(p, s);
      });
      decrease(bank);
      // The cells around the box shine into it.
      const v3i lo = bmin - v3i{1, 1, 1}, hi = bmax + v3i{1, 1, 1};
      const std::array<std::pair<v3i, v3i>, 6> slabs = {{
          {{lo.x, bmin.y, bmin.z}, {lo.x, bmax.y, bmax.z}},
          {{hi.x, bmin.y, bmin.z}, {hi.x, bmax.y, bmax.z}},
          {{bmin.x, lo.y, bmin.z}, {bmax.x, lo.y, bmax.z}},
          {{bmin.x, hi.y, bmin.z}, {bmax.x, hi.y, bmax.z}},
          {{bmin.x, bmin.y, lo.z}, {bmax.x, bmax.y, lo.z}},
          {{bmin.x, bmin.y, hi.z}, {bmax.x, bmax.y, hi.z}},
      }};
      for (const auto& [a, b] : slabs)
        grid_.for_each_held(a, b, [&](v3i p, LightCell& c) {
          const int v = get(bank, c);
          if (v > 0) push(p, v);
        });
      increase(bank);
    }
  }

 private:
  static int shift(Bank bank) { return bank == Bank::Block ? 4 : 0; }
  static int get(Bank bank, const LightCell& c) { return (*c.light >> shift(bank)) & 15; }
  void put(Bank bank, LightCell& c, int v) {
    const int sh = shift(bank);
    grid_.write(c, static_cast<uint8_t>((*c.light & ~(15 << sh)) | (v << sh)));
  }

  // What the cell has on its own: its light source, the sky above it, its floor.
  int source(Bank bank, v3i p, const LightCell& c) {
    const LightProps& pr = props_[c.id];
    const int floor = (grid_.floor(p, c) >> shift(bank)) & 15;
    if (bank == Bank::Block) return std::max<int>(pr.source, floor);
    if (!pr.carries) return floor;
    SkyAbove sky;
    bool has_sky = false;
    if (open_sky_ && p.y == open_max_.y && p.x >= open_min_.x && p.x <= open_max_.x &&
        p.z >= open_min_.z && p.z <= open_max_.z) {
      sky = SkyAbove{15, true};
      has_sky = true;
    } else {
      LightCell above;
      if (!grid_.at(p + v3i{0, 1, 0}, above)) {
        sky = grid_.sky(p);
        has_sky = true;
      }
    }
    if (!has_sky) return floor;
    const int from_sky =
        (sky.passes && sky.sun >= 15 && pr.sun_passes) ? 15 : std::max(0, sky.sun - 1);
    return std::max(floor, from_sky);
  }

  void clear() {
    q_.decrease.clear();
    for (auto& b : q_.increase) b.clear();
  }
  void push(v3i p, int v) { q_.increase[static_cast<size_t>(v)].push_back(p); }
  void seed(Bank bank, v3i p) {
    LightCell c;
    if (!grid_.at(p, c)) return;
    const int v = get(bank, c);
    if (v > 0) push(p, v);
  }

  // Removes the light that depended on the removed cells: a neighbour with less light than a
  // removed cell (or the sunlit cell right under a removed full-sun cell) loses its light and
  // is removed in turn; a neighbour with as much or more keeps it and shines back later.
  void decrease(Bank bank) {
    for (size_t i = 0; i < q_.decrease.size(); ++i) {
      const auto [q, removed] = q_.decrease[i];
      for (size_t k = 0; k < kFaceDirs.size(); ++k) {
        const v3i n = q + kFaceDirs[k];
        LightCell c;
        if (!grid_.at(n, c)) continue;
        const int l = get(bank, c);
        if (l == 0) continue;
        const bool below = k == 1;
        const bool dependent =
            props_[c.id].carries &&
            (l < removed || (bank == Bank::Sun && below && removed == 15 && l == 15));
        if (!dependent) {
          push(n, l);
          continue;
        }
        const int s = source(bank, n, c);
        if (s >= l) {
          push(n, l);
          continue;
        }
        put(bank, c, s);
        q_.decrease.emplace_back(n, static_cast<uint8_t>(l));
        if (s > 0) push(n, s);
      }
    }
  }

  // Spreads light from the queued cells, brightest first, so each cell settles once.
  void increase(Bank bank) {
    for (int v = 15; v >= 1; --v) {
      std::vector<v3i>& bucket = q_.increase[static_cast<size_t>(v)];
      for (size_t i = 0; i < bucket.size(); ++i) {
        const v3i q = bucket[i];
        LightCell c;
        if (!grid_.at(q, c) || get(bank, c) != v) continue;  // stale entry
        const bool q_passes = props_[c.id].sun_passes;
        for (size_t k = 0; k < kFaceDirs.size(); ++k) {
          const v3i n = q + kFaceDirs[k];
          LightCell nc;
          if (!grid_.at(n, nc)) continue;
          const LightProps& np = props_[nc.id];
          if (!np.carries) continue;
          const bool undimmed = bank == Bank::Sun && k == 1 && v == 15 && q_passes && np.sun_passes;
          const int cand = undimmed ? 15 : v - 1;
          if (cand <= get(bank, nc)) continue;
          put(bank, nc, cand);
          q_.increase[static_cast<size_t>(cand)].push_back(n);
        }
      }
      bucket.clear();
    }
  }

  Grid& grid_;
  const IdTable<LightProps>& props_;
  LightQueues& q_;
  bool open_sky_ = false;
  v3i open_min_, open_max_;
};

}  // namespace engine
