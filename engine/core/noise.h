// Gradient noise: the base lattice noise in 2D and 3D, and the fractal (octave-summed)
// noise objects with their bulk samplers used by map generation.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Parameters of a fractal noise. The value at p is
//   offset + scale * sum over o = 0 ... octaves-1 of
//            persistence^o * base(p * lacunarity^o / spread, seed + o)
// with the division per axis. Octave counts below 0 count as 0 (the value is the offset),
// above kMaxNoiseOctaves as that many.
struct NoiseSpec {
  double offset = 0, scale = 1;
  double spread_x = 1, spread_y = 1, spread_z = 1;
  int32_t seed = 0;
  int octaves = 1;
  double persistence = 0.5, lacunarity = 2;
};

constexpr int kMaxNoiseOctaves = 64;

// WorldService: the noise seed is mixed with the world seed,
// (int32)((uint32)seed + (uint32)world_seed). Direct: the seed is used as given.
enum class SeedMode { WorldService, Direct };

int32_t effective_noise_seed(int32_t seed, SeedMode mode, uint64_t world_seed);

// Base gradient noise on the integer lattice (quintic fade), in [-1, 1]; 0 at every lattice
// point. 2D noise hashes the lattice point (x, y, 0). A coordinate that is not finite or
// lies beyond +-2^62 gives 0.
double gradient_noise2d(double x, double y, int32_t seed);
double gradient_noise3d(double x, double y, double z, int32_t seed);

// The largest magnitude a fractal noise can reach: |offset| + |scale| * sum |persistence|^o.
double noise_bound(const NoiseSpec& spec);

namespace noise_detail {
struct Octave {
  double frequency;  // lacunarity^o
  double amplitude;  // persistence^o
  int32_t seed;      // effective seed + o (wrapping)
};
std::vector<Octave> octaves_of(const NoiseSpec& spec, int32_t effective_seed);
}  // namespace noise_detail

// 2D fractal noise. get(x, y) divides x by spread_x and y by spread_y; spread_z is not used.
// Callers sampling the horizontal x-z plane pass z as the second coordinate and give the
// z spread as spread_y (the spreads of plane noises are usually all equal anyway).
class Noise2D {
 public:
  Noise2D(const NoiseSpec& spec, SeedMode mode, uint64_t world_seed = 0);

  double get(double x, double y) const;
  // Samples a grid: out[j * nx + i] = get(x0 + i * step, y0 + j * step) exactly (the same
  // bits), for i < nx, j < ny. Nothing is written when nx or ny is not positive.
  void fill(double x0, double y0, int nx, int ny, double step, double* out) const;

  const NoiseSpec& spec() const { return spec_; }
  // The seed after the seed mode was applied (octave o uses seed() + o).
  int32_t seed() const { return seed_; }

 private:
  NoiseSpec spec_;
  int32_t seed_;
  std::vector<noise_detail::Octave> octaves_;
};

// 3D fractal noise.
class Noise3D {
 public:
  Noise3D(const NoiseSpec& spec, SeedMode mode, uint64_t world_seed = 0);

  double get(double x, double y, double z) const;
  // Samples a lattice of nx * ny * nz points, x fastest, then y, then z (the order of cells
  // in a section): out[(k * ny + j) * nx + i] = get(x0 + i * step_x, y0 + j * step_y,
  // z0 + k * step_z) exactly. Nothing is written when a count is not positive.
  void fill_lattice(double x0, double y0, double z0, int nx, int ny, int nz, double step_x,
                    double step_y, double step_z, double* out) const;

  const NoiseSpec& spec() const { return spec_; }
  int32_t seed() const { return seed_; }

 private:
  NoiseSpec spec_;
  int32_t seed_;
  std::vector<noise_detail::Octave> octaves_;
};

}  // namespace engine
