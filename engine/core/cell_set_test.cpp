#include "engine/core/cell_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "engine/core/geometry.h"

namespace engine {
namespace {

// Random inserts and erases of cells in a small box across section borders must answer as a
// standard set does: sections emptied and filled again (their blocks given back and reused
// with no bit left over), negative coordinates, and the far ends of the coordinate range.
TEST(CellSet, AnswersAsAStandardSetAcrossSectionsAndReusedBlocks) {
  struct Case {
    const char* name;
    v3i lo;
  };
  const Case cases[] = {
      {"around the origin", {-20, -20, -20}},
      {"positive, inside one column of sections", {100, 3, 200}},
      {"near the lowest coordinates", {-31000, -31000, -31000}},
      {"near the highest coordinates", {30970, 30970, 30970}},
  };
  const v3i size{40, 24, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 rng(11);
    CellSet set;
    std::set<std::tuple<int32_t, int32_t, int32_t>> ref;
    auto cell = [&] {
      return c.lo + v3i{static_cast<int32_t>(rng() % static_cast<uint64_t>(size.x)),
                        static_cast<int32_t>(rng() % static_cast<uint64_t>(size.y)),
                        static_cast<int32_t>(rng() % static_cast<uint64_t>(size.z))};
    };
    for (int round = 0; round < 3; ++round) {
      // Fill, then thin out until most sections are empty again.
      for (int n = 0; n < 20000; ++n) {
        const v3i p = cell();
        const bool erase = round == 1 ? rng() % 4 != 0 : rng() % 3 == 0;
        if (erase)
          ASSERT_EQ(set.erase(p), ref.erase({p.x, p.y, p.z}) == 1) << n;
        else
          ASSERT_EQ(set.insert(p), ref.insert({p.x, p.y, p.z}).second) << n;
        ASSERT_EQ(set.size(), ref.size());
      }
      for (int32_t z = c.lo.z; z < c.lo.z + size.z; ++z)
        for (int32_t y = c.lo.y; y < c.lo.y + size.y; ++y)
          for (int32_t x = c.lo.x; x < c.lo.x + size.x; ++x)
            ASSERT_EQ(set.contains({x, y, z}), ref.count({x, y, z}) == 1)
                << round << " at " << x << "," << y << "," << z;
    }
    // Everything erased: every section's block is given back, and a cell inserted afterwards
    // is the only one held.
    for (const auto& [x, y, z] : ref) ASSERT_TRUE(set.erase({x, y, z}));
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.insert(c.lo + v3i{17, 1, 1}));
    EXPECT_FALSE(set.contains(c.lo + v3i{16, 1, 1}));
    EXPECT_FALSE(set.contains(c.lo + v3i{1, 1, 1}));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(c.lo + v3i{17, 1, 1}));
    EXPECT_TRUE(set.insert(c.lo));
  }
}

}  // namespace
}  // namespace engine
