// Ore placement. Draw order (part of the generated world, so kept stable):
//   scatter: a cluster count draw only when the volume is below the rarity; per cluster the
//            low corner x, y, z, then per try x, y, z inside the cube;
//   blob:    the same count; per blob the centre x, y, z;
//   sheet:   the start height, then per column (z rows, x inner) whose noise passes, the run
//            length;
//   stratum: no draws.
#include "engine/mapgen/ores.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/mapgen/id_rows.h"
#include "engine/mapgen/possible_biomes.h"

namespace engine {

namespace {

struct OreWriter {
  const ResolvedOre& ore;
  ChunkCells& cells;
  int32_t ylo, yhi;  // the part of the ore's y range inside the chunk
  std::vector<ContentId>& ids;
  std::vector<uint8_t>& states;
  LevelBlocks& present;
  // Per level ylo ... yhi: whether one of the hosts may stand there (and, with a biome
  // list, one of the biomes can). Worked out when the rule starts; its own writes never
  // change it (a cell it turns held a host at that level).
  const uint8_t* host_level;

  bool host_at(int32_t y) const { return host_level[y - ylo] != 0; }
  bool any_host(int32_t y0, int32_t y1) const {
    for (int32_t y = std::max(y0, ylo), end = std::min(y1, yhi); y <= end; ++y)
      if (host_at(y)) return true;
    return false;
  }

  // A cell of the chunk inside the ore's y range, at buffer index i. The cheapest test,
  // the host, goes first: most cells fail it.
  void place_at(size_t i, int32_t x, int32_t y, int32_t z) const {
    if (!id_in(ore.hosts, ids[i]) || cells.is_held(i)) return;
    if (ore.biome_list && cells.biome && !id_in(ore.biomes, cells.biome(x, y, z))) return;
    ids[i] = ore.ore;
    states[i] = ore.state;
    present.add(ore.ore, y);
  }
  // The cells x0 ... x1 of one row from buffer index i (inside the chunk and the ore's y
  // range): the host test on raw pointers first, which most rows mostly fail or pass, then
  // the whole test for the cells that pass it.
  void place_row(size_t i, int32_t x0, int32_t x1, int32_t y, int32_t z) const {
    ContentId* const id = ids.data();
    const uint8_t* const host = ore.hosts.data();
    const size_t host_count = ore.hosts.size();
    // Without a biome list every host cell that holds no pending write turns: one pass with
    // no calls (a row of a chunk with pending writes tests their bytes in the same pass).
    if (!(ore.biome_list && cells.biome)) {
      uint8_t* const state = states.data();
      const ContentId o = ore.ore;
      const uint8_t st = ore.state;
      bool placed = false;
      if (cells.any_held) {
        const uint8_t* const held = cells.held.data();
        for (int32_t x = x0; x <= x1; ++x, ++i) {
          const ContentId v = id[i];
          if (v >= host_count || host[v] == 0 || held[i] != 0) continue;
          id[i] = o;
          state[i] = st;
          placed = true;
        }
      } else {
        for (int32_t x = x0; x <= x1; ++x, ++i) {
          const ContentId v = id[i];
          if (v >= host_count || host[v] == 0) continue;
          id[i] = o;
          state[i] = st;
          placed = true;
        }
      }
      if (placed) present.add(o, y);
      return;
    }
    // With a biome list: the host and the pending write first, then the biome of the cells
    // that pass them.
    uint8_t* const state = states.data();
    const uint8_t* const held = cells.any_held ? cells.held.data() : nullptr;
    bool placed = false;
    for (int32_t x = x0; x <= x1; ++x, ++i) {
      const ContentId v = id[i];
      if (v >= host_count || host[v] == 0 || (held && held[i] != 0)) continue;
      if (!id_in(ore.biomes, cells.biome(x, y, z))) continue;
      id[i] = ore.ore;
      state[i] = ore.state;
      placed = true;
    }
    if (placed) present.add(ore.ore, y);
  }
  void place(int32_t x, int32_t y, int32_t z) const {
    if (y < ylo || y > yhi || !cells.in_chunk(x, y, z) || !host_at(y)) return;
    place_at(cells.buffer.index(x, y, z), x, y, z);
  }
  // The cells y0 ... y1 of column (x, z) of the chunk, clipped to the ore's y range.
  void place_column(int32_t x, int32_t z, int32_t y0, int32_t y1) const {
    y0 = std::max(y0, ylo);
    y1 = std::min(y1, yhi);
    if (y0 > y1) return;
    const size_t stride = static_cast<size_t>(cells.buffer.extent().x);
    size_t i = cells.buffer.index(x, y0, z);
    for (int32_t y = y0; y <= y1; ++y, i += stride)
      if (host_at(y)) place_at(i, x, y, z);
  }
};

int64_t cluster_count(const ResolvedOre& ore, int64_t volume, Pcg32& rnd) {
  const int64_t rarity = std::max(1, ore.rarity);
  if (volume >= rarity) return volume / rarity;
  return rnd.next(0, rarity - 1) < volume ? 1 : 0;
}

void scatter(const OreWriter& w, int64_t volume, Pcg32& rnd) {
  const ResolvedOre& ore = w.ore;
  const v3i lo = w.cells.minp, hi = w.cells.maxp;
  const int32_t cs = std::max(1, ore.cluster_size);
  const int64_t n = cluster_count(ore, volume, rnd);
  for (int64_t k = 0; k < n; ++k) {
    const int32_t x0 = static_cast<int32_t>(rnd.next(lo.x, std::max(lo.x, hi.x - cs + 1)));
    const int32_t y0 = static_cast<int32_t>(rnd.next(w.ylo, std::max(w.ylo, w.yhi - cs + 1)));
    const int32_t z0 = static_cast<int32_t>(rnd.next(lo.z, std::max(lo.z, hi.z - cs + 1)));
    for (int t = 0; t < ore.per_cluster; ++t) {
      const int32_t x = static_cast<int32_t>(rnd.next(x0, x0 + cs - 1));
      const int32_t y = static_cast<int32_t>(rnd.next(y0, y0 + cs - 1));
      const int32_t z = static_cast<int32_t>(rnd.next(z0, z0 + cs - 1));
      w.place(x, y, z);
    }
  }
}

void blob(const OreWriter& w, int64_t volume, Pcg32& rnd) {
  const ResolvedOre& ore = w.ore;
  const v3i lo = w.cells.minp, hi = w.cells.maxp;
  const int32_t cs = std::max(1, ore.cluster_size);
  const int64_t n = cluster_count(ore, volume, rnd);
  // Every centre is drawn first (the same draws in the same order). A blob turns the same
  // cells whatever blobs came before it (a host cell turns into the ore, which stays; the
  // hosts found at each level only grow), so the blobs are then placed from the lowest z
  // up: neighbouring blobs share the buffer's planes while they are in the cache.
  std::vector<v3i> centres(static_cast<size_t>(std::max<int64_t>(0, n)));
  for (v3i& c : centres) {
    c.x = static_cast<int32_t>(rnd.next(lo.x, hi.x));
    c.y = static_cast<int32_t>(rnd.next(w.ylo, w.yhi));
    c.z = static_cast<int32_t>(rnd.next(lo.z, hi.z));
  }
  std::stable_sort(centres.begin(), centres.end(),
                   [](const v3i& a, const v3i& b) { return a.z != b.z ? a.z < b.z : a.y < b.y; });
  const int32_t a = cs / 2;
  // Within distance cs / 2 of the centre: 4 (dx² + dy² + dz²) <= cs² (the same test in whole
  // numbers), so the row at (dy, dz) from the centre holds the cells with |dx| <= m, -1 for a
  // row outside: the same for every blob of the rule, worked out once.
  const int64_t cs2 = int64_t{cs} * cs;
  std::vector<int32_t> half(static_cast<size_t>(cs) * static_cast<size_t>(cs), -1);
  for (int32_t dz = -a; dz < cs - a; ++dz)
    for (int32_t dy = -a; dy < cs - a; ++dy) {
      const int64_t rest = cs2 - 4 * (int64_t{dy} * dy + int64_t{dz} * dz);
      if (rest < 0) continue;
      int64_t m = static_cast<int64_t>(std::sqrt(static_cast<double>(rest) / 4.0));
      while (4 * (m + 1) * (m + 1) <= rest) ++m;
      while (m > 0 && 4 * m * m > rest) --m;
      half[static_cast<size_t>(dz + a) * static_cast<size_t>(cs) + static_cast<size_t>(dy + a)] =
          static_cast<int32_t>(m);
    }
  const VoxelBuffer& buffer = w.cells.buffer;
  const size_t stride_y = static_cast<size_t>(buffer.extent().x);
  for (const v3i& c : centres) {
    const int32_t cx = c.x, cy = c.y, cz = c.z;
    // The cube clipped to the chunk and the ore's y range once, not per cell.
    const int32_t x0 = std::max(cx - a, lo.x), x1 = std::min(cx - a + cs - 1, hi.x);
    const int32_t y0 = std::max(cy - a, w.ylo), y1 = std::min(cy - a + cs - 1, w.yhi);
    const int32_t z0 = std::max(cz - a, lo.z), z1 = std::min(cz - a + cs - 1, hi.z);
    if (!w.any_host(y0, y1)) continue;
    for (int32_t z = z0; z <= z1; ++z) {
      const int32_t* const rows =
          half.data() + static_cast<size_t>(z - cz + a) * static_cast<size_t>(cs);
      size_t i = buffer.index(cx, y0, z);
      for (int32_t y = y0; y <= y1; ++y, i += stride_y) {
        const int32_t m = rows[y - cy + a];
        if (m < 0 || !w.host_at(y)) continue;
        const int32_t xa = std::max(x0, cx - m), xb = std::min(x1, cx + m);
        if (xa > xb) continue;
        w.place_row(i - static_cast<size_t>(cx - xa), xa, xb, y, z);
      }
    }
  }
}

void sheet(const OreWriter& w, Pcg32& rnd) {
  const ResolvedOre& ore = w.ore;
  const v3i lo = w.cells.minp, hi = w.cells.maxp;
  int32_t a = w.ylo + ore.column_max, b = w.yhi - ore.column_max;
  if (a > b) {
    a = w.ylo;
    b = w.yhi;
  }
  const int32_t y_start = static_cast<int32_t>(rnd.next(a, b));
  const int width = hi.x - lo.x + 1, depth = hi.z - lo.z + 1;
  std::vector<double> n(static_cast<size_t>(width) * static_cast<size_t>(depth), 0.0);
  if (ore.noise) ore.noise->fill(lo.x, lo.z, width, depth, 1, n.data());
  size_t k = 0;
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t x = lo.x; x <= hi.x; ++x, ++k) {
      if (!(n[k] >= ore.threshold)) continue;
      const int32_t t = static_cast<int32_t>(rnd.next(ore.column_min, ore.column_max));
      const int32_t centre = y_start + static_cast<int32_t>(std::lround(n[k]));
      const int32_t bottom =
          centre - static_cast<int32_t>(std::floor(t * (1.0 - ore.column_midpoint)));
      w.place_column(x, z, bottom, bottom + t - 1);
    }
}

void stratum(const OreWriter& w) {
  const ResolvedOre& ore = w.ore;
  const v3i lo = w.cells.minp, hi = w.cells.maxp;
  const int width = hi.x - lo.x + 1, depth = hi.z - lo.z + 1;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(depth);
  std::vector<double> mid, thick;
  if (ore.noise) {
    mid.resize(count);
    ore.noise->fill(lo.x, lo.z, width, depth, 1, mid.data());
    if (ore.thickness_noise) {
      thick.resize(count);
      ore.thickness_noise->fill(lo.x, lo.z, width, depth, 1, thick.data());
    }
  }
  size_t k = 0;
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t x = lo.x; x <= hi.x; ++x, ++k) {
      int32_t y0 = ore.y_min, y1 = ore.y_max;
      if (ore.noise) {
        const int32_t t =
            thick.empty() ? ore.thickness : static_cast<int32_t>(std::lround(thick[k]));
        if (t <= 0) continue;
        y0 = static_cast<int32_t>(std::lround(mid[k])) - floor_div(t, 2);
        y1 = y0 + t - 1;
      }
      if (w.any_host(y0, y1)) w.place_column(x, z, y0, y1);
    }
}

}  // namespace

void LevelBlocks::build(const ChunkCells& cells, size_t id_count) {
  y0_ = cells.minp.y;
  words_ = id_count / 64 + 1;
  const int32_t levels = cells.maxp.y - cells.minp.y + 1;
  bits_.assign(static_cast<size_t>(levels) * words_, 0);
  const std::vector<ContentId>& ids = cells.buffer.ids();
  const int32_t w = cells.width();
  // In the buffer's order (the bits of a level are the same whatever order its rows are
  // read in).
  for (int32_t z = cells.minp.z; z <= cells.maxp.z; ++z) {
    for (int32_t y = cells.minp.y; y <= cells.maxp.y; ++y) {
      uint64_t* level = bits_.data() + static_cast<size_t>(y - y0_) * words_;
      const size_t row = cells.buffer.index(cells.minp.x, y, z);
      // An id beyond the registry ("ignore") is no host of any ore: it is left out.
      auto note = [&](ContentId id) {
        if ((id >> 6) < words_) level[id >> 6] |= uint64_t{1} << (id & 63);
      };
      // A row of one block (the common case) is one note; otherwise sixteen cells of one
      // block are one test, and the others note each cell (setting a bit that is set needs
      // no test).
      const ContentId* const r = ids.data() + row;
      const size_t n = static_cast<size_t>(w);
      if (ids_uniform(r, n)) {
        if (n > 0) note(r[0]);
        continue;
      }
      size_t i = 0;
      for (; i + 16 <= n; i += 16) {
        if (ids_all(r + i, 16, r[i])) {
          note(r[i]);
        } else {
          for (size_t k = 0; k < 16; ++k) note(r[i + k]);
        }
      }
      for (; i < n; ++i) note(r[i]);
    }
  }
}

bool LevelBlocks::any(const std::vector<ContentId>& ids, int32_t y0, int32_t y1) const {
  for (int32_t y = y0; y <= y1; ++y) {
    const uint64_t* level = bits_.data() + static_cast<size_t>(y - y0_) * words_;
    for (ContentId id : ids)
      if ((id >> 6) < words_ && (level[id >> 6] >> (id & 63) & 1) != 0) return true;
  }
  return false;
}

void place_ore(const ResolvedOre& ore, size_t index, ChunkCells& cells, LevelBlocks& present) {
  if (!ore.active) return;
  const int32_t ylo = std::max(ore.y_min, cells.minp.y), yhi = std::min(ore.y_max, cells.maxp.y);
  if (ylo > yhi) return;
  // No host anywhere in the range: nothing to place (the ore's draws are its own).
  if (!present.any(ore.host_ids, ylo, yhi)) return;
  const int64_t volume = int64_t{cells.maxp.x - cells.minp.x + 1} *
                         (cells.maxp.z - cells.minp.z + 1) * (yhi - ylo + 1);
  // Listed for biomes none of which the chunk's cells can have: nothing to place either;
  // and within the range, no level where none of them can be.
  const PossibleBiomes* biomes = ore.biome_list && cells.biome ? cells.possible : nullptr;
  if (biomes && !biomes->any(ore.biomes, ylo, yhi)) return;
  Pcg32 rnd(static_cast<int64_t>(cells.chunk_seed) + 7919 * static_cast<int64_t>(index + 1));
  thread_local std::vector<uint8_t> host_level;
  host_level.resize(static_cast<size_t>(yhi - ylo + 1));
  for (int32_t y = ylo; y <= yhi; ++y)
    host_level[static_cast<size_t>(y - ylo)] =
        present.any(ore.host_ids, y, y) && (!biomes || biomes->any_at(ore.biomes, y)) ? 1 : 0;
  const OreWriter w{
      ore, cells, ylo, yhi, cells.buffer.ids(), cells.buffer.states(), present, host_level.data()};
  switch (ore.type) {
    case OreType::Scatter: scatter(w, volume, rnd); break;
    case OreType::Blob: blob(w, volume, rnd); break;
    case OreType::Sheet: sheet(w, rnd); break;
    case OreType::Stratum: stratum(w); break;
  }
}

}  // namespace engine
