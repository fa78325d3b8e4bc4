/*
 * Computes a column's ground height and mountain reach from five 2D noises, and finds its highest
 * solid cell with a 3D noise. Single columns and whole grids go through the same shape_of(), which
 * keeps the two paths in agreement. Its steps build on each other: base height, hills, plateau,
 * then the river cut, which comes last so that it can lower whatever the others raised. The noises
 * are set up once in the constructor and the queries are const.
 */
#include "engine/mapgen/terrain_shape.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

NoiseSpec plane(double spread, int octaves, double persistence, int32_t seed) {
  NoiseSpec s;
  s.spread_x = s.spread_y = s.spread_z = spread;
  s.octaves = octaves;
  s.persistence = persistence;
  s.seed = seed;
  return s;
}

NoiseSpec mountain_spec() {
  NoiseSpec s;
  s.spread_x = 200;
  s.spread_y = 120;
  s.spread_z = 200;
  s.octaves = 2;
  s.persistence = 0.5;
  s.seed = 7104;
  return s;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Shifts the continent noise so that land takes a little more than half of the world.
constexpr double kLandShift = 0.06;
constexpr double kRiverCore = 0.025;
constexpr double kRiverValley = 0.07;
constexpr double kMountainHeight = 120;

}  // namespace

TerrainShape::TerrainShape(uint64_t world_seed, int water_level)
    : water_level_(water_level),
      continent_(plane(700, 4, 0.55, 7101), SeedMode::WorldService, world_seed),
      hills_(plane(220, 3, 0.5, 7102), SeedMode::WorldService, world_seed),
      mountains_(plane(540, 3, 0.5, 7103), SeedMode::WorldService, world_seed),
      plateau_(plane(420, 2, 0.5, 7105), SeedMode::WorldService, world_seed),
      river_(plane(400, 3, 0.5, 7106), SeedMode::WorldService, world_seed),
      mountain3d_(mountain_spec(), SeedMode::WorldService, world_seed) {}

ColumnShape TerrainShape::shape_of(double continent, double hills, double mountains, double plateau,
                                   double river) const {
  const double w = water_level_;
  const double c = continent + kLandShift;
  double h;
  // The three pieces meet without a step: at c = 0.04 the ramp gives w - 1.5 + 0.08 * 31.25 = w +
  // 1, and at c = -0.04 both lower pieces give w - 1.5. Changing one slope or offset means
  // adjusting its neighbour.
  if (c >= 0.04) {
    h = w + 1 + (c - 0.04) * 14;
  } else if (c >= -0.04) {
    h = w - 1.5 + (c + 0.04) * 31.25;
  } else {
    h = std::max(w - 1.5 + (c + 0.04) * 48, w - 32);
  }
  const double land = clamp01((c - 0.04) / 0.2);
  h += land * std::max(0.0, hills) * 16;
  const double inland = clamp01((c - 0.12) / 0.2);
  const double plateau_share = clamp01((plateau - 0.3) / 0.08) * inland;
  if (plateau_share > 0) {
    const double top = w + 10 + clamp01((plateau - 0.3) / 0.45) * 18;
    if (top > h) h += (top - h) * plateau_share;
  }
  double m = clamp01((mountains - 0.12) / 0.3) * inland * (1 - plateau_share);
  ColumnShape out;
  const double r = std::fabs(river);
  const double bed = w - 1;
  // The test on h leaves sea floor already at or below the bed alone, so a river does not raise
  // it.
  if (r < kRiverValley && h > bed) {
    if (r < kRiverCore) {
      h = bed - (1 - r / kRiverCore) * 2.5;
      out.river = true;
      m = 0;
    } else {
      const double v = (r - kRiverCore) / (kRiverValley - kRiverCore);
      // Smoothstep is 0 at the core's edge and 1 at the valley's rim, with level ends, so the
      // valley joins both bed and land without a kink. Halfway, v = 0.5 gives s = 0.5.
      const double s = v * v * (3 - 2 * v);
      h = bed + (h - bed) * s;
      m *= v;
    }
  }
  out.ground = static_cast<int32_t>(std::floor(h));
  out.reach = m * kMountainHeight;
  return out;
}

ColumnShape TerrainShape::column(int32_t x, int32_t z) const {
  return shape_of(continent_.get(x, z), hills_.get(x, z), mountains_.get(x, z), plateau_.get(x, z),
                  river_.get(x, z));
}

void TerrainShape::columns(int32_t x0, int32_t z0, int nx, int nz,
                           std::vector<ColumnShape>& out) const {
  // A negative size counts as zero; cast directly to size_t it would become a huge number.
  const size_t n = static_cast<size_t>(std::max(0, nx)) * static_cast<size_t>(std::max(0, nz));
  out.resize(n);
  if (n == 0) return;
  std::vector<double> c(n), hi(n), mo(n), pl(n), ri(n);
  continent_.fill(x0, z0, nx, nz, 1, c.data());
  hills_.fill(x0, z0, nx, nz, 1, hi.data());
  mountains_.fill(x0, z0, nx, nz, 1, mo.data());
  plateau_.fill(x0, z0, nx, nz, 1, pl.data());
  river_.fill(x0, z0, nx, nz, 1, ri.data());
  for (size_t i = 0; i < n; ++i) out[i] = shape_of(c[i], hi[i], mo[i], pl[i], ri[i]);
}

int32_t TerrainShape::surface(int32_t x, int32_t z, const ColumnShape& c, int32_t from) const {
  const int32_t top = std::min(from, c.reach_top());
  // Past this line top is at least ground + 1, so the lattice box below is not empty.
  if (c.reach <= 0 || top <= c.ground) return c.ground;
  Lattice lattice;
  lattice.sample(mountain3d_, {x, c.ground + 1, z}, {x, top, z}, kMountainStepXZ, kMountainStepY);
  for (int32_t y = top; y > c.ground; --y)
    if (mountain_solid(c, y, lattice.at(x, y, z))) return y;
  return c.ground;
}

}  // namespace engine
