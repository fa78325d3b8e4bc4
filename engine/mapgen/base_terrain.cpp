#include "engine/mapgen/base_terrain.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace engine {

namespace {

// Fields not set here keep the defaults of NoiseSpec. The seed tells the noises of one world
// apart: lakes and hills share the same spreads and octaves and differ only by 7131 and 7132.
NoiseSpec spec(double sx, double sy, double sz, int octaves, int32_t seed) {
  NoiseSpec s;
  s.spread_x = sx;
  s.spread_y = sy;
  s.spread_z = sz;
  s.octaves = octaves;
  s.persistence = 0.5;
  s.seed = seed;
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A cell becomes cave air when its noise value lies strictly above this.
constexpr double kCaveThreshold = 0.55;
// The limit deep inside a cavern; near the ceiling carve() raises it.
constexpr double kCavernThreshold = 0.6;
// Caves stay below the lowest ground of the 3 x 3 columns around, less this depth.
constexpr int32_t kCaveRoof = 5;
// Distance of the cavern ceiling below the lower of that ground and the water level.
constexpr int32_t kCavernRoof = 64;
// Number of cells under the ceiling over which the cavern threshold eases down to its base value.
constexpr int32_t kCavernRamp = 32;

}  // namespace

BaseTerrain::BaseTerrain(const MapgenParams& params, uint64_t world_seed, const RoleIds& roles,
                         const BiomeSet& biomes, bool biomes_on)
    : params_(params), roles_(roles), biomes_(biomes) {
  use_biomes_ = has_biomes() && biomes_on && biomes.any_registered();
  // A null shape_ marks the flat columns: shapes(), surface_height(), fill() and carve() branch on
  // the pointer, not on the kind.
  if (params.kind == GeneratorKind::Terrain || params.kind == GeneratorKind::V6)
    shape_ = std::make_unique<TerrainShape>(world_seed, params.water_level);
  lakes_ =
      std::make_unique<Noise2D>(spec(200, 200, 200, 3, 7131), SeedMode::WorldService, world_seed);
  hills_ =
      std::make_unique<Noise2D>(spec(200, 200, 200, 3, 7132), SeedMode::WorldService, world_seed);
  heat_ = std::make_unique<Noise2D>(heat_noise_spec(), SeedMode::WorldService, world_seed);
  humidity_ = std::make_unique<Noise2D>(humidity_noise_spec(), SeedMode::WorldService, world_seed);
  caves_ = std::make_unique<Noise3D>(spec(48, 24, 48, 2, 7121), SeedMode::WorldService, world_seed);
  caverns_ =
      std::make_unique<Noise3D>(spec(256, 96, 256, 3, 7122), SeedMode::WorldService, world_seed);
}

// ---- columns ----

ColumnShape BaseTerrain::flat_column(double lakes, double hills) const {
  ColumnShape c;
  c.ground = params_.flat_ground_level;
  // Lakes and hills are independent and may both act on a column. With both noises at 0.72, the
  // lake lowers the ground by floor(0.27 * 20) = 5 and the hill raises it by floor(0.27 * 40) =
  // 10. Just above 0.45 the floor gives 0, so the edges start level.
  if (params_.flat_flags.lakes && lakes > 0.45)
    c.ground -= static_cast<int32_t>(std::floor((lakes - 0.45) * 20));
  if (params_.flat_flags.hills && hills > 0.45)
    c.ground += static_cast<int32_t>(std::floor((hills - 0.45) * 40));
  return c;
}

void BaseTerrain::shapes(int32_t x0, int32_t z0, int nx, int nz,
                         std::vector<ColumnShape>& out) const {
  if (shape_) {
    shape_->columns(x0, z0, nx, nz, out);
    return;
  }
  const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(nz);
  // The noise of a switched-off feature is not sampled; its zeros stay under the 0.45 limit.
  // Results are stored x fastest, as in the other per-column arrays.
  std::vector<double> lakes(n, 0.0), hills(n, 0.0);
  if (params_.flat_flags.lakes) lakes_->fill(x0, z0, nx, nz, 1, lakes.data());
  if (params_.flat_flags.hills) hills_->fill(x0, z0, nx, nz, 1, hills.data());
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = flat_column(lakes[i], hills[i]);
}

std::optional<int32_t> BaseTerrain::surface_height(int32_t x, int32_t z) const {
  if (!has_surface()) return std::nullopt;
  // Both noises are evaluated whatever the flags say; flat_column ignores the one that is off.
  if (!shape_) return flat_column(lakes_->get(x, z), hills_->get(x, z)).ground;
  const ColumnShape c = shape_->column(x, z);
  return shape_->surface(x, z, c, c.reach_top());
}

BiomeData BaseTerrain::climate(int32_t x, int32_t z) const {
  // The biome id is a placeholder: biome_at() takes heat and humidity from this record and picks
  // the biome itself.
  return BiomeData{kDefaultBiome, heat_->get(x, z), humidity_->get(x, z)};
}

BiomeData BaseTerrain::climate_in_buffer(int32_t x, int32_t z) const {
  // fill() clears the maps and refills them only with biomes in use, so they are empty before the
  // first fill and whenever biomes are off.
  if (heat_map_.empty()) return climate(x, z);
  const size_t c = column(x, z);
  return BiomeData{kDefaultBiome, heat_map_[c], humidity_map_[c]};
}

BiomeId BaseTerrain::choose_in_buffer(int32_t x, int32_t y, int32_t z) {
  if (!use_biomes_) return kDefaultBiome;
  if (heat_map_.empty() || x < emin_.x || x > emax_.x || z < emin_.z || z > emax_.z ||
      !levels_.holds(y))
    return biome_at({x, y, z}, climate_in_buffer(x, z));
  const size_t c = column(x, z);
  return levels_.at_column(c, heat_map_[c], humidity_map_[c], x, y, z);
}

BiomeId BaseTerrain::biome_at(v3i p) const {
  if (!use_biomes_) return kDefaultBiome;
  return biome_at(p, climate(p.x, p.z));
}

BiomeId BaseTerrain::biome_at(v3i p, const BiomeData& c) const {
  if (!use_biomes_) return kDefaultBiome;
  return biomes_.biome_at(p.x, p.y, p.z, c.heat, c.humidity);
}

// The surface of every buffer column. Where a mountain rises the highest solid cell is
// searched from the top of its reach; a column whose ground lies so far above the buffer
// that no layer reaches into it needs no search (its cells are rock whatever the surface).
void BaseTerrain::compute_surfaces() {
  const int32_t layers = (params_.kind == GeneratorKind::V6 ? 4 : biomes_.max_layer_depth()) + 1;
  const int rw = sx_ + 2;
  auto ring = [&](int32_t x, int32_t z) -> const ColumnShape& {
    return ring_[static_cast<size_t>(z - emin_.z + 1) * static_cast<size_t>(rw) +
                 static_cast<size_t>(x - emin_.x + 1)];
  };
  auto searched = [&](const ColumnShape& c) {
    return c.reach > 0 && c.ground <= emax_.y + layers && c.reach_top() >= emin_.y - 1;
  };
  int32_t ylo = INT32_MAX, yhi = INT32_MIN;
  for (int32_t z = emin_.z; z <= emax_.z; ++z)
    for (int32_t x = emin_.x; x <= emax_.x; ++x) {
      const ColumnShape& c = ring(x, z);
      if (!searched(c)) continue;
      ylo = std::min(ylo, std::max(c.ground + 1, emin_.y - 1));
      yhi = std::max(yhi, c.reach_top());
    }
  if (ylo <= yhi)
    mountain_.sample(shape_->mountain_noise(), {emin_.x, ylo, emin_.z}, {emax_.x, yhi, emax_.z},
                     kMountainStepXZ, kMountainStepY);
  surface_.assign(static_cast<size_t>(sx_) * static_cast<size_t>(sz_), 0);
  cave_top_.assign(surface_.size(), 0);
  for (int32_t z = emin_.z; z <= emax_.z; ++z)
    for (int32_t x = emin_.x; x <= emax_.x; ++x) {
      const ColumnShape& c = ring(x, z);
      int32_t h = c.ground;
      if (searched(c)) {
        const int32_t lowest = std::max(c.ground + 1, emin_.y - 1);
        Lattice::Column mountain(mountain_, x, z);
        // Down through the lattice cells: one that is not solid at its bottom even at the
        // bound of its values holds no solid cell (a higher cell needs a larger share of
        // the reach).
        for (int32_t y = c.reach_top(); y >= lowest && h == c.ground;) {
          const int32_t bottom = std::max(lowest, mountain.cell_bottom(y));
          if (!TerrainShape::mountain_solid(c, bottom, mountain.upper_bound(y))) {
            y = bottom - 1;
            continue;
          }
          // Solid at its top even at the bound below its values: solid throughout.
          if (TerrainShape::mountain_solid(c, mountain.cell_top(y), mountain.lower_bound(y))) {
            h = y;
            break;
          }
          for (; y >= bottom; --y)
            if (TerrainShape::mountain_solid(c, y, mountain.at(y))) {
              h = y;
              break;
            }
        }
      }
      int32_t low = c.ground;
      for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx) low = std::min(low, ring(x + dx, z + dz).ground);
      surface_[column(x, z)] = h;
      cave_top_[column(x, z)] = low - kCaveRoof;
    }
}

// ---- filling ----

void BaseTerrain::fill(VoxelBuffer& buffer, const std::vector<uint8_t>& fill) {
  emin_ = buffer.emin();
  emax_ = buffer.emax();
  sx_ = buffer.extent().x;
  sy_ = buffer.extent().y;
  sz_ = buffer.extent().z;
  heat_map_.clear();
  humidity_map_.clear();
  times_ = Times{};
  surface_.assign(static_cast<size_t>(sx_) * static_cast<size_t>(sz_), INT32_MIN / 2);
  if (!has_surface()) {
    std::vector<ContentId>& ids = buffer.ids();
    const size_t nsx = static_cast<size_t>(sx_ / 16), nsy = static_cast<size_t>(sy_ / 16);
    for (size_t k = 0; k < fill.size(); ++k) {
      if (!fill[k]) continue;
      const int32_t x0 = emin_.x + 16 * static_cast<int32_t>(k % nsx);
      const int32_t y0 = emin_.y + 16 * static_cast<int32_t>((k / nsx) % nsy);
      const int32_t z0 = emin_.z + 16 * static_cast<int32_t>(k / (nsx * nsy));
      for (int32_t z = z0; z < z0 + 16; ++z)
        for (int32_t y = y0; y < y0 + 16; ++y)
          std::fill_n(ids.data() + buffer.index(x0, y, z), 16, kIdAir);
    }
    return;
  }
  auto t = std::chrono::steady_clock::now();
  shapes(emin_.x - 1, emin_.z - 1, sx_ + 2, sz_ + 2, ring_);
  if (shape_) {
    compute_surfaces();
  } else {
    surface_.assign(static_cast<size_t>(sx_) * static_cast<size_t>(sz_), 0);
    cave_top_.assign(surface_.size(), 0);
    const int rw = sx_ + 2;
    for (int32_t z = 0; z < sz_; ++z)
      for (int32_t x = 0; x < sx_; ++x) {
        int32_t low = INT32_MAX;
        for (int32_t dz = 0; dz <= 2; ++dz)
          for (int32_t dx = 0; dx <= 2; ++dx)
            low = std::min(low, ring_[static_cast<size_t>(z + dz) * static_cast<size_t>(rw) +
                                      static_cast<size_t>(x + dx)]
                                    .ground);
        const size_t c = static_cast<size_t>(z) * static_cast<size_t>(sx_) + static_cast<size_t>(x);
        surface_[c] =
            ring_[static_cast<size_t>(z + 1) * static_cast<size_t>(rw) + static_cast<size_t>(x + 1)]
                .ground;
        cave_top_[c] = low - kCaveRoof;
      }
  }
  times_.terrain = seconds_since(t);
  t = std::chrono::steady_clock::now();
  if (use_biomes_) {
    heat_map_.resize(surface_.size());
    humidity_map_.resize(surface_.size());
    heat_->fill(emin_.x, emin_.z, sx_, sz_, 1, heat_map_.data());
    humidity_->fill(emin_.x, emin_.z, sx_, sz_, 1, humidity_map_.data());
    levels_.build(biomes_, emin_.y, emax_.y);
    levels_.reset_columns(surface_.size());
  }
  times_.biomes = seconds_since(t);
  t = std::chrono::steady_clock::now();
  // The runs of flagged sections along each section column.
  const int nsx = sx_ / 16, nsy = sy_ / 16, nsz = sz_ / 16;
  std::vector<std::vector<Run>> runs(static_cast<size_t>(nsx) * static_cast<size_t>(nsz));
  for (int k = 0; k < nsz; ++k)
    for (int i = 0; i < nsx; ++i) {
      std::vector<Run>& r =
          runs[static_cast<size_t>(k) * static_cast<size_t>(nsx) + static_cast<size_t>(i)];
      for (int j = 0; j < nsy; ++j) {
        if (!fill[(static_cast<size_t>(k) * static_cast<size_t>(nsy) + static_cast<size_t>(j)) *
                      static_cast<size_t>(nsx) +
                  static_cast<size_t>(i)])
          continue;
        const int32_t y0 = emin_.y + 16 * j;
        if (!r.empty() && r.back().y1 == y0 - 1) {
          r.back().y1 = y0 + 15;
        } else {
          r.push_back(Run{y0, y0 + 15});
        }
      }
    }
  // Sixteen columns (one section column wide) at a time: each lays its cells above the rock
  // into a block of sixteen short rows, then the rows go into the buffer with the rock.
  std::vector<int32_t> tops;
  // The block holds air but in the rows the last columns laid, which are put back after.
  block_.assign(static_cast<size_t>(sy_) * 16, kIdAir);
  for (int32_t z = emin_.z; z <= emax_.z; ++z)
    for (int i = 0; i < nsx; ++i) {
      const auto& r = runs[static_cast<size_t>((z - emin_.z) / 16) * static_cast<size_t>(nsx) +
                           static_cast<size_t>(i)];
      if (r.empty()) continue;
      const int32_t x0 = emin_.x + 16 * i;
      tops.assign(r.size() * 16, INT32_MIN);
      int32_t laid = INT32_MIN;
      laid_lo_ = INT32_MAX;
      for (int32_t k = 0; k < 16; ++k)
        laid = std::max(laid, fill_column(x0 + k, z, k, r, tops.data() + k));
      write_rows(buffer, x0, z, r, tops.data(), laid);
      if (laid >= laid_lo_)
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(laid_lo_ - emin_.y) * 16,
                  block_.begin() + static_cast<std::ptrdiff_t>(laid - emin_.y + 1) * 16, kIdAir);
    }
  times_.terrain += seconds_since(t);
  t = std::chrono::steady_clock::now();
  if (params_.flags.caves) carve(buffer, fill);
  times_.caves = seconds_since(t);
}

int32_t BaseTerrain::fill_column(int32_t x, int32_t z, int32_t k, const std::vector<Run>& runs,
                                 int32_t* rock_tops) {
  const size_t col = column(x, z);
  const ColumnShape& c = ring_[static_cast<size_t>(z - emin_.z + 1) * static_cast<size_t>(sx_ + 2) +
                               static_cast<size_t>(x - emin_.x + 1)];
  const int32_t h = surface_[col], g = c.ground, wl = params_.water_level;
  const bool v6 = params_.kind == GeneratorKind::V6;
  int32_t laid = INT32_MIN;
  auto at = [&](int32_t y) -> ContentId& {
    laid = std::max(laid, y);
    laid_lo_ = std::min(laid_lo_, y);
    return block_[static_cast<size_t>(y - emin_.y) * 16 + static_cast<size_t>(k)];
  };

  BiomeId surface_biome = kDefaultBiome;
  // A surface far enough above or below the buffer lays no layer, dust or top inside it:
  // every cell there is rock, mountain rock below the layers, water or air, none of which
  // reads the surface biome.
  const bool surface_matters = h >= emin_.y - 1 && h <= emax_.y + biomes_.max_layer_depth() + 1;
  if (use_biomes_ && surface_matters) {
    surface_biome = (h >= emin_.y && h <= emax_.y)
                        ? levels_.at_column(col, heat_map_[col], humidity_map_[col], x, h, z)
                        : biomes_.biome_at(x, h, z, heat_map_[col], humidity_map_[col]);
  }
  const ResolvedBiome& sb = biomes_[surface_biome];
  const int32_t layer_depth =
      v6 ? 4 : (c.river ? sb.depth_riverbed + sb.depth_filler : sb.depth_top + sb.depth_filler);
  auto biome = [&](int32_t y) -> const ResolvedBiome& {
    return use_biomes_
               ? biomes_[levels_.at_column(col, heat_map_[col], humidity_map_[col], x, y, z)]
               : biomes_[kDefaultBiome];
  };
  // A level whose possible biomes all share the stone (or the water) needs no choice, nor
  // one whose stone the column's nearest biomes decide.
  const BiomeLevels::StoneTable* known = nullptr;
  auto stone = [&](int32_t y) -> ContentId {
    if (use_biomes_) {
      const int32_t s = levels_.uniform_stone(y);
      if (s >= 0) return static_cast<ContentId>(s);
      if (!known) known = &levels_.column_stones(col, heat_map_[col], humidity_map_[col]);
      const int32_t k = known->stone[static_cast<size_t>(y - emin_.y)];
      if (k >= 0) return static_cast<ContentId>(k);
    }
    return biome(y).stone;
  };
  auto water_biome = [&](int32_t y) -> const ResolvedBiome& {
    if (use_biomes_) {
      const int32_t b = levels_.water_biome(y);
      if (b >= 0) return biomes_[static_cast<BiomeId>(b)];
    }
    return biome(y);
  };
  // The layer block of a terrain cell `depth` cells under the surface.
  auto layer = [&](int32_t y) -> ContentId {
    const int32_t depth = h - y;
    if (v6) {
      if (depth == 0) return h <= wl + 1 ? roles_[Role::Sand] : roles_[Role::DirtWithGrass];
      return depth < 4 ? roles_[Role::Dirt] : roles_[Role::Stone];
    }
    if (c.river) {
      if (depth < sb.depth_riverbed) return sb.riverbed;
      if (depth < sb.depth_riverbed + sb.depth_filler) return sb.filler;
    } else {
      if (depth < sb.depth_top) return sb.top;
      if (depth < sb.depth_top + sb.depth_filler) return sb.filler;
    }
    return stone(y);
  };
  auto water = [&](int32_t y) -> ContentId {
    if (v6) return roles_[Role::WaterSource];
    const ResolvedBiome& b = water_biome(y);
    if (c.river) return b.river_water;
    return y > wl - b.depth_water_top ? b.water_top : b.water;
  };

  Lattice::Column mountain(mountain_, x, z);
  // Whether a mountain cell is solid, decided once for a whole lattice cell where the bounds
  // of its values decide it (0: none solid, 1: all, 2: cell by cell).
  int32_t cell_lo = INT32_MAX, cell_hi = INT32_MIN;
  int cell_state = 2;
  auto solid = [&](int32_t y) {
    if (y < cell_lo || y > cell_hi) {
      cell_lo = mountain.cell_bottom(y);
      cell_hi = mountain.cell_top(y);
      cell_state = !TerrainShape::mountain_solid(c, cell_lo, mountain.upper_bound(y))  ? 0
                   : TerrainShape::mountain_solid(c, cell_hi, mountain.lower_bound(y)) ? 1
                                                                                       : 2;
    }
    return cell_state == 2 ? TerrainShape::mountain_solid(c, y, mountain.at(y)) : cell_state == 1;
  };
  for (size_t n = 0; n < runs.size(); ++n) {
    const Run& run = runs[n];
    int32_t y = std::min(run.y1, std::max(h + 1, wl));
    // Above the ground: the mountain, water, the dust, air.
    for (; y >= run.y0 && y > g; --y) {
      if (y <= h && solid(y)) {
        at(y) = layer(y);
      } else if (y <= wl) {
        at(y) = water(y);
      } else if (y == h + 1 && h >= wl && !v6 && sb.dust != kNoBlock) {
        at(y) = sb.dust;
      }
    }
    if (y < run.y0) continue;
    // The ground: the surface layers, then rock.
    const int32_t rock_top = std::min(y, h - layer_depth);
    for (; y >= run.y0 && y > rock_top; --y) at(y) = layer(y);
    if (y >= run.y0) rock_tops[16 * n] = y;
  }
  return laid;
}

void BaseTerrain::write_rows(VoxelBuffer& buffer, int32_t x0, int32_t z,
                             const std::vector<Run>& runs, const int32_t* tops, int32_t laid) {
  std::vector<ContentId>& ids = buffer.ids();
  // Each column's table of stones, looked up once a level needs it.
  const BiomeLevels::StoneTable* known[16] = {};
  const size_t col0 = column(x0, z);
  for (size_t n = 0; n < runs.size(); ++n) {
    const int32_t* top = tops + 16 * n;
    int32_t hi = INT32_MIN, lo = INT32_MAX;
    for (int k = 0; k < 16; ++k) {
      hi = std::max(hi, top[k]);
      lo = std::min(lo, top[k]);
    }
    // The rows up to the highest cell laid or rock; air above them.
    const int32_t last = std::min(runs[n].y1, std::max(hi, laid));
    for (int32_t y = std::max(last + 1, runs[n].y0); y <= runs[n].y1; ++y)
      std::fill_n(ids.data() + buffer.index(x0, y, z), 16, kIdAir);
    for (int32_t y = runs[n].y0; y <= last; ++y) {
      ContentId* row = ids.data() + buffer.index(x0, y, z);
      const ContentId* above = block_.data() + static_cast<size_t>(y - emin_.y) * 16;
      if (y > hi) {
        std::copy_n(above, 16, row);
        continue;
      }
      // A stone shared by every column at this level: a run of sixteen cells, or the
      // columns whose rock reaches the row.
      int32_t shared = use_biomes_ ? levels_.uniform_stone(y) : roles_[Role::Stone];
      if (shared >= 0) {
        const auto id = static_cast<ContentId>(shared);
        if (y <= lo) {
          std::fill_n(row, 16, id);
        } else {
          for (int k = 0; k < 16; ++k) row[k] = y <= top[k] ? id : above[k];
        }
        continue;
      }
      // The stone of the column's nearest biomes, else the choice at the cell.
      const size_t level = static_cast<size_t>(y - emin_.y);
      for (int k = 0; k < 16; ++k) {
        if (y > top[k]) {
          row[k] = above[k];
          continue;
        }
        const size_t col = col0 + static_cast<size_t>(k);
        if (!known[k]) known[k] = &levels_.column_stones(col, heat_map_[col], humidity_map_[col]);
        const int32_t s = known[k]->stone[level];
        row[k] =
            s >= 0
                ? static_cast<ContentId>(s)
                : biomes_[levels_.at_column(col, heat_map_[col], humidity_map_[col], x0 + k, y, z)]
                      .stone;
      }
    }
  }
}

void BaseTerrain::carve(VoxelBuffer& buffer, const std::vector<uint8_t>& fill) {
  std::vector<ContentId>& ids = buffer.ids();
  const size_t nsx = static_cast<size_t>(sx_ / 16), nsy = static_cast<size_t>(sy_ / 16);
  auto flagged = [&](int32_t x, int32_t y, int32_t z) {
    return fill[(static_cast<size_t>((z - emin_.z) >> 4) * nsy +
                 static_cast<size_t>((y - emin_.y) >> 4)) *
                    nsx +
                static_cast<size_t>((x - emin_.x) >> 4)] != 0;
  };
  // Whether the cells of a row are flagged: all, none, or one by one where the row crosses
  // into the next section.
  auto row_flags = [&](int32_t x, int32_t y, int32_t z, int32_t n, uint8_t* out) {
    const bool first = flagged(x, y, z);
    if (((x - emin_.x) >> 4) == ((x + n - 1 - emin_.x) >> 4)) {
      std::fill_n(out, n, static_cast<uint8_t>(first));
      return first;
    }
    bool any = false;
    for (int32_t k = 0; k < n; ++k) any |= (out[k] = flagged(x + k, y, z)) != 0;
    return any;
  };
  uint8_t flags[Lattice::kMaxRowBlends];
  // Only the box around the flagged sections is carved: the lattices need no points
  // beyond it (their values do not depend on the box sampled).
  v3i lo = emax_, hi = emin_;
  for (size_t k = 0; k < fill.size(); ++k) {
    if (!fill[k]) continue;
    const v3i s0{emin_.x + 16 * static_cast<int32_t>(k % nsx),
                 emin_.y + 16 * static_cast<int32_t>((k / nsx) % nsy),
                 emin_.z + 16 * static_cast<int32_t>(k / (nsx * nsy))};
    lo = {std::min(lo.x, s0.x), std::min(lo.y, s0.y), std::min(lo.z, s0.z)};
    hi = {std::max(hi.x, s0.x + 15), std::max(hi.y, s0.y + 15), std::max(hi.z, s0.z + 15)};
  }
  if (lo.x > hi.x) return;
  int32_t top = INT32_MIN;
  for (int32_t t : cave_top_) top = std::max(top, t);
  const int32_t cave_hi = std::min(hi.y, top - 1);
  if (cave_hi >= lo.y) {
    cave_lattice_.sample(*caves_, lo, {hi.x, cave_hi, hi.z}, 4, 4);
    cave_lattice_.for_each_row_above(
        kCaveThreshold, lo, {hi.x, cave_hi, hi.z},
        [&](int32_t x, int32_t y, int32_t z, int32_t n, const double* v) {
          if (!row_flags(x, y, z, n, flags)) return;
          const int32_t* cave_top = cave_top_.data() + column(x, z);
          ContentId* row = ids.data() + buffer.index(x, y, z);
          for (int32_t k = 0; k < n; ++k)
            if (v[k] > kCaveThreshold && y < cave_top[k] && flags[k]) row[k] = kIdAir;
        });
  }
  if (!shape_) return;
  // Caverns: far below the lowest ground around and below the water level.
  const int32_t wl = params_.water_level;
  auto ceiling = [&](size_t col) { return std::min(cave_top_[col] + kCaveRoof, wl) - kCavernRoof; };
  int32_t ceil_top = INT32_MIN;
  for (size_t col = 0; col < cave_top_.size(); ++col) ceil_top = std::max(ceil_top, ceiling(col));
  const int32_t cavern_hi = std::min(hi.y, ceil_top - 1);
  if (cavern_hi < lo.y) return;
  cavern_lattice_.sample(*caverns_, lo, {hi.x, cavern_hi, hi.z}, 8, 8);
  cavern_lattice_.for_each_row_above(
      kCavernThreshold, lo, {hi.x, cavern_hi, hi.z},
      [&](int32_t x, int32_t y, int32_t z, int32_t n, const double* v) {
        if (!row_flags(x, y, z, n, flags)) return;
        const size_t col = column(x, z);
        ContentId* row = ids.data() + buffer.index(x, y, z);
        for (int32_t k = 0; k < n; ++k) {
          const int32_t roof = ceiling(col + static_cast<size_t>(k));
          if (y >= roof) continue;
          const int32_t below = roof - y;  // 1 ... under the ceiling
          double threshold = kCavernThreshold;
          if (below < kCavernRamp)
            threshold += 0.6 * static_cast<double>(kCavernRamp - below) / kCavernRamp;
          if (v[k] > threshold && flags[k]) row[k] = kIdAir;
        }
      });
}

}  // namespace engine
