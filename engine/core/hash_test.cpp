/*
 * Pins the integer hashes to fixed reference values and checks the properties callers rely on:
 * range, spread, invertible keys and distinct chunk seeds. A change to a constant or a shift shows
 * up here as a mismatch, which matters because the same inputs must keep giving the same results.
 */
#include "engine/core/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace engine {
namespace {

// Reference values below were computed with an independent implementation in
// arbitrary-precision arithmetic.

TEST(Mix64, KnownValues) {
  // The static_assert also requires mix64 to stay usable in constant expressions.
  static_assert(mix64(0) == 0xE220A8397B1DCDAFULL);  // the first splitmix64 output of seed 0
  EXPECT_EQ(mix64(1), 0x910A2DEC89025CC1ULL);
}

TEST(LatticeHash, KnownValues) {
  struct Case {
    int32_t x, y, z, seed;
    uint32_t h;
  };
  // The all-zero point hashes to 0 because the xor of its terms is 0 and the finalizer maps 0 to
  // 0. The negative coordinates and the seed -1 exercise the conversion to unsigned before
  // multiplying.
  const Case cases[] = {
      {0, 0, 0, 0, 0u},
      {1, 2, 3, 4, 2946955914u},
      {-5, 7, -9, 7113, 360547236u},
      {100, -200, 300, -1, 1504056856u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lattice_hash(c.x, c.y, c.z, c.seed), c.h) << c.x << "," << c.y << "," << c.z;
}

TEST(Hash01, IsTheTop24BitsInUnitRange) {
  double sum = 0;
  int n = 0;
  for (int x = -20; x <= 20; ++x)
    for (int z = -20; z <= 20; ++z) {
      double v = hash01(x, 5, z, 7113);
      ASSERT_GE(v, 0.0);
      ASSERT_LT(v, 1.0);
      // Exact comparison is fine: a 24-bit integer divided by 2^24 has an exact double
      // representation.
      ASSERT_EQ(v, static_cast<double>(lattice_hash(x, 5, z, 7113) >> 8) / 16777216.0);
      sum += v;
      ++n;
    }
  EXPECT_NEAR(sum / n, 0.5, 0.05);  // spread over the range, not stuck
  EXPECT_NE(hash01(1, 2, 3, 7113), hash01(1, 2, 3, 7114));
}

TEST(PosKey, LayoutAndRoundTrip) {
  EXPECT_EQ(pos_key(0, 0, 0), 0x0000800080008000ULL);
  // Each axis is biased by 32768, so -1 is stored as 32767 and does not spill into the
  // neighbouring field.
  EXPECT_EQ(pos_key(1, -1, 2), (uint64_t{32769} << 32) | (uint64_t{32767} << 16) | 32770u);
  // Includes both ends of the 16-bit range: -32768 is stored as 0 and 32767 as 65535.
  const v3i cells[] = {
      {0, 0, 0}, {-30912, 30927, 17}, {30927, -30912, -30912}, {-32768, 32767, -32768}, {5, -7, 9}};
  std::set<uint64_t> keys;
  for (const v3i& p : cells) {
    EXPECT_EQ(pos_unkey(pos_key(p.x, p.y, p.z)), p);
    keys.insert(pos_key(p.x, p.y, p.z));
  }
  EXPECT_EQ(keys.size(), std::size(cells));
}

TEST(ChunkSeed, KnownValuesAndDependence) {
  struct Case {
    uint64_t world;
    v3i minp;
    uint32_t seed;
  };
  const Case cases[] = {
      {0, {-32, -32, -32}, 1143398285u},
      {12345, {48, -32, 128}, 2495720542u},
      {~uint64_t{0}, {0, 0, 0}, 198578489u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chunk_seed(c.world, c.minp), c.seed);
    EXPECT_EQ(chunk_seed(c.world, c.minp.x, c.minp.y, c.minp.z), c.seed);
  }
  // Neighbouring chunks and neighbouring world seeds differ.
  std::set<uint32_t> seeds;
  // Steps of 80 cells give corners from -192 to 128 on x and z, 25 chunks in all, so the set keeps
  // 25 entries only if no two seeds collide.
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) seeds.insert(chunk_seed(7, -32 + 80 * i, -32, -32 + 80 * j));
  EXPECT_EQ(seeds.size(), 25u);
  EXPECT_NE(chunk_seed(7, {-32, -32, -32}), chunk_seed(8, {-32, -32, -32}));
}

}  // namespace
}  // namespace engine
