// The base terrain of every generator: per column a surface from the generator's shape,
// the biome layers (or the fixed layers of "v6"), water up to the water level, then caves
// and caverns cut into the rock. A function of the position, the world seed and the
// settings only.
//
// Layers of a column with surface h (the highest terrain cell): the biome at (x, h, z) lays
// its dust at h + 1 (when h >= water_level), its top down depth_top cells and its filler
// below; a river bed lays its riverbed down depth_riverbed cells, then the filler; deeper
// cells take the stone of the biome at their own height. Water cells take the water of the
// biome at their height, the top depth_water_top of them its water top; river beds fill
// with the river water of the biome at each height (no water top). Without the `biomes`
// switch (or with no biome registered) the "default" biome lays everything. "v6": the
// dirt-with-grass role on top (sand where h <= water_level + 1), three of dirt, then stone,
// the water role in the sea and in rivers.
//
// Caves (with the `caves` switch): cells where noise3d{offset 0, scale 1, spread (48, 24,
// 48), 2 octaves, persistence 0.5, seed 7121} > 0.55, sampled every 4 cells, below
// g - 5 for the lowest ground g among the column and its eight neighbours (so no cave opens
// under water or beside a sea floor).
// Caverns ("terrain" and "v6", with `caves`): cells where noise3d{spread (256, 96, 256),
// 3 octaves, persistence 0.5, seed 7122} exceeds a threshold of 0.6, rising to 1.2 over the
// 32 cells under a ceiling 64 cells below that lowest ground and below the water level;
// sampled every 8 cells.
// Flat: ground at mgflat_ground_level; `lakes` lowers it by floor((n - 0.45) * 20) where
// n = noise2d{spread 200, 3 octaves, persistence 0.5, seed 7131} > 0.45; `hills` raises it
// by floor((n - 0.45) * 40) where the same noise with seed 7132 exceeds 0.45.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/noise.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/biomes.h"
#include "engine/mapgen/lattice.h"
#include "engine/mapgen/mapgen_params.h"
#include "engine/mapgen/roles.h"
#include "engine/mapgen/terrain_shape.h"

namespace engine {

class BaseTerrain {
 public:
  // `biomes` decides the layers of "flat" and "terrain" (false: the "default" biome).
  BaseTerrain(const MapgenParams& params, uint64_t world_seed, const RoleIds& roles,
              const BiomeSet& biomes, bool biomes_on);

  // Fills the cells of the buffer's sections flagged in `fill` (one flag per covered
  // section, x fastest, then y, then z) with the base terrain: every id of those sections is
  // written (air where nothing else is), whatever they held before. Keeps the column data of
  // the buffer for the later passes.
  void fill(VoxelBuffer& buffer, const std::vector<uint8_t>& fill);

  // Seconds the last fill spent on the shape and layers, the climate, and the caves.
  struct Times {
    double terrain = 0, biomes = 0, caves = 0;
  };
  const Times& last_times() const { return times_; }

  // Column data of the last filled buffer (x, z inside it).
  int32_t surface_in_buffer(int32_t x, int32_t z) const { return surface_[column(x, z)]; }
  BiomeData climate_in_buffer(int32_t x, int32_t z) const;
  // The biome at a cell of the last filled buffer, the same as biome_at with the column's
  // climate; each column's choice per class of levels is made once and kept.
  BiomeId biome_in_buffer(int32_t x, int32_t y, int32_t z) {
    if (use_biomes_ && !heat_map_.empty() && x >= emin_.x && x <= emax_.x && z >= emin_.z &&
        z <= emax_.z && levels_.holds(y)) {
      const BiomeId known = levels_.known_at_column(column(x, z), y);
      if (known != BiomeLevels::kUnchosen) return known;
    }
    return choose_in_buffer(x, y, z);
  }

  // Whether the generator has a surface (not "singlenode") and biomes ("flat", "terrain").
  bool has_surface() const { return params_.kind != GeneratorKind::Singlenode; }
  bool has_biomes() const {
    return params_.kind == GeneratorKind::Flat || params_.kind == GeneratorKind::Terrain;
  }
  bool uses_biomes() const { return use_biomes_; }

  // The surface height h of a column (the highest terrain cell), as fill lays it; absent for
  // "singlenode".
  std::optional<int32_t> surface_height(int32_t x, int32_t z) const;
  // Heat and humidity of a column.
  BiomeData climate(int32_t x, int32_t z) const;
  // The biome at a position (the biome a column's layers and maps use).
  BiomeId biome_at(v3i p) const;
  BiomeId biome_at(v3i p, const BiomeData& climate) const;

 private:
  struct Run {
    int32_t y0, y1;
  };
  size_t column(int32_t x, int32_t z) const {
    return static_cast<size_t>(z - emin_.z) * static_cast<size_t>(sx_) +
           static_cast<size_t>(x - emin_.x);
  }
  void shapes(int32_t x0, int32_t z0, int nx, int nz, std::vector<ColumnShape>& out) const;
  ColumnShape flat_column(double lakes, double hills) const;
  void compute_surfaces();
  // Lays the cells above the rock of column number k (0 ... 15) of a block of sixteen
  // into block_; per run, the top of the rock below them (kept where the rock reaches into
  // the run) in rock_tops[16 * run]. Returns the highest cell laid (INT32_MIN: none).
  int32_t fill_column(int32_t x, int32_t z, int32_t k, const std::vector<Run>& runs,
                      int32_t* rock_tops);
  // Writes the runs of the sixteen columns from x0 along x into the buffer, row by row: the
  // rock from each run's bottom up to the column's rock top (tops[16 * run + column]), the
  // block's cells above it up to the highest laid.
  void write_rows(VoxelBuffer& buffer, int32_t x0, int32_t z, const std::vector<Run>& runs,
                  const int32_t* tops, int32_t laid);
  void carve(VoxelBuffer& buffer, const std::vector<uint8_t>& fill);
  // biome_in_buffer where the column's choice is not known yet.
  BiomeId choose_in_buffer(int32_t x, int32_t y, int32_t z);

  MapgenParams params_;
  const RoleIds& roles_;
  const BiomeSet& biomes_;
  bool use_biomes_;
  std::unique_ptr<TerrainShape> shape_;
  std::unique_ptr<Noise2D> lakes_, hills_, heat_, humidity_;
  std::unique_ptr<Noise3D> caves_, caverns_;

  // The buffer being filled.
  v3i emin_, emax_;
  int sx_ = 0, sy_ = 0, sz_ = 0;
  std::vector<ColumnShape> ring_;  // the buffer's columns and one more on every side
  std::vector<int32_t> surface_;   // per buffer column: h
  std::vector<int32_t> cave_top_;  // per buffer column: caves stay below this height
  std::vector<double> heat_map_, humidity_map_;
  // The cells above the rock of sixteen columns, per height a row of sixteen.
  std::vector<ContentId> block_;
  int32_t laid_lo_ = INT32_MAX;  // the lowest cell laid into block_ since it was air
  Lattice mountain_, cave_lattice_, cavern_lattice_;
  BiomeLevels levels_;
  Times times_;
};

}  // namespace engine
