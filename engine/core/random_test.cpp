/*
 * Checks both generators against fixed first draws, and PCG32 also against a second implementation
 * built from other operations. Many tests run a pair with the same seed: one makes the call under
 * test, the other supplies the raw draws from which the expected value is built, so a call that
 * takes a draw too many or too few fails at a later comparison. Seeds are constants, which makes
 * the outcome the same on every run. Refused ranges are checked by the returned start, an
 * unchanged state and the count of logged errors.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// PCG32 written independently of the class: the 64-bit product is built from 32-bit halves
// and the rotation is done one bit at a time.
struct ReferencePcg {
  uint64_t state = 0;

  // The product modulo 2^64. ahi * blo and alo * bhi count from bit 32, so their low 32 bits are
  // enough; ahi * bhi would start at bit 64 and is left out.
  static uint64_t mul64(uint64_t a, uint64_t b) {
    uint64_t alo = a & 0xFFFFFFFFu, ahi = a >> 32, blo = b & 0xFFFFFFFFu, bhi = b >> 32;
    uint64_t cross = ((ahi * blo) + (alo * bhi)) & 0xFFFFFFFFu;
    return alo * blo + (cross << 32);
  }
  uint32_t step() {
    uint64_t old = state;
    state = mul64(old, 6364136223846793005ULL) + 1442695040888963407ULL;
    uint32_t x = static_cast<uint32_t>((old ^ (old >> 18)) >> 27);
    // Each pass turns x right by one bit, so no shift count depends on r, and r = 0 leaves x as it
    // is.
    for (unsigned r = static_cast<unsigned>(old >> 59); r > 0; --r) x = (x >> 1) | (x << 31);
    return x;
  }
  explicit ReferencePcg(int64_t seed) {
    step();
    state += static_cast<uint64_t>(seed);
    step();
  }
};

// Keeps expected errors off stderr; the tests read them through count instead.
Logger quiet_logger() {
  Logger log;
  log.set_stderr_enabled(false);
  return log;
}

TEST(Pcg32, FirstDrawsMatchKnownValues) {
  struct Case {
    int64_t seed;
    std::array<uint32_t, 4> first;
  };
  const Case cases[] = {
      {0, {0xe823a24eu, 0x7a7ecbd9u, 0x89fd6c06u, 0xae646aa8u}},
      {1, {0x54352d7fu, 0x6ac20236u, 0x0768dd4cu, 0x75560a43u}},
      {-1, {0xd9313036u, 0xcd4b6992u, 0x7b8ec69eu, 0x999dd010u}},
      {42, {0xc2f57bd6u, 0x6b07c4a9u, 0x72b7b29bu, 0x44215383u}},
  };
  for (const auto& c : cases) {
    Pcg32 rng(c.seed);
    for (uint32_t expected : c.first) EXPECT_EQ(rng.next(), expected) << "seed " << c.seed;
  }
}

TEST(Pcg32, LongSequencesMatchTheReference) {
  for (int64_t seed : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{42},
                       std::numeric_limits<int64_t>::min(), int64_t{0x123456789ABCDEF}}) {
    Pcg32 rng(seed);
    ReferencePcg ref(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(rng.next(), ref.step()) << "seed " << seed;
  }
}

TEST(Pcg32, RangeIsStartPlusDrawModuloSize) {
  struct Case {
    int64_t a, b;
  };
  const Case cases[] = {{0, 1},
                        {1, 6},
                        {-5, 5},
                        {0, 254},
                        {-1000000, 7},
                        {0, int64_t{1} << 40},
                        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}};
  for (const auto& c : cases) {
    Pcg32 rng(99);
    ReferencePcg ref(99);
    // For the last case n wraps to 0, standing for all 2^64 values, and the raw draw is used
    // without a modulo.
    uint64_t n = static_cast<uint64_t>(c.b) - static_cast<uint64_t>(c.a) + 1;
    for (int i = 0; i < 200; ++i) {
      uint64_t draw = ref.step();
      int64_t expected =
          static_cast<int64_t>(static_cast<uint64_t>(c.a) + (n == 0 ? draw : draw % n));
      ASSERT_EQ(rng.next(c.a, c.b), expected) << c.a << ".." << c.b;
    }
  }
}

TEST(Pcg32, SmallRangesReachBothEndsAndNothingOutside) {
  const std::array<std::array<int64_t, 2>, 4> ranges = {{{0, 1}, {1, 6}, {-3, 3}, {7, 7}}};
  Pcg32 rng(2024);
  for (const auto& r : ranges) {
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
      int64_t v = rng.next_int(r[0], r[1]);
      ASSERT_GE(v, r[0]);
      ASSERT_LE(v, r[1]);
      seen.insert(v);
    }
    // Together with the bounds above, the count proves that every value turned up: 7 of them for
    // -3 ... 3, 1 for 7 ... 7.
    EXPECT_EQ(seen.size(), static_cast<size_t>(r[1] - r[0] + 1));
  }
}

TEST(Pcg32, ReversedRangeReturnsStartLogsAndDoesNotDraw) {
  Logger log = quiet_logger();
  Pcg32 rng(5);
  rng.set_logger(&log);
  uint64_t before = rng.state();
  // 10 ... 9 has the 64-bit size 0, the same as the full range, so just the b < a check can refuse
  // it.
  EXPECT_EQ(rng.next(10, 9), 10);
  EXPECT_EQ(rng.next(-1, -100), -1);
  EXPECT_EQ(rng.state(), before);
  EXPECT_EQ(log.count("[engine]", LogLevel::Error), 2u);

  Pcg32 silent(5);  // no logger: still no crash, still a
  EXPECT_EQ(silent.next(3, 0), 3);
}

TEST(Pcg32, FloatIsDrawOver2To32) {
  Pcg32 rng(7);
  ReferencePcg ref(7);
  for (int i = 0; i < 1000; ++i) {
    double f = rng.next_float();
    // Exact equality is right here: dividing by a power of two changes only the exponent of the
    // double.
    ASSERT_EQ(f, static_cast<double>(ref.step()) / 4294967296.0);
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
}

TEST(Pcg32, ReseedingAndCopiesRepeatTheSequence) {
  Pcg32 rng(31);
  std::vector<uint32_t> first;
  for (int i = 0; i < 10; ++i) first.push_back(rng.next());
  // The copy is taken mid-sequence and must go on from there; reseeding must then lead back to the
  // first draw.
  Pcg32 copy = rng;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(copy.next(), rng.next());
  rng.seed_with(31);
  for (uint32_t v : first) EXPECT_EQ(rng.next(), v);
}

TEST(SeededRandom, FirstDrawsMatchKnownValues) {
  struct Case {
    int64_t seed;
    std::array<int32_t, 4> first;
  };
  // Seed 0 by hand: the state becomes 1013904223, and shifted right by 16 that is 15470, which the
  // 15-bit mask leaves unchanged.
  const Case cases[] = {
      {0, {15470, 18256, 20940, 11001}},
      {1, {15496, 24200, 278, 13427}},
      {-1, {15445, 12311, 8835, 8575}},
      {42, {16537, 5775, 5064, 14585}},
      {(int64_t{7} << 32) | 42, {16537, 5775, 5064, 14585}},  // only the low 32 bits count
  };
  for (const auto& c : cases) {
    SeededRandom rng(c.seed);
    for (int32_t expected : c.first) EXPECT_EQ(rng.next(), expected) << "seed " << c.seed;
  }
}

TEST(SeededRandom, RangesUseOneOrTwoDrawsByTheirSize) {
  struct Case {
    int64_t a, b;
    int draws;  // draws per value
  };
  // The sizes sit around the limits: -16384 ... 16383 has 32768 values, the most for one draw, 0
  // ... 32768 has one more, and the last case has exactly 2^30.
  const Case cases[] = {
      {0, 9, 1},
      {-16384, 16383, 1},
      {0, 32768, 2},
      {-50, 1000000, 2},
      {0, (int64_t{1} << 30) - 1, 2},
  };
  for (const auto& c : cases) {
    SeededRandom rng(1234), ref(1234);
    int64_t n = c.b - c.a + 1;
    bool above_one_draw = false;
    for (int i = 0; i < 500; ++i) {
      int64_t raw = ref.next();
      if (c.draws == 2) raw = (raw << 15) | ref.next();
      int64_t v = rng.next(c.a, c.b);
      ASSERT_EQ(v, c.a + raw % n) << c.a << ".." << c.b;
      above_one_draw = above_one_draw || v - c.a > 32767;
    }
    // In 0 ... 32768 just the offset 32768 lies beyond one draw, too rare to expect in 500 tries,
    // so the check is kept to wider ranges.
    if (c.draws == 2 && n > 100000) {
      EXPECT_TRUE(above_one_draw) << c.a << ".." << c.b;
    }
  }
}

TEST(SeededRandom, SmallRangeReachesBothEnds) {
  SeededRandom rng(77);
  std::set<int64_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(rng.next(-2, 2));
  EXPECT_EQ(seen, (std::set<int64_t>{-2, -1, 0, 1, 2}));
}

TEST(SeededRandom, TooLargeOrReversedRangesReturnStartAndLog) {
  struct Case {
    int64_t a, b;
  };
  // The last pair has the wrapped size 2, which would look valid without the b < a test.
  const Case cases[] = {{5, 4},
                        {0, int64_t{1} << 30},  // 2^30 + 1 values
                        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
                        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}};
  Logger log = quiet_logger();
  SeededRandom rng(9);
  rng.set_logger(&log);
  for (const auto& c : cases) {
    uint32_t before = rng.state();
    EXPECT_EQ(rng.next(c.a, c.b), c.a);
    EXPECT_EQ(rng.state(), before);
  }
  EXPECT_EQ(log.count("[engine]", LogLevel::Error), std::size(cases));
}

TEST(SeededRandom, WideDrawsComposeFromThe15BitDraws) {
  SeededRandom rng(3), ref(3);
  // Each pass takes five draws from both generators, three for the integer and two for the
  // fraction.
  for (int i = 0; i < 200; ++i) {
    uint32_t top = static_cast<uint32_t>(ref.next());
    uint32_t mid = static_cast<uint32_t>(ref.next());
    uint32_t low = static_cast<uint32_t>(ref.next());
    ASSERT_EQ(rng.next_u32(), (top << 30) | (mid << 15) | low);
    uint32_t hi = static_cast<uint32_t>(ref.next());
    uint32_t lo = static_cast<uint32_t>(ref.next());
    double f = rng.next_float();
    ASSERT_EQ(f, static_cast<double>((hi << 15) | lo) / 1073741824.0);
    ASSERT_LT(f, 1.0);
  }
}

// Code that takes "the caller's generator" gets the same draws through the interface as
// from the generator itself.
template <class G>
void expect_interface_matches(int64_t seed) {
  G direct(seed), through(seed);
  // Calls through the base reference use virtual dispatch. Mixing three kinds of call also shows
  // that each one advances the state equally on both sides.
  RandomSource& src = through;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(src.next(0, 254), direct.next(0, 254));
    ASSERT_EQ(src.next_float(), direct.next_float());
    ASSERT_EQ(src.next_u32(), direct.next_u32());
  }
}

TEST(RandomSource, BothGeneratorsGiveTheirOwnDrawsThroughTheInterface) {
  expect_interface_matches<Pcg32>(11);
  expect_interface_matches<SeededRandom>(11);
}

}  // namespace
}  // namespace engine
