#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/world/queries.h"
#include "engine/world/query_test_world.h"

namespace engine {
namespace {

using testing::QueryWorld;

// A loaded area with a stone floor at y = -1 (standing height 0).
struct FloorWorld : QueryWorld {
  FloorWorld() {
    prepare({-32, -16, -32}, {47, 15, 47});
    fill({-20, -1, -20}, {40, -1, 20}, "q:stone");
  }
  std::optional<std::vector<v3i>> path(v3i a, v3i b, int sd, int jump = 1, int drop = 1) {
    return server().queries().find_path(v3f(a), v3f(b), sd, jump, drop, "A*_noprefetch");
  }
};

bool blocks(QueryWorld& w, v3i p) {
  return w.server().registry().content_def(w.map().get_id(p)).blocks_movement;
}

// Every cell stands on ground, and each step goes one cell along x or z.
void expect_walkable(QueryWorld& w, const std::vector<v3i>& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_FALSE(blocks(w, path[i])) << i;
    EXPECT_TRUE(blocks(w, path[i] - v3i{0, 1, 0})) << i;
    if (i == 0) continue;
    const v3i d = path[i] - path[i - 1];
    EXPECT_EQ(std::abs(d.x) + std::abs(d.z), 1) << i;
  }
}

TEST(FindPath, EqualEstimatesAreTakenInTheOrderFound) {
  FloorWorld w;
  // Many shortest paths; +X is tried first, and the first found of equal estimate is expanded
  // first.
  EXPECT_EQ(w.path({0, 0, 0}, {2, 0, 2}, 4),
            (std::vector<v3i>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}}));
  EXPECT_EQ(w.path({3, 0, 3}, {3, 0, 3}, 0), (std::vector<v3i>{{3, 0, 3}}));
}

TEST(FindPath, GoesAroundAWallWithinTheSearchDistanceOnly) {
  FloorWorld w;
  w.fill({3, 0, -4}, {3, 1, 4}, "q:stone");  // two high: no jump over it
  const auto around = w.path({0, 0, 0}, {6, 0, 0}, 5);
  ASSERT_TRUE(around);
  EXPECT_EQ(around->size(), 17u);  // 6 along x and 2 x 5 along z, both ends included
  EXPECT_EQ(around->front(), (v3i{0, 0, 0}));
  EXPECT_EQ(around->back(), (v3i{6, 0, 0}));
  expect_walkable(w, *around);
  EXPECT_EQ(w.path({0, 0, 0}, {6, 0, 0}, 5), around);  // the same in a second run
  // The box reaches only z = -4 ... 4, all wall.
  EXPECT_EQ(w.path({0, 0, 0}, {6, 0, 0}, 4), std::nullopt);
}

TEST(FindPath, JumpAndDropLimits) {
  struct Case {
    int height;  // of the platform at x 2-4
    bool up;     // from the floor onto it, else down from it
    int jump, drop;
    bool ceiling;  // a block two above x 1
    bool found;
  };
  const std::vector<Case> cases = {
      {1, true, 1, 1, false, true},   {2, true, 1, 1, false, false},  {2, true, 2, 0, false, true},
      {2, true, 2, 0, true, false},   {2, false, 1, 1, false, false}, {2, false, 0, 2, false, true},
      {3, false, 0, 2, false, false}, {3, false, 3, 3, true, false},
  };
  for (const Case& c : cases) {
    FloorWorld w;
    w.fill({2, 0, 0}, {4, c.height - 1, 0}, "q:stone");
    if (c.ceiling) w.put({1, c.height, 0}, "q:stone");
    const v3i low{0, 0, 0}, high{4, c.height, 0};
    // Search distance 0: the box is the single row z = 0 between the ends.
    const auto p =
        c.up ? w.path(low, high, 0, c.jump, c.drop) : w.path(high, low, 0, c.jump, c.drop);
    ASSERT_EQ(p.has_value(), c.found)
        << c.height << (c.up ? " up" : " down") << " jump " << c.jump << " drop " << c.drop;
    if (!p) continue;
    std::vector<v3i> want = {
        {0, 0, 0}, {1, 0, 0}, {2, c.height, 0}, {3, c.height, 0}, {4, c.height, 0}};
    if (!c.up) std::reverse(want.begin(), want.end());
    EXPECT_EQ(*p, want);
  }
}

TEST(FindPath, HeightChangesCostOnePerBlock) {
  // Over a one-high bump three wide: 2 moves + 2 height changes, cheaper than 4 extra moves around.
  FloorWorld wide;
  wide.fill({2, 0, -1}, {2, 0, 1}, "q:stone");
  const auto over = wide.path({0, 0, 0}, {4, 0, 0}, 4);
  ASSERT_TRUE(over);
  EXPECT_EQ(*over, (std::vector<v3i>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}));
  // A two-high bump one wide: around (2 extra moves) beats over (4 height changes).
  FloorWorld narrow;
  narrow.fill({2, 0, 0}, {2, 1, 0}, "q:stone");
  const auto around = narrow.path({0, 0, 0}, {4, 0, 0}, 4, 2, 2);
  ASSERT_TRUE(around);
  EXPECT_EQ(around->size(), 7u);
  for (v3i c : *around) EXPECT_EQ(c.y, 0);
  expect_walkable(narrow, *around);
}

TEST(FindPath, StartAndGoalMayBeOneAboveStandingHeight) {
  FloorWorld w;
  const auto p = w.path({0, 1, 0}, {2, 1, 0}, 2);
  EXPECT_EQ(p, (std::vector<v3i>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(w.server().queries().find_path(v3f{0.3, 0.6, -0.2}, v3f{2, 0, 0}, 2, 1, 1), p);
  EXPECT_EQ(w.path({0, 2, 0}, {2, 0, 0}, 2), std::nullopt);
  EXPECT_EQ(w.path({0, 0, 0}, {2, 2, 0}, 2), std::nullopt);
  w.put({0, -1, 0}, "air");  // the start stands on nothing
  EXPECT_EQ(w.path({0, 0, 0}, {2, 0, 0}, 2), std::nullopt);
}

TEST(FindPath, CellsNotLoadedBlock) {
  QueryWorld w;
  w.prepare({0, -16, 0}, {15, 15, 15});
  w.prepare({32, -16, 0}, {47, 15, 15});
  w.fill({0, -1, 0}, {47, -1, 15}, "q:stone");  // the middle section takes pending writes only
  EXPECT_EQ(w.server().queries().find_path({5, 0, 5}, {40, 0, 5}, 20, 1, 1), std::nullopt);
  w.prepare({16, -16, 0}, {31, 15, 15});
  const auto p = w.server().queries().find_path({5, 0, 5}, {40, 0, 5}, 20, 1, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size(), 36u);
}

}  // namespace
}  // namespace engine
