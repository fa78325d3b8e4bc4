// The naive reference of the chunk benchmarks: two octaves of 3D gradient noise evaluated at
// every cell of one chunk, one value at a time, in plain code (a lattice hash picks one of
// twelve gradients at each corner; quintic fade; trilinear blend). The benchmark's figure of
// this loop should match the same loop built alone (bench/naive_noise_alone.cpp, -O2).
#pragma once

#include <cmath>
#include <cstdint>

namespace naive {

inline uint32_t corner_hash(int32_t x, int32_t y, int32_t z, int32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(z) * 83492791u ^ static_cast<uint32_t>(seed) * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

inline double gradient(uint32_t h, double x, double y, double z) {
  static constexpr double kGrad[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                          {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                          {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
  const double* g = kGrad[h % 12];
  return g[0] * x + g[1] * y + g[2] * z;
}

inline double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
inline double blend(double a, double b, double t) { return a + t * (b - a); }

// One octave at (x, y, z) in lattice units.
inline double noise(double x, double y, double z, int32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy),
             iz = static_cast<int32_t>(fz);
  const double dx = x - fx, dy = y - fy, dz = z - fz;
  const double u = fade(dx), v = fade(dy), w = fade(dz);
  auto g = [&](int32_t a, int32_t b, int32_t c) {
    return gradient(corner_hash(ix + a, iy + b, iz + c, seed), dx - a, dy - b, dz - c);
  };
  return blend(blend(blend(g(0, 0, 0), g(1, 0, 0), u), blend(g(0, 1, 0), g(1, 1, 0), u), v),
               blend(blend(g(0, 0, 1), g(1, 0, 1), u), blend(g(0, 1, 1), g(1, 1, 1), u), v), w);
}

// The sum over the cells of the chunk of edge n from (x0, y0, z0) of two octaves of noise of
// spread (48, 24, 48) and persistence 0.5 (the sum keeps the loop from being dropped).
inline double chunk_sum(int32_t n, int32_t x0, int32_t y0, int32_t z0) {
  double sum = 0;
  for (int32_t z = z0; z < z0 + n; ++z)
    for (int32_t y = y0; y < y0 + n; ++y)
      for (int32_t x = x0; x < x0 + n; ++x) {
        double value = 0, amplitude = 1, frequency = 1;
        for (int32_t octave = 0; octave < 2; ++octave) {
          value += amplitude * noise(x * frequency / 48.0, y * frequency / 24.0,
                                     z * frequency / 48.0, 7121 + octave);
          amplitude *= 0.5;
          frequency *= 2;
        }
        sum += value;
      }
  return sum;
}

}  // namespace naive
