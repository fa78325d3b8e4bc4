// Decoration placement. Draw order (part of the generated world, so kept stable): per
// square (z rows outer, x inner) one fraction draw, then per try the column x and z; per
// placement of a simple decoration the block, the height and the state byte; a schematic
// decoration hands the generator to the placement (rotation "random", cell chances).
#include "engine/mapgen/decorations.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/mapgen/id_rows.h"
#include "engine/mapgen/possible_biomes.h"
#include "engine/world/schematics.h"

namespace engine {

namespace {

struct Placer {
  const ResolvedDecoration& deco;
  ChunkCells& cells;
  const DecorationTools& tools;
  Pcg32& rnd;
  std::vector<ContentId>& ids;
  std::vector<uint8_t>& states;

  ContentId id(int32_t x, int32_t y, int32_t z) const { return ids[cells.buffer.index(x, y, z)]; }

  bool neighbours_ok(int32_t x, int32_t y, int32_t z) const {
    if (deco.neighbour_count < 0) return true;
    int found = 0;
    for (int32_t dy = 0; dy <= 1; ++dy)
      for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dz == 0) continue;
          if (id_in(deco.neighbours, id(x + dx, y + dy, z + dz))) ++found;
        }
    return found >= deco.neighbour_count;
  }

  bool simple(int32_t x, int32_t y, int32_t z) {
    const ContentId block =
        deco.blocks[static_cast<size_t>(rnd.next(0, static_cast<int64_t>(deco.blocks.size()) - 1))];
    const int height = static_cast<int>(rnd.next(deco.height, deco.height_max));
    const uint8_t state = static_cast<uint8_t>(rnd.next(deco.state, deco.state_max));
    bool placed = false;
    cells.touch({x, y + 1, z}, {x, y + height, z});
    struct Refresh {
      const Placer& p;
      v3i lo, hi;
      ~Refresh() {
        if (p.tools.floors) p.tools.floors->refresh(lo, hi);
      }
    } refresh{*this, {x, y + 1, z}, {x, y + height, z}};
    for (int k = 1; k <= height; ++k) {
      const v3i p{x, y + k, z};
      if (!cells.buffer.contains(p)) break;
      const size_t i = cells.buffer.index(p);
      if (cells.is_held(i) || (!deco.flags.force && ids[i] != kIdAir)) break;
      ids[i] = block;
      states[i] = state;
      placed = true;
    }
    return placed;
  }

  bool schematic(int32_t x, int32_t y, int32_t z) {
    PlaceFlags flags{deco.flags.centre_x, deco.flags.centre_y, deco.flags.centre_z};
    // The cells the placement may write: the box of the schematic centred as asked, turned
    // either way (a half turn covers the same box as none, three quarters as one).
    const v3i corner{x, y + deco.offset_y, z};
    const PlacementBox straight = placement_box(corner, *deco.schematic, 0, flags);
    const PlacementBox turned = placement_box(corner, *deco.schematic, 1, flags);
    const v3i lo{std::min(straight.min.x, turned.min.x), std::min(straight.min.y, turned.min.y),
                 std::min(straight.min.z, turned.min.z)};
    const v3i hi{std::max(straight.max.x, turned.max.x), std::max(straight.max.y, turned.max.y),
                 std::max(straight.max.z, turned.max.z)};
    cells.touch(lo, hi);
    struct Refresh {
      const Placer& p;
      v3i lo, hi;
      ~Refresh() {
        if (p.tools.floors) p.tools.floors->refresh(lo, hi);
      }
    } refresh{*this, lo, hi};
    const auto result = tools.schematics.place_schematic_on_buffer(
        cells.buffer, corner, *deco.schematic, deco.rotation, deco.replacements, deco.flags.force,
        flags, &rnd,
        /*report_unknown=*/false);
    // Cells holding pending writes keep them. The schematic wrote only inside its box, whose
    // cells lie between the buffer indices of its clipped corners: the held cells there
    // (the list is in buffer order) are restored; the others hold their writes still.
    const std::vector<size_t>& held = tools.held_cells;
    if (!held.empty()) {
      const v3i emin = cells.buffer.emin(), emax = cells.buffer.emax();
      auto clip = [&](v3i p) {
        return v3i{std::clamp(p.x, emin.x, emax.x), std::clamp(p.y, emin.y, emax.y),
                   std::clamp(p.z, emin.z, emax.z)};
      };
      const size_t first = cells.buffer.index(clip(lo)), last = cells.buffer.index(clip(hi));
      for (auto it = std::lower_bound(held.begin(), held.end(), first);
           it != held.end() && *it <= last; ++it) {
        const size_t k = static_cast<size_t>(it - held.begin());
        ids[*it] = tools.held_ids[k];
        states[*it] = tools.held_states[k];
      }
    }
    return result.has_value();
  }

  // Whether the decoration may stand on the cell, and then the placement.
  void try_cell(int32_t x, int32_t y, int32_t z, std::vector<v3i>& notices) {
    if (y >= deco.y_min && y <= deco.y_max &&
        (!deco.biome_list || !cells.biome || id_in(deco.biomes, cells.biome(x, y + 1, z))) &&
        neighbours_ok(x, y, z)) {
      const bool placed =
          deco.type == DecorationType::Simple ? simple(x, y, z) : schematic(x, y, z);
      if (placed && deco.notify) notices.push_back({x, y, z});
    }
  }

  // Tries one column: every place-on cell it offers (the highest only, or all floors).
  void column(int32_t x, int32_t z, std::vector<v3i>& notices) {
    if (tools.floors) {
      // The floors are the cells the scan below stops at; a placement refreshes them, so
      // the next one is searched under y in the list as it stands then.
      const std::vector<int32_t>* floors = &tools.floors->column(x, z);
      for (size_t k = 0; k < floors->size();) {
        const int32_t y = (*floors)[k];
        if (!id_in(deco.place_on, id(x, y, z))) {
          ++k;
          continue;
        }
        try_cell(x, y, z, notices);
        if (!deco.flags.all_floors) return;
        floors = &tools.floors->column(x, z);
        k = 0;
        while (k < floors->size() && (*floors)[k] >= y) ++k;
      }
      return;
    }
    for (int32_t y = cells.maxp.y; y >= cells.minp.y; --y) {
      const ContentId here = id(x, y, z);
      if (here == kIdAir || !id_in(deco.place_on, here)) continue;
      const ContentId above = id(x, y + 1, z);
      if (above != kIdAir && !id_in(tools.liquids, above)) continue;
      try_cell(x, y, z, notices);
      if (!deco.flags.all_floors) return;
    }
  }
};

bool is_floor(const std::vector<ContentId>& ids, const IdSet& liquids, size_t i, size_t above) {
  return ids[i] != kIdAir && (ids[above] == kIdAir || id_in(liquids, ids[above]));
}

}  // namespace

void DecorationFloors::start(const ChunkCells& cells, const IdSet& liquids,
                             const LevelBlocks* levels) {
  cells_ = &cells;
  liquids_ = &liquids;
  levels_ = levels;
  built_ = false;
}

void DecorationFloors::build() {
  built_ = true;
  const ChunkCells& cells = *cells_;
  const IdSet& liquids = *liquids_;
  const LevelBlocks* const levels = levels_;
  minp_ = cells.minp;
  maxp_ = cells.maxp;
  width_ = cells.width();
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(maxp_.z - minp_.z + 1);
  columns_.resize(count);
  // Every column at once, row by row in the buffer's order (a column alone steps through
  // memory a whole row at a time): the same lists as scanning each column when first asked
  // for, since every placement refreshes the columns it may have changed.
  for (std::vector<int32_t>& col : columns_) col.clear();
  const std::vector<ContentId>& ids = cells.buffer.ids();
  const size_t stride = static_cast<size_t>(cells.buffer.extent().x);
  const size_t n = static_cast<size_t>(width_);
  // Per level of the chunk: the liquids that may stand there (without the record of the
  // levels' blocks: not known, nor with more than a few).
  level_liquids_.assign(static_cast<size_t>(maxp_.y - minp_.y + 1), LevelLiquids{});
  if (levels) {
    std::vector<ContentId> one(1);
    for (int32_t y = minp_.y; y <= maxp_.y; ++y) {
      LevelLiquids& l = level_liquids_[static_cast<size_t>(y - minp_.y)];
      l.count = 0;
      for (size_t id = 0; id < liquids.size() && l.known(); ++id) {
        if (!liquids[id]) continue;
        one[0] = static_cast<ContentId>(id);
        if (!levels->any(one, y, y)) continue;
        if (l.count < LevelLiquids::kMost) l.ids[l.count] = one[0];
        l.count = static_cast<uint8_t>(l.count + 1);
      }
    }
  }
  for (int32_t z = minp_.z; z <= maxp_.z; ++z) {
    std::vector<int32_t>* const row_cols =
        columns_.data() + static_cast<size_t>(z - minp_.z) * static_cast<size_t>(width_);
    // Whether the row above holds one block, and whether it holds air: the row of the step
    // before, read once.
    const ContentId* const top = ids.data() + cells.buffer.index(minp_.x, maxp_.y + 1, z);
    bool above_one = ids_uniform(top, n);
    bool above_air = ids_hold(top, n, kIdAir);
    for (int32_t y = maxp_.y; y >= minp_.y; --y) {
      const size_t i = cells.buffer.index(minp_.x, y, z);
      const ContentId* const here = ids.data() + i;
      const ContentId* const above = here + stride;
      const bool here_one = ids_uniform(here, n);
      const bool here_air = here_one ? here[0] == kIdAir : ids_hold(here, n, kIdAir);
      const bool both_one = here_one && above_one;
      // A row under a row without air (the top row's above lies beyond the record) and
      // without a liquid holds no floor: rock under rock, ores or not.
      // The liquids over the row (the top row's above lies beyond the record).
      const LevelLiquids* liquid_above =
          y == maxp_.y ? nullptr : &level_liquids_[static_cast<size_t>(y + 1 - minp_.y)];
      if (liquid_above && !liquid_above->known()) liquid_above = nullptr;
      const bool above_open = above_air || !liquid_above || liquid_above->count > 0;
      above_one = here_one;
      above_air = here_air;
      // A row of one block under a row of one block (air over air, rock under rock: most
      // rows) is all floors or none.
      if (both_one) {
        if (n > 0 && is_floor(ids, liquids, i, i + stride))
          for (size_t k = 0; k < n; ++k) row_cols[k].push_back(y);
        continue;
      }
      if (!above_open) continue;
      for (size_t b = 0; b < n; b += 16) {
        // With the liquids over the row known, a floor is a cell that is not air under air
        // or one of them: sixteen cells at a time.
        if (liquid_above && b + 16 <= n) {
          using namespace id_rows_detail;
          const Lanes a_lo = lanes_at(above + b), a_hi = lanes_at(above + b + 8);
          Mask open_lo = a_lo == kIdAir, open_hi = a_hi == kIdAir;
          for (uint8_t k = 0; k < liquid_above->count; ++k) {
            open_lo |= a_lo == liquid_above->ids[k];
            open_hi |= a_hi == liquid_above->ids[k];
          }
          const Mask lo = (lanes_at(here + b) != kIdAir) & open_lo;
          const Mask hi = (lanes_at(here + b + 8) != kIdAir) & open_hi;
          if (none_set(lo | hi)) continue;
          for (size_t k = 0; k < 8; ++k)
            if (lo[k]) row_cols[b + k].push_back(y);
          for (size_t k = 0; k < 8; ++k)
            if (hi[k]) row_cols[b + 8 + k].push_back(y);
          continue;
        }
        // Sixteen cells of one block under sixteen of one block are all floors or none.
        if (b + 16 <= n && ids_all(here + b, 16, here[b]) && ids_all(above + b, 16, above[b])) {
          if (is_floor(ids, liquids, i + b, i + b + stride))
            for (size_t k = 0; k < 16; ++k) row_cols[b + k].push_back(y);
          continue;
        }
        for (size_t k = b; k < std::min(n, b + 16); ++k)
          if (is_floor(ids, liquids, i + k, i + k + stride)) row_cols[k].push_back(y);
      }
    }
  }
  made_.assign(count, 1);
}

void DecorationFloors::scan(int32_t x, int32_t z, int32_t y_top, int32_t y_bottom,
                            std::vector<int32_t>& out) const {
  const std::vector<ContentId>& ids = cells_->buffer.ids();
  const size_t stride = static_cast<size_t>(cells_->buffer.extent().x);
  size_t i = cells_->buffer.index(x, y_top, z);
  for (int32_t y = y_top; y >= y_bottom; --y, i -= stride)
    if (is_floor(ids, *liquids_, i, i + stride)) out.push_back(y);
}

const std::vector<int32_t>& DecorationFloors::column(int32_t x, int32_t z) {
  if (!built_) build();
  const size_t c = static_cast<size_t>(z - minp_.z) * static_cast<size_t>(width_) +
                   static_cast<size_t>(x - minp_.x);
  std::vector<int32_t>& col = columns_[c];
  if (!made_[c]) {
    col.clear();
    scan(x, z, maxp_.y, minp_.y, col);
    made_[c] = 1;
  }
  return col;
}

void DecorationFloors::refresh(v3i lo, v3i hi) {
  // Not made yet: made from the cells as they stand when first asked for.
  if (!built_) return;
  // A write at height y changes whether y and y - 1 are floors.
  const int32_t x0 = std::max(lo.x, minp_.x), x1 = std::min(hi.x, maxp_.x);
  const int32_t z0 = std::max(lo.z, minp_.z), z1 = std::min(hi.z, maxp_.z);
  const int32_t y0 = std::max(lo.y - 1, minp_.y), y1 = std::min(hi.y, maxp_.y);
  if (x0 > x1 || z0 > z1 || y0 > y1) return;
  for (int32_t z = z0; z <= z1; ++z)
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t c = static_cast<size_t>(z - minp_.z) * static_cast<size_t>(width_) +
                       static_cast<size_t>(x - minp_.x);
      if (!made_[c]) continue;  // made from the cells as they stand when first asked for
      std::vector<int32_t>& col = columns_[c];
      scratch_.clear();
      size_t k = 0;
      for (; k < col.size() && col[k] > y1; ++k) scratch_.push_back(col[k]);
      scan(x, z, y1, y0, scratch_);
      while (k < col.size() && col[k] >= y0) ++k;
      for (; k < col.size(); ++k) scratch_.push_back(col[k]);
      col.swap(scratch_);
    }
}

void place_decoration(const ResolvedDecoration& deco, size_t index, ChunkCells& cells,
                      const DecorationTools& tools, std::vector<v3i>& notices) {
  if (deco.type == DecorationType::Simple ? deco.blocks.empty() : !deco.schematic) return;
  // Listed for biomes none of which the cells over the chunk's floors can have (or with no
  // floor height inside the chunk): nothing to place.
  if (deco.biome_list && cells.biome && cells.possible) {
    const int32_t lo = std::max(cells.minp.y, deco.y_min), hi = std::min(cells.maxp.y, deco.y_max);
    if (lo > hi || !cells.possible->any(deco.biomes, lo + 1, hi + 1)) return;
  }
  Pcg32 rnd(static_cast<int64_t>(cells.chunk_seed) + 104729 * static_cast<int64_t>(index + 1));
  Placer placer{deco, cells, tools, rnd, cells.buffer.ids(), cells.buffer.states()};
  const int32_t w = cells.width();
  const int32_t sq = (deco.square > 0 && w % deco.square == 0) ? deco.square : w;
  const double area = static_cast<double>(sq) * sq;
  // The noise at every square's centre in one fill (the same values as one at a time).
  const int across = (w + sq - 1) / sq, deep = (cells.maxp.z - cells.minp.z + sq) / sq;
  thread_local std::vector<double> centres;
  if (deco.noise) {
    centres.resize(static_cast<size_t>(across) * static_cast<size_t>(deep));
    deco.noise->fill(cells.minp.x + sq / 2, cells.minp.z + sq / 2, across, deep, sq,
                     centres.data());
  }
  size_t square = 0;
  for (int32_t z0 = cells.minp.z; z0 <= cells.maxp.z; z0 += sq)
    for (int32_t x0 = cells.minp.x; x0 <= cells.maxp.x; x0 += sq, ++square) {
      const double share = deco.noise ? std::max(0.0, centres[square]) : deco.fill_ratio;
      // A share above 16 tries per cell is taken as 16 (a bound on the work of one square).
      const double tries = std::min(share, 16.0) * area;
      const double whole = std::floor(tries);
      int64_t count = static_cast<int64_t>(whole);
      if (rnd.next_float() < tries - whole) ++count;
      for (int64_t t = 0; t < count; ++t) {
        const int32_t x = static_cast<int32_t>(rnd.next(x0, x0 + sq - 1));
        const int32_t z = static_cast<int32_t>(rnd.next(z0, z0 + sq - 1));
        placer.column(x, z, notices);
      }
    }
}

}  // namespace engine
