// The shape of the "terrain" generator (shared by "v6"): per column a ground height from 2D
// noises (continents and oceans, beaches, hills, plateaus, river valleys) and where the
// ground is high a mountain reach, inside which 3D noise decides which cells are solid.
//
// Noises (offset 0, scale 1, lacunarity 2, seeds mixed with the world seed):
//   continent  spread 700, 4 octaves, persistence 0.55, seed 7101
//   hills      spread 220, 3 octaves, persistence 0.5,  seed 7102
//   mountains  spread 540, 3 octaves, persistence 0.5,  seed 7103 (where mountains rise)
//   plateaus   spread 420, 2 octaves, persistence 0.5,  seed 7105
//   rivers     spread 400, 3 octaves, persistence 0.5,  seed 7106 (ridged: |n|)
//   mountain3d spread (200, 120, 200), 2 octaves, persistence 0.5, seed 7104, sampled every
//              4 cells across and 8 up and interpolated
//
// Heights with W = water_level and c = continent + 0.06 (a little more land than sea):
//   c >= 0.04: W + 1 + (c - 0.04) * 14 (plains 1 to a few blocks above the sea);
//   -0.04 <= c < 0.04: the beach ramp from W - 1.5 to W + 1;
//   c < -0.04: W - 1.5 + (c + 0.04) * 48, not below W - 32 (ocean floors down to -31);
//   hills add max(0, hills) * 16 inland; plateaus (plateau noise above 0.3, well inland)
//   rise to W + 10 ... W + 28; rivers (|rivers| < 0.025) cut beds 1 to 3.5 below W, with
//   valleys out to |rivers| = 0.07 sloping down to W - 1.
//   Mountains: reach m * 120 above the ground, m = clamp((mountains - 0.12) / 0.3) well
//   inland, none on plateaus or in river valleys; a cell at y above ground g is solid when
//   y - g < m * 120 * min(1, 0.45 + 0.55 * mountain3d), so no cell above the
//   reach is solid.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/noise.h"
#include "engine/mapgen/lattice.h"

namespace engine {

struct ColumnShape {
  int32_t ground = 0;  // every cell at or below is terrain
  double reach = 0;    // the mountain reach above the ground (0: no mountain)
  bool river = false;  // a river bed: river water fills it up to the water level
  int32_t reach_top() const { return ground + static_cast<int32_t>(reach); }
};

// The step of the mountain lattice across and up.
constexpr int kMountainStepXZ = 4;
constexpr int kMountainStepY = 8;

class TerrainShape {
 public:
  TerrainShape(uint64_t world_seed, int water_level);

  // One column from single noise samples.
  ColumnShape column(int32_t x, int32_t z) const;
  // The columns x0 ... x0 + nx - 1, z0 ... z0 + nz - 1 (index (z - z0) * nx + (x - x0)),
  // the same values as column() gives.
  void columns(int32_t x0, int32_t z0, int nx, int nz, std::vector<ColumnShape>& out) const;

  // Whether the mountain makes the cell at height y (above the ground) of the column solid,
  // with the mountain value interpolated from a lattice sampled around it.
  static bool mountain_solid(const ColumnShape& c, int32_t y, double value) {
    const double share = 0.45 + 0.55 * value;
    return static_cast<double>(y - c.ground) < c.reach * (share < 1 ? share : 1.0);
  }
  // The highest solid cell of a column, searched from `from` down (capped at the reach top);
  // the ground when no mountain cell above it is solid.
  int32_t surface(int32_t x, int32_t z, const ColumnShape& c, int32_t from) const;

  const Noise3D& mountain_noise() const { return mountain3d_; }
  int water_level() const { return water_level_; }

 private:
  ColumnShape shape_of(double continent, double hills, double mountains, double plateau,
                       double river) const;

  int water_level_;
  Noise2D continent_, hills_, mountains_, plateau_, river_;
  Noise3D mountain3d_;
};

}  // namespace engine
