/*
 * Checks noise in layers, with each layer tested against the one beneath it. The base functions
 * are held to stored values and to properties such as zeros on the lattice; the octave sum is then
 * rebuilt from those functions, and the bulk samplers are compared with get() point by point.
 * Stored values and bulk samples are compared exactly, so even a reordered addition in the noise
 * code can fail them, while sums rebuilt here with std::pow get a small tolerance. Tests share
 * only constant inputs and build their own noise objects, so their order does not matter.
 */
#include "engine/core/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Reference values of the base noise, computed by an independent implementation with the
// same gradient tables and the same order of floating-point operations.
TEST(GradientNoise, KnownValues2D) {
  struct Case {
    double x, y;
    int32_t seed;
    double v;
  };
  const Case cases[] = {
      {0.5, 0.5, 0, 0.42677669529663687},
      {1.25, -3.75, 7, -0.1992470763343154},
      {-100.3, 42.9, -12345, -0.4959806428593317},
      {12345.678, -0.001, 2147483647, 0.0008672628144971529},
  };
  // EXPECT_EQ on doubles allows no rounding slack; a regrouped product or sum that changes the
  // last bit fails here.
  for (const auto& c : cases) EXPECT_EQ(gradient_noise2d(c.x, c.y, c.seed), c.v) << c.x;
}

TEST(GradientNoise, KnownValues3D) {
  struct Case {
    double x, y, z;
    int32_t seed;
    double v;
  };
  // In the first case each fade weight is fade(0.5) = 0.125 * (0.5 * (3 - 15) + 10) = 0.5, so the
  // result is the plain mean of the eight corner products, which are -1, 0 or 1 there.
  const Case cases[] = {
      {0.5, 0.5, 0.5, 0, 0.5},
      {1.25, -3.75, 2.5, 7, -0.29862403869628906},
      {-100.3, 42.9, 7.7, -12345, -0.26937724650125106},
      {3.3, -0.001, -9.9, 2147483647, 0.19606159238852003},
  };
  for (const auto& c : cases) EXPECT_EQ(gradient_noise3d(c.x, c.y, c.z, c.seed), c.v) << c.x;
}

// On a lattice point the offsets from the lower lines and the fade weights are 0, so the blends
// keep only the lower corner, whose dot product is 0 whatever gradient the seed picks. A result of
// -0.0 would also pass, since it compares equal to 0.0.
TEST(GradientNoise, ZeroOnTheLattice) {
  for (int32_t seed : {0, 1, -7, 7113})
    for (int x = -3; x <= 3; ++x)
      for (int y = -3; y <= 3; ++y) {
        EXPECT_EQ(gradient_noise2d(x, y, seed), 0.0);
        EXPECT_EQ(gradient_noise3d(x, y, x - y, seed), 0.0);
      }
}

TEST(GradientNoise, BoundedUsesTheRangeAndIsContinuous) {
  double max2 = 0, max3 = 0;
  for (int i = 0; i < 4000; ++i) {
    // The steps are not whole numbers, so the samples fall at many different positions inside the
    // cells, on both sides of zero.
    double x = i * 0.137 - 200, y = i * 0.291 - 300, z = i * 0.073;
    double a = gradient_noise2d(x, y, 5), b = gradient_noise3d(x, y, z, 5);
    ASSERT_LE(std::fabs(a), 1.0);
    ASSERT_LE(std::fabs(b), 1.0);
    max2 = std::max(max2, std::fabs(a));
    max3 = std::max(max3, std::fabs(b));
    // Tiny steps change the value a little: the fade joins the cells smoothly.
    ASSERT_LT(std::fabs(gradient_noise2d(x + 1e-5, y, 5) - a), 1e-3);
    ASSERT_LT(std::fabs(gradient_noise3d(x, y, z + 1e-5, 5) - b), 1e-3);
  }
  // The upper bound alone would accept noise that is nearly flat; these lower limits reject it.
  EXPECT_GT(max2, 0.6);
  EXPECT_GT(max3, 0.6);
}

TEST(GradientNoise, UnusableCoordinatesGiveZero) {
  // None of these passes make_axis's magnitude test: a comparison with NaN is false, and the other
  // two are too large. One bad axis is enough to make the whole sample 0.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -1e300};
  for (double b : bad) {
    EXPECT_EQ(gradient_noise2d(b, 0.5, 1), 0.0);
    EXPECT_EQ(gradient_noise3d(0.5, 0.5, b, 1), 0.0);
  }
  // Beyond the 32-bit lattice the cells wrap but stay valid noise.
  EXPECT_LE(std::fabs(gradient_noise2d(5e9 + 0.5, 0.25, 1)), 1.0);
}

// Seeds add modulo 2^32, so the largest int32 plus 1 becomes the smallest, and a world seed of all
// ones acts as -1. The noise objects must report the same seed as the free function.
TEST(NoiseSeed, EffectiveSeedByMode) {
  struct Case {
    int32_t seed;
    SeedMode mode;
    uint64_t world;
    int32_t expected;
  };
  const Case cases[] = {
      {7111, SeedMode::WorldService, 5, 7116},
      {7111, SeedMode::Direct, 5, 7111},
      {std::numeric_limits<int32_t>::max(), SeedMode::WorldService, 1,
       std::numeric_limits<int32_t>::min()},
      {10, SeedMode::WorldService, (uint64_t{1} << 32) | 3, 13},  // high bits do not count
      {0, SeedMode::WorldService, ~uint64_t{0}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(effective_noise_seed(c.seed, c.mode, c.world), c.expected);
    NoiseSpec spec;
    spec.seed = c.seed;
    EXPECT_EQ(Noise2D(spec, c.mode, c.world).seed(), c.expected);
    EXPECT_EQ(Noise3D(spec, c.mode, c.world).seed(), c.expected);
  }
}

// The three spreads differ, so mixing up two axes changes the values. Offset and scale are neither
// 0 nor 1, so leaving either out shows as well.
NoiseSpec sample_spec() {
  NoiseSpec s;
  s.offset = 3;
  s.scale = -2;
  s.spread_x = 10;
  s.spread_y = 20;
  s.spread_z = 30;
  s.seed = 11;
  s.octaves = 4;
  s.persistence = 0.6;
  s.lacunarity = 1.9;
  return s;
}

TEST(FractalNoise, IsTheWeightedOctaveSum) {
  NoiseSpec s = sample_spec();
  const uint64_t world = 1000;
  Noise2D n2(s, SeedMode::WorldService, world);
  Noise3D n3(s, SeedMode::WorldService, world);
  for (int i = 0; i < 50; ++i) {
    double x = i * 3.7 - 90, y = i * -1.3 + 4, z = i * 2.9;
    double sum2 = 0, sum3 = 0;
    for (int o = 0; o < s.octaves; ++o) {
      // std::pow may round differently from the running products in octaves_of, which is why the
      // comparisons below use a tolerance.
      double f = std::pow(s.lacunarity, o), a = std::pow(s.persistence, o);
      // Octave seeds run from 1011 to 1014 here, so plain signed addition cannot overflow; the
      // noise code itself adds as unsigned to allow wrapping.
      int32_t seed = s.seed + static_cast<int32_t>(world) + o;
      sum2 += a * gradient_noise2d(x * f / s.spread_x, y * f / s.spread_y, seed);
      sum3 +=
          a * gradient_noise3d(x * f / s.spread_x, y * f / s.spread_y, z * f / s.spread_z, seed);
    }
    EXPECT_NEAR(n2.get(x, y), s.offset + s.scale * sum2, 1e-12);
    EXPECT_NEAR(n3.get(x, y, z), s.offset + s.scale * sum3, 1e-12);
  }
}

TEST(FractalNoise, StaysWithinItsBound) {
  struct Case {
    double offset, scale, persistence;
    int octaves;
  };
  // For the second case the amplitudes sum to 1 + 0.5 + 0.25 = 1.75, so values stay within 50 *
  // 1.75 = 87.5 of the offset and the bound is 50 + 87.5 = 137.5. The last case has a persistence
  // above 1, where later octaves weigh more.
  const Case cases[] = {{0, 1, 0.5, 1}, {50, 50, 0.5, 3}, {-2, -3, 0.8, 6}, {0.5, 10, 1.2, 2}};
  for (const auto& c : cases) {
    NoiseSpec s;
    s.offset = c.offset;
    s.scale = c.scale;
    s.persistence = c.persistence;
    s.octaves = c.octaves;
    s.spread_x = s.spread_y = s.spread_z = 7;
    double sum = 0;
    for (int o = 0; o < c.octaves; ++o) sum += std::pow(c.persistence, o);
    const double bound = std::fabs(c.offset) + std::fabs(c.scale) * sum;
    EXPECT_NEAR(noise_bound(s), bound, 1e-12);
    Noise2D n2(s, SeedMode::Direct);
    Noise3D n3(s, SeedMode::Direct);
    double widest = 0;
    for (int i = 0; i < 3000; ++i) {
      double x = i * 0.77 - 1000, y = i * 1.31, z = -i * 0.53;
      double a = n2.get(x, y), b = n3.get(x, y, z);
      // The distance from the offset is tested, which is stricter than noise_bound(); the 1e-9
      // covers rounding in the sum.
      ASSERT_LE(std::fabs(a - c.offset), std::fabs(c.scale) * sum + 1e-9);
      ASSERT_LE(std::fabs(b - c.offset), std::fabs(c.scale) * sum + 1e-9);
      widest = std::max(widest, std::fabs(a - c.offset));
    }
    EXPECT_GT(widest, 0.3 * std::fabs(c.scale));  // the values use the range
  }
}

TEST(FractalNoise, DeterministicAndSeedSensitive) {
  NoiseSpec s = sample_spec();
  NoiseSpec other = s;
  other.seed = 12;
  Noise2D a(s, SeedMode::Direct), b(s, SeedMode::Direct), c(other, SeedMode::Direct);
  Noise3D a3(s, SeedMode::Direct), b3(s, SeedMode::Direct), c3(other, SeedMode::Direct);
  Noise2D world_a(s, SeedMode::WorldService, 1), world_b(s, SeedMode::WorldService, 2);
  int differ = 0, differ3 = 0, differ_world = 0;
  for (int i = 0; i < 100; ++i) {
    double x = i * 5.3 + 0.1, y = i * -2.1 + 0.2, z = i * 1.7 + 0.3;
    ASSERT_EQ(a.get(x, y), b.get(x, y));
    ASSERT_EQ(a3.get(x, y, z), b3.get(x, y, z));
    // The comparison adds 1 when the values differ. The limits below 100 leave room for a few
    // chance matches.
    differ += a.get(x, y) != c.get(x, y);
    differ3 += a3.get(x, y, z) != c3.get(x, y, z);
    differ_world += world_a.get(x, y) != world_b.get(x, y);
  }
  EXPECT_GT(differ, 90);
  EXPECT_GT(differ3, 90);
  EXPECT_GT(differ_world, 90);
}

TEST(FractalNoise, WorldServiceEqualsDirectWithTheSummedSeed) {
  NoiseSpec s = sample_spec();
  NoiseSpec summed = s;
  summed.seed = s.seed + 777;
  // Both objects end up with seed 11 + 777 = 788 and so the same octaves, hence exact equality.
  Noise2D w(s, SeedMode::WorldService, 777), d(summed, SeedMode::Direct);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(w.get(i * 4.1, i * 2.3), d.get(i * 4.1, i * 2.3));
}

TEST(FractalNoise, PlaneNoiseUsesSpreadXAndYOnly) {
  NoiseSpec s = sample_spec();
  NoiseSpec z_changed = s, y_changed = s;
  z_changed.spread_z = 999;
  y_changed.spread_y = 999;
  Noise2D base(s, SeedMode::Direct), zc(z_changed, SeedMode::Direct),
      yc(y_changed, SeedMode::Direct);
  int differ = 0;
  for (int i = 0; i < 50; ++i) {
    double x = i * 3.1, y = i * 1.9 + 0.5;
    EXPECT_EQ(base.get(x, y), zc.get(x, y));
    differ += base.get(x, y) != yc.get(x, y);
  }
  EXPECT_GT(differ, 40);
}

TEST(FractalNoise, OctaveCountEdges) {
  NoiseSpec s = sample_spec();
  // Both counts clamp to 0 and leave the octave list empty, so get() returns offset + scale * 0.
  for (int octaves : {0, -5}) {
    s.octaves = octaves;
    EXPECT_EQ(Noise2D(s, SeedMode::Direct).get(12.5, 3.25), s.offset);
    EXPECT_EQ(Noise3D(s, SeedMode::Direct).get(12.5, 3.25, 1.0), s.offset);
  }
  s.octaves = 1000000000;  // capped, so a bad count cannot stall generation
  double v = Noise2D(s, SeedMode::Direct).get(12.5, 3.25);
  EXPECT_TRUE(std::isfinite(v));
}

TEST(FractalNoise, ZeroSpreadGivesTheOffset) {
  NoiseSpec s;
  s.offset = 4;
  s.spread_x = 0;
  // 3.5 / 0 is infinity and 0 / 0 is NaN; make_axis refuses both, so the octave adds 0 and only
  // the offset remains.
  EXPECT_EQ(Noise2D(s, SeedMode::Direct).get(3.5, 2.5), 4.0);
  EXPECT_EQ(Noise2D(s, SeedMode::Direct).get(0, 2.5), 4.0);  // 0 / 0
}

// Grids of a few points, rows across many lattice cells of every octave, and rows that run
// out of usable coordinates part way (points with no lattice cell between usable ones).
struct GridCase {
  // A single step serves both axes, as in Noise2D::fill.
  int nx, ny;
  double x0, y0, step;
};
const GridCase kGrids[] = {
    {13, 7, -40.25, 17.5, 0.75},
    {150, 3, -733, 5, 1},
    {9, 2, 1.5 * 4611686018427387904.0, 3.3, 2305843009213693952.0},
    {9, 1, -4 * 4611686018427387904.0, 3.6, 4611686018427387904.0},
};

TEST(FractalNoise, GridFillMatchesPointSamplesBitForBit) {
  NoiseSpec s = sample_spec();
  Noise2D n(s, SeedMode::WorldService, 42);
  for (const GridCase& g : kGrids) {
    // The -99 exposes skipped points: with this spec values lie within 2 * (1 + 0.6 + 0.36 +
    // 0.216) = 4.352 of the offset 3.
    std::vector<double> out(static_cast<size_t>(g.nx * g.ny), -99);
    n.fill(g.x0, g.y0, g.nx, g.ny, g.step, out.data());
    for (int j = 0; j < g.ny; ++j)
      for (int i = 0; i < g.nx; ++i)
        ASSERT_EQ(out[static_cast<size_t>(j * g.nx + i)],
                  n.get(g.x0 + i * g.step, g.y0 + j * g.step))
            << g.x0 << " " << i << "," << j;
  }

  // One double suffices as a target because fill must return before it writes or casts a count to
  // size_t, where -1 would become huge.
  double untouched = -99;
  n.fill(0, 0, 0, 5, 1, &untouched);
  n.fill(0, 0, 5, -1, 1, &untouched);
  EXPECT_EQ(untouched, -99);
}

TEST(FractalNoise, LatticeFillMatchesPointSamplesBitForBit) {
  NoiseSpec s = sample_spec();
  Noise3D n(s, SeedMode::WorldService, 42);
  struct Case {
    int nx, ny, nz;
    double x0, y0, z0, sx, sy, sz;
  };
  const double big = 4611686018427387904.0;
  // In the second case x advances 0.4 cells per point in the first octave and about 2.74 in the
  // fourth, so both the reuse of corners from the neighbouring cell and fresh hashing after a jump
  // are exercised. The third has no usable x at all; the fourth has only its y = 0 rows usable.
  const Case cases[] = {
      {6, 5, 4, -32, -7.5, 48, 4, 2.5, 8},
      {60, 3, 3, -500, 7, -9, 4, 4, 4},
      {7, 3, 3, 1.5 * big * 10, 0.7, 1.3, big * 5, 1, 1},
      {3, 7, 2, 0.4, -4 * big * 20, 2.2, 1, big * 20, 1},
  };
  for (const Case& c : cases) {
    std::vector<double> out(static_cast<size_t>(c.nx * c.ny * c.nz), -99);
    n.fill_lattice(c.x0, c.y0, c.z0, c.nx, c.ny, c.nz, c.sx, c.sy, c.sz, out.data());
    for (int k = 0; k < c.nz; ++k)
      for (int j = 0; j < c.ny; ++j)
        for (int i = 0; i < c.nx; ++i)
          ASSERT_EQ(out[static_cast<size_t>((k * c.ny + j) * c.nx + i)],
                    n.get(c.x0 + i * c.sx, c.y0 + j * c.sy, c.z0 + k * c.sz))
              << c.x0 << " " << i << "," << j << "," << k;
  }

  double untouched = -99;
  // A zero in the middle count alone must also stop the fill before it writes.
  n.fill_lattice(0, 0, 0, 1, 0, 1, 1, 1, 1, &untouched);
  EXPECT_EQ(untouched, -99);
}

}  // namespace
}  // namespace engine
