/*
 * Tests the cell walk, the turning and choosing of node boxes, and the raycast and sight queries
 * built on them. The walk and box rotation tests need no world, while the two tests that resolve
 * node boxes use one for its registry. The RaycastTest cases share a fixture that registers blocks
 * with unusual boxes and activates an area, and each case places its own blocks before it queries.
 * Most rays run along an axis, so the expected points can be read off the box faces.
 */
#include "engine/world/raycast.h"

#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/interact_test_support.h"
#include "engine/world/node_boxes.h"

namespace engine {
namespace {

using testing::TestWorld;

// Collects the full walk, as the visitor never stops it.
std::vector<v3i> cells_of(v3f a, v3f b) {
  std::vector<v3i> out;
  traverse_cells(a, b, [&](v3i c) {
    out.push_back(c);
    return true;
  });
  return out;
}

v3f centre(const Box& b) { return (b.min + b.max) * 0.5; }

// Used for turned boxes, whose coordinates may carry rounding; the raycast tests compare points
// exactly instead.
void expect_near(v3f a, v3f b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

TEST(TraverseCells, VisitsEveryCellInOrderWithTiesXThenYThenZ) {
  struct Case {
    v3f a, b;
    std::vector<v3i> cells;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {2, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {{0, 0, 0}, {-2, 0, 0}, {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}}},
      // Through an edge: x steps before y.
      {{0, 0, 0}, {1, 1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
      {{0, 0, 0}, {-1, -1, 0}, {{0, 0, 0}, {-1, 0, 0}, {-1, -1, 0}}},
      // Through a corner: x, then y, then z.
      {{0, 0, 0}, {1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
      // Not through the corner: the earlier crossing first.
      {{0, 0, 0}, {1, 2, 0}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}}},
      // A segment inside one cell, and one of length zero.
      {{0.1, 0.2, 0.3}, {-0.2, 0.4, 0.1}, {{0, 0, 0}}},
      {{3, 3, 3}, {3, 3, 3}, {{3, 3, 3}}},
      // Ends exactly on a boundary: the cell of that point (a half rounds up) ends the walk.
      {{0, 0, 0}, {0, 0.5, 0}, {{0, 0, 0}, {0, 1, 0}}},
      {{0, 1, 0}, {0, 0.5, 0}, {{0, 1, 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cells_of(c.a, c.b), c.cells) << c.b.x << "," << c.b.y << "," << c.b.z;
}

TEST(TraverseCells, StopsWhenTheVisitorSaysSo) {
  int n = 0;
  // The third call returns false, so 3 of the 11 cells on this segment are visited.
  traverse_cells({0, 0, 0}, {10, 0, 0}, [&](v3i) { return ++n < 3; });
  EXPECT_EQ(n, 3);
}

TEST(NodeBoxes, FacingTurnsFrontAndTop) {
  const Box front{{-0.5, -0.5, 0.25}, {0.5, 0.5, 0.5}};  // toward +Z at facing 0
  const Box top{{-0.5, 0.25, -0.5}, {0.5, 0.5, 0.5}};    // toward +Y at facing 0
  // Both boxes are 0.25 thick against a face, so their centres lie (0.25 + 0.5) / 2 = 0.375 from
  // the origin. Checking front and top together pins down the whole rotation, since the front
  // alone would leave the roll about its axis open.
  for (uint8_t f = 0; f < 24; ++f) {
    expect_near(centre(rotate_box_facing(front, f)), v3f(facing_to_dir(f)) * 0.375, "front");
    expect_near(centre(rotate_box_facing(top, f)), v3f(facing_top(f)) * 0.375, "top");
  }
  EXPECT_EQ(rotate_box_facing(front, 30), front);  // not a facing: as facing 0
}

TEST(NodeBoxes, WallMountTurnsTheSideGivenForMinusX) {
  // Its centre is at x -0.45, hence the factor 0.45 for each of the six mount directions.
  const Box side{{-0.5, -0.2, -0.1}, {-0.4, 0.2, 0.1}};  // against the -X wall
  for (uint8_t w = 0; w < 6; ++w)
    expect_near(centre(rotate_box_wallmount(side, w)), v3f(wallmount_to_dir(w)) * 0.45, "side");
}

TEST(NodeBoxes, WallmountedBoxesPickTopBottomOrTurnedSide) {
  TestWorld w({testing::interact_package()});
  NodeDef torch;
  torch.state_mode = StateMode::Wallmount;
  NodeBox nb;
  nb.type = NodeBox::Type::Wallmounted;
  // The three boxes differ in place, so a wrong choice for a state shows up in the comparison.
  nb.wall_top = {{{-0.1, 0.4, -0.1}, {0.1, 0.5, 0.1}}};
  nb.wall_bottom = {{{-0.1, -0.5, -0.1}, {0.1, -0.4, 0.1}}};
  nb.wall_side = {{{-0.5, -0.1, -0.1}, {-0.4, 0.1, 0.1}}};
  torch.selection_box = nb;
  auto boxes = [&](uint8_t state) {
    return node_boxes(w->registry(), torch, BoxKind::Selection, state);
  };
  // States 0 and 1 return their boxes unturned, while the other states turn wall_side from -X to
  // the mounted direction: state 2 to +X and state 5 to -Z.
  EXPECT_EQ(boxes(0), nb.wall_top);
  EXPECT_EQ(boxes(1), nb.wall_bottom);
  expect_near(centre(boxes(2).at(0)), {0.45, 0, 0}, "+X");
  expect_near(centre(boxes(5).at(0)), {0, 0, -0.45}, "-Z");
  // The collision box falls back to the drawn box, here the regular cube.
  EXPECT_EQ(node_boxes(w->registry(), torch, BoxKind::Collision, 2),
            (std::vector<Box>{{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}}));
}

TEST(NodeBoxes, ConnectedBoxesJoinMatchingNeighbours) {
  TestWorld w({testing::interact_package()});
  NodeDef fence;
  fence.joins = {"group:cracky"};
  fence.join_sides = {"left", "right", "front", "back"};
  NodeBox nb;
  nb.type = NodeBox::Type::Connected;
  nb.fixed = {{{-0.1, -0.5, -0.1}, {0.1, 0.5, 0.1}}};
  nb.connect["right"] = {{{0.1, 0, -0.05}, {0.5, 0.3, 0.05}}};
  nb.connect["front"] = {{{-0.05, 0, -0.5}, {0.05, 0.3, -0.1}}};
  // Has a matching neighbour above but is not in join_sides, so this box must be left out.
  nb.connect["top"] = {{{-0.05, 0.5, -0.05}, {0.05, 0.6, 0.05}}};
  fence.box = nb;
  auto around = [](v3i d) -> std::string {
    if (d == v3i{1, 0, 0} || d == v3i{0, 1, 0})
      return "t:stone";                       // joins right; top is no join side
    if (d == v3i{0, 0, -1}) return "t:dirt";  // not cracky
    return "air";
  };
  std::vector<Box> got = node_boxes(w->registry(), fence, BoxKind::Drawn, 0, around);
  // Two boxes are expected: the fixed one first, then the right arm. The front neighbour is
  // outside the group and the top is no join side.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], nb.fixed[0]);
  EXPECT_EQ(got[1], nb.connect["right"][0]);
}

class RaycastTest : public ::testing::Test {
 protected:
  RaycastTest()
      : world_({testing::interact_package([](Server& s) {
          // The slab and the plate set only their drawn box, which their selection falls back to;
          // t:tall sets only the selection box.
          NodeDef slab = testing::test_block("t:slab", {{"cracky", 3}});
          slab.box = NodeBox::fixed_boxes({{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}}});
          s.registry().register_block(slab);
          NodeDef tall = testing::test_block("t:tall", {});
          tall.selection_box = NodeBox::fixed_boxes({{{-0.5, -0.5, -0.5}, {0.5, 1.0, 0.5}}});
          s.registry().register_block(tall);
          NodeDef plate = testing::test_block("t:plate", {});
          plate.state_mode = StateMode::Facing;
          plate.box = NodeBox::fixed_boxes({{{-0.5, -0.5, 0.25}, {0.5, 0.5, 0.5}}});
          s.registry().register_block(plate);
        })}) {
    // Makes x and z from -16 to 15 and y from 0 to 15 available for placing blocks. The sight test
    // relies on z 16 lying outside.
    world_.activate_area({-16, 0, -16}, {15, 15, 15});
  }
  void set(v3i p, const std::string& name, uint8_t state = 0) {
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(world_->map().set_block(p, Node{name, 0, state}));
  }
  TestWorld world_;
};

TEST_F(RaycastTest, HitsBlocksInDistanceOrderWithPointAndNormal) {
  set({0, 5, 0}, "t:stone");
  set({2, 5, 0}, "t:dirt");
  std::vector<PointedThing> hits = raycast(world_.server(), {-3, 5, 0}, {3, 5, 0});
  // Stops the test before the indexing below if a hit is absent.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_TRUE(hits[0].is_node());
  EXPECT_EQ(hits[0].under, (v3i{0, 5, 0}));
  EXPECT_EQ(hits[0].above, (v3i{-1, 5, 0}));
  EXPECT_EQ(hits[0].intersection_normal, (v3i{-1, 0, 0}));
  // The hit is at t = 2.5 / 6, and exact equality holds because the hit axis is set to the face's
  // own coordinate.
  EXPECT_EQ(hits[0].intersection_point, (v3f{-0.5, 5, 0}));
  EXPECT_EQ(hits[1].under, (v3i{2, 5, 0}));
  EXPECT_EQ(hits[1].intersection_point, (v3f{1.5, 5, 0}));
  // The other way round the order turns too, and the faces are the +X ones.
  hits = raycast(world_.server(), {3, 5, 0}, {-3, 5, 0});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].under, (v3i{2, 5, 0}));
  EXPECT_EQ(hits[0].above, (v3i{3, 5, 0}));
}

TEST_F(RaycastTest, SelectionBoxesDecideWhatIsHit) {
  set({0, 5, 0}, "t:slab");
  // Over the slab's top half: nothing.
  EXPECT_TRUE(raycast(world_.server(), {-3, 5.25, 0}, {3, 5.25, 0}).empty());
  // From above: the slab's top at y 5, face +Y.
  std::vector<PointedThing> hits = raycast(world_.server(), {0.2, 8, 0.1}, {0.2, 3, 0.1});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].intersection_point, (v3f{0.2, 5, 0.1}));
  EXPECT_EQ(hits[0].intersection_normal, (v3i{0, 1, 0}));
  // The point at y 5 is in the middle of the slab's cell, yet above is one whole cell up,
  // following the normal.
  EXPECT_EQ(hits[0].above, (v3i{0, 6, 0}));
}

TEST_F(RaycastTest, BoxesReachingIntoTheNextCellAreFound) {
  set({0, 5, 0}, "t:tall");  // selection up to y 6
  // At y 5.8 the ray passes through the cells of y 6 only, so the block at y 5 is found through
  // the neighbours of the path.
  std::vector<PointedThing> hits = raycast(world_.server(), {-3, 5.8, 0}, {3, 5.8, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].under, (v3i{0, 5, 0}));
  EXPECT_EQ(hits[0].intersection_point, (v3f{-0.5, 5.8, 0}));
}

TEST_F(RaycastTest, FacingTurnsTheSelectionBox) {
  set({0, 5, 0}, "t:plate", 1);  // facing 1: the plate lies toward +X
  // Turned, the plate fills x 0.25 to 0.5, so a ray at x 0 passes it and one at x 0.4 meets its -Z
  // face.
  std::vector<PointedThing> hits = raycast(world_.server(), {0, 5, -3}, {0, 5, 3});
  EXPECT_TRUE(hits.empty());
  hits = raycast(world_.server(), {0.4, 5, -3}, {0.4, 5, 3});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].intersection_point, (v3f{0.4, 5, -0.5}));
}

TEST_F(RaycastTest, LiquidsOnlyWhenAsked) {
  set({0, 5, 0}, "t:water");
  EXPECT_TRUE(raycast(world_.server(), {-3, 5, 0}, {3, 5, 0}).empty());
  // The last two arguments are objects and liquids; the call above leaves liquids at its default,
  // false.
  std::vector<PointedThing> hits = raycast(world_.server(), {-3, 5, 0}, {3, 5, 0}, true, true);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].under, (v3i{0, 5, 0}));
}

TEST_F(RaycastTest, AStartInsideABoxDoesNotHitIt) {
  set({0, 5, 0}, "t:stone");
  set({2, 5, 0}, "t:stone");
  // Entry into the first stone would be at t = -0.5 / 3, before the start, so only the second one
  // counts.
  std::vector<PointedThing> hits = raycast(world_.server(), {0, 5, 0}, {3, 5, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].under, (v3i{2, 5, 0}));
}

TEST_F(RaycastTest, LineOfSightOnlyThroughAir) {
  Server& s = world_.server();
  EXPECT_TRUE(line_of_sight(s, {0, 5, 0}, {5, 7, 3}).clear);
  set({2, 5, 0}, "t:grass");  // not solid, yet not air
  SightResult r = line_of_sight(s, {0, 5, 0}, {5, 5, 0});
  EXPECT_FALSE(r.clear);
  EXPECT_EQ(r.blocking, (v3i{2, 5, 0}));
  set({2, 5, 0}, "t:water");
  EXPECT_EQ(line_of_sight(s, {0, 5, 0}, {5, 5, 0}).blocking, (v3i{2, 5, 0}));
  // The start cell counts.
  EXPECT_EQ(line_of_sight(s, {2.2, 5, 0}, {5, 5, 0}).blocking, (v3i{2, 5, 0}));
  // Unloaded cells read "ignore" and block.
  r = line_of_sight(s, {0, 5, 0}, {0, 5, 40});
  EXPECT_FALSE(r.clear);
  // The activated area ends at z 15, which makes 16 the first cell to read as not air.
  EXPECT_EQ(r.blocking, (v3i{0, 5, 16}));
  // Through an edge the x neighbour is visited first.
  set({1, 5, 0}, "t:stone");
  // The x and y crossings both fall at t 0.5, so the walk goes through (1,5,0) before reaching
  // (1,6,0).
  EXPECT_EQ(line_of_sight(s, {0, 5, 0}, {1, 6, 0}).blocking, (v3i{1, 5, 0}));
}

}  // namespace
}  // namespace engine
