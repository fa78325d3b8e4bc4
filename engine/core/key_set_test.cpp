#include "engine/core/key_set.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

#include "engine/core/geometry.h"

namespace engine {
namespace {

// Random inserts and erases over a small key range (long runs, wrap-around at the end of
// the array, growth while runs exist) must answer as a standard set does, including the
// key that marks free slots inside the set.
TEST(KeySet, AnswersAsAStandardSetThroughInsertsErasesAndGrowth) {
  std::mt19937_64 rng(7);
  KeySet set;
  std::unordered_set<uint64_t> ref;
  auto key = [&] {
    const uint64_t k = rng() % 600;
    return k == 599 ? ~uint64_t{0} : k * 0x10000;  // keys alike in their low bits, and the marker
  };
  for (int n = 0; n < 200000; ++n) {
    const uint64_t k = key();
    switch (rng() % 3) {
      case 0:
      case 1: ASSERT_EQ(set.insert(k), ref.insert(k).second) << n; break;
      default: ASSERT_EQ(set.erase(k), ref.erase(k) == 1) << n; break;
    }
    ASSERT_EQ(set.size(), ref.size());
    if (n % 997 == 0)
      for (uint64_t q = 0; q < 600; ++q) {
        const uint64_t k2 = q == 599 ? ~uint64_t{0} : q * 0x10000;
        ASSERT_EQ(set.contains(k2), ref.count(k2) == 1) << n << " key " << k2;
      }
  }
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(0));
  EXPECT_FALSE(set.contains(~uint64_t{0}));
  EXPECT_TRUE(set.insert(pos_key(v3i{0, 0, 0})));
}

}  // namespace
}  // namespace engine
