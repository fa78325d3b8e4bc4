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

namespace engine {

namespace {

struct OreWriter {
  const ResolvedOre& ore;
  ChunkCells& cells;
  int32_t ylo, yhi;  // the part of the ore's y range inside the chunk

  void place(int32_t x, int32_t y, int32_t z) const {
    if (y < ylo || y > yhi || !cells.in_chunk(x, y, z)) return;
    const size_t i = cells.buffer.index(x, y, z);
    if (cells.is_held(i)) return;
    std::vector<ContentId>& ids = cells.buffer.ids();
    if (!id_in(ore.hosts, ids[i])) return;
    if (ore.biome_list && cells.biome && !id_in(ore.biomes, cells.biome(x, y, z))) return;
    ids[i] = ore.ore;
    cells.buffer.states()[i] = ore.state;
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
  const double radius = cs / 2.0;
  const int64_t n = cluster_count(ore, volume, rnd);
  for (int64_t k = 0; k < n; ++k) {
    const int32_t cx = static_cast<int32_t>(rnd.next(lo.x, hi.x));
    const int32_t cy = static_cast<int32_t>(rnd.next(w.ylo, w.yhi));
    const int32_t cz = static_cast<int32_t>(rnd.next(lo.z, hi.z));
    const int32_t a = cs / 2;
    for (int32_t z = cz - a; z < cz - a + cs; ++z)
      for (int32_t y = cy - a; y < cy - a + cs; ++y)
        for (int32_t x = cx - a; x < cx - a + cs; ++x) {
          const double dx = x - cx, dy = y - cy, dz = z - cz;
          if (dx * dx + dy * dy + dz * dz <= radius * radius) w.place(x, y, z);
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
      for (int32_t y = bottom; y < bottom + t; ++y) w.place(x, y, z);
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
      for (int32_t y = std::max(y0, w.ylo); y <= std::min(y1, w.yhi); ++y) w.place(x, y, z);
    }
}

}  // namespace

void place_ore(const ResolvedOre& ore, size_t index, ChunkCells& cells) {
  if (!ore.active) return;
  const int32_t ylo = std::max(ore.y_min, cells.minp.y), yhi = std::min(ore.y_max, cells.maxp.y);
  if (ylo > yhi) return;
  const int64_t volume = int64_t{cells.maxp.x - cells.minp.x + 1} *
                         (cells.maxp.z - cells.minp.z + 1) * (yhi - ylo + 1);
  Pcg32 rnd(static_cast<int64_t>(cells.chunk_seed) + 7919 * static_cast<int64_t>(index + 1));
  const OreWriter w{ore, cells, ylo, yhi};
  switch (ore.type) {
    case OreType::Scatter: scatter(w, volume, rnd); break;
    case OreType::Blob: blob(w, volume, rnd); break;
    case OreType::Sheet: sheet(w, rnd); break;
    case OreType::Stratum: stratum(w); break;
  }
}

}  // namespace engine
