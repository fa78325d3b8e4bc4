#include "engine/world/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/world/entity_test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// What the ball's step handler saw last, and every collision so far.
struct Seen {
  MoveResult last;
  std::vector<Collision> all;
};

// A world with the movement blocks and a kind "u:ball" whose box, step height and
// physical flag come from the test; the ball falls with movement_gravity.
struct BallWorld {
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::unique_ptr<TestWorld> w;

  BallWorld(double half, double step_height = 0, bool physical = true, bool gravity = true) {
    auto opts = testing::movement_world_options();
    auto seen_ref = seen;
    opts.packages.push_back(testing::test_package("u", [=](Server& s) {
      EntityKind k;
      k.initial_properties.physical = physical;
      k.initial_properties.collision_box = Box{{-half, -half, -half}, {half, half, half}};
      k.initial_properties.step_height = step_height;
      k.on_activate = [gravity](Entity& self, const std::string&, double) {
        if (gravity) self.set_acceleration({0, -9.81, 0});
      };
      k.on_step = [seen_ref](Entity&, double, const MoveResult& m) {
        seen_ref->last = m;
        seen_ref->all.insert(seen_ref->all.end(), m.collisions.begin(), m.collisions.end());
      };
      s.entities().register_entity("u:ball", k);
      // Blocks whose boxes reach out of their cells: up by half a cell, or into the cell at +x.
      NodeDef post = testing::test_block("u:post");
      post.box = NodeBox::fixed_boxes({Box{{-0.5, -0.5, -0.5}, {0.5, 1, 0.5}}});
      s.registry().register_block(post);
      NodeDef ledge = testing::test_block("u:ledge");
      ledge.box = NodeBox::fixed_boxes({Box{{-0.5, -0.5, -0.5}, {1.5, 0.5, 0.5}}});
      s.registry().register_block(ledge);
    }));
    w = std::make_unique<TestWorld>(opts);
    EXPECT_TRUE(w->ok());
    testing::flat_floor(*w);
  }
  Server& server() { return w->server(); }
  ObjectRef spawn(v3f p) { return server().entities().spawn_entity(p, "u:ball"); }
};

struct DropCase {
  double dtime;
  double half;
};

class DropOntoStone : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropOntoStone, ComesToRestOnTopWithZeroVerticalSpeed) {
  const DropCase c = GetParam();
  BallWorld b(c.half);
  ObjectRef ball = b.spawn({0.3, 10, -0.2});
  ASSERT_TRUE(ball);
  b.w->step_seconds(4, c.dtime);
  ASSERT_TRUE(ball->is_valid());
  EXPECT_DOUBLE_EQ(ball->get_pos().y, -0.5 + c.half);
  EXPECT_EQ(ball->get_velocity().y, 0.0);
  EXPECT_TRUE(b.seen->last.touching_ground);
  EXPECT_TRUE(ball->touching_ground);
  // Resting stays resting: gravity keeps pressing it onto the floor without moving it.
  b.w->step(10, c.dtime);
  EXPECT_DOUBLE_EQ(ball->get_pos().y, -0.5 + c.half);
  EXPECT_EQ(ball->get_velocity().y, 0.0);
  EXPECT_DOUBLE_EQ(ball->get_pos().x, 0.3);
  EXPECT_DOUBLE_EQ(ball->get_pos().z, -0.2);
}

INSTANTIATE_TEST_SUITE_P(Steps, DropOntoStone,
                         ::testing::Values(DropCase{0.05, 0.5}, DropCase{0.1, 0.3},
                                           DropCase{0.5, 0.49}, DropCase{1.0 / 60, 0.25}));

TEST(Physics, FirstContactIsACollisionBelowWithTheOldSpeed) {
  BallWorld b(0.5);
  ObjectRef ball = b.spawn({0, 10, 0});
  b.w->step_seconds(3, 0.05);
  ASSERT_FALSE(b.seen->all.empty());
  const Collision& first = b.seen->all.front();
  EXPECT_EQ(first.axis, Collision::Axis::Y);
  EXPECT_EQ(first.node_pos, (v3i{0, -1, 0}));
  EXPECT_LT(first.old_velocity.y, -5);
  EXPECT_EQ(first.new_velocity.y, 0.0);
}

// The move a step handler receives is that step's own: after a landing (a collision below,
// touching ground), a body that stops moving physically, or is attached, reports neither.
TEST(Physics, EachStepReportsOnlyItsOwnMove) {
  struct Case {
    const char* name;
    std::function<void(const ObjectRef& ball, const ObjectRef& other)> change;
  };
  const Case cases[] = {
      {"no longer physical",
       [](const ObjectRef& ball, const ObjectRef&) {
         ball->properties().physical = false;
         ball->set_acceleration({0, 0, 0});
       }},
      {"attached",
       [](const ObjectRef& ball, const ObjectRef& other) {
         ASSERT_TRUE(ball->attach_to(other, "", {0, 0, 0}, {0, 0, 0}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BallWorld b(0.5);
    // The other ball steps first (lower id): what the handler saw last is the ball's move.
    ObjectRef other = b.spawn({3, 2, 0});
    ObjectRef ball = b.spawn({0, 2, 0});
    b.w->step_seconds(2, 0.05);
    ASSERT_TRUE(b.seen->last.touching_ground);
    b.w->step(1, 0.05);  // resting: the gravity's push is a collision below each step
    ASSERT_FALSE(b.seen->last.collisions.empty());
    c.change(ball, other);
    b.w->step(1, 0.05);
    EXPECT_TRUE(b.seen->last.collisions.empty());
    EXPECT_FALSE(b.seen->last.collides);
    EXPECT_FALSE(b.seen->last.touching_ground);
  }
}

// A one-cell hole in the floor at x = 0, z = 0: a body falls in only when it fits
// between the edges (touching an edge exactly is not standing on it).
struct GapCase {
  double half;
  double x;
  bool falls_in;
};

class GapEdges : public ::testing::TestWithParam<GapCase> {};

TEST_P(GapEdges, RestsOnAnEdgeItOverlaps) {
  const GapCase c = GetParam();
  BallWorld b(c.half);
  testing::fill(b.server(), {0, -16, 0}, {0, -1, 0}, "air");
  ObjectRef ball = b.spawn({c.x, 3, 0});
  b.w->step_seconds(3, 0.05);
  ASSERT_TRUE(ball->is_valid());
  if (c.falls_in) {
    EXPECT_LT(ball->get_pos().y, -2);
  } else {
    EXPECT_DOUBLE_EQ(ball->get_pos().y, -0.5 + c.half);
    EXPECT_EQ(ball->get_velocity().y, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, GapEdges,
                         ::testing::Values(GapCase{0.5, 0.0, true}, GapCase{0.5, 0.001, false},
                                           GapCase{0.5, -0.001, false}, GapCase{0.3, 0.0, true},
                                           GapCase{0.3, 0.19, true}, GapCase{0.3, 0.25, false},
                                           GapCase{0.3, -0.25, false}, GapCase{0.3, 0.5, false}));

TEST(Physics, SeamBetweenTwoBlocksHolds) {
  // Standing exactly over the border of four floor cells.
  BallWorld b(0.2);
  ObjectRef ball = b.spawn({0.5, 4, 0.5});
  b.w->step_seconds(3, 0.1);
  EXPECT_DOUBLE_EQ(ball->get_pos().y, -0.3);
}

TEST(Physics, NonPhysicalMovesByVelocityAndAccelerationAlone) {
  BallWorld b(0.5, 0, /*physical=*/false, /*gravity=*/false);
  const v3f p0{0, -5, 0};  // inside the stone
  ObjectRef ball = b.spawn(p0);
  const v3f v{1, 0.5, -2}, a{0, -1, 0.5};
  ball->set_velocity(v);
  ball->set_acceleration(a);
  b.w->step(20, 0.05);
  const double t = 1.0;
  const v3f want = p0 + v * t + a * (t * t / 2);
  EXPECT_NEAR(ball->get_pos().x, want.x, 1e-9);
  EXPECT_NEAR(ball->get_pos().y, want.y, 1e-9);
  EXPECT_NEAR(ball->get_pos().z, want.z, 1e-9);
  EXPECT_NEAR(ball->get_velocity().y, v.y + a.y * t, 1e-9);
  EXPECT_TRUE(b.seen->all.empty());
  EXPECT_FALSE(b.seen->last.touching_ground);
}

struct StepCase {
  const char* obstacle;
  double step_height;
  bool climbs;
};

class StepHeight : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepHeight, ClimbsOnlyWhatTheStepHeightClears) {
  const StepCase c = GetParam();
  BallWorld b(0.3, c.step_height);
  // A raised strip from x = 2 on: climbed, the ball stays on top of it.
  testing::fill(b.server(), {2, 0, -2}, {9, 0, 2}, c.obstacle);
  ObjectRef ball = b.spawn({0, -0.2, 0});
  b.w->step(2, 0.05);  // settle on the floor
  ball->set_velocity({2, 0, 0});
  b.w->step_seconds(2, 0.05);
  if (c.climbs) {
    EXPECT_GT(ball->get_pos().x, 3.5);
    EXPECT_DOUBLE_EQ(ball->get_pos().y, 0.3);  // on the slab's top face
    EXPECT_EQ(ball->get_velocity().x, 2.0);
  } else {
    EXPECT_DOUBLE_EQ(ball->get_pos().x, 1.2);
    EXPECT_EQ(ball->get_velocity().x, 0.0);
    bool hit_x = false;
    for (const Collision& col : b.seen->all)
      if (col.axis == Collision::Axis::X && col.node_pos == v3i{2, 0, 0}) hit_x = true;
    EXPECT_TRUE(hit_x);
  }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, StepHeight,
                         ::testing::Values(StepCase{"t:slab", 0.6, true},
                                           StepCase{"t:slab", 0, false},
                                           StepCase{"t:slab", 0.4, false},
                                           StepCase{"t:stone", 0.6, false}));

// The block t:half fills the back half (z < 0) of its cell for facing 0; its state byte
// turns it. A small ball dropped over one quarter of the cell rests on it or falls past.
struct TurnCase {
  uint8_t facing;
  double x, z;
  bool on_top;
};

class TurnedBoxes : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedBoxes, CollideAsTurnedByTheStateByte) {
  const TurnCase c = GetParam();
  BallWorld b(0.2);
  testing::put(b.server(), {0, 0, 0}, "t:half", c.facing);
  ObjectRef ball = b.spawn({c.x, 3, c.z});
  b.w->step_seconds(3, 0.05);
  EXPECT_DOUBLE_EQ(ball->get_pos().y, c.on_top ? 0.7 : -0.3);
}

INSTANTIATE_TEST_SUITE_P(Facings, TurnedBoxes,
                         ::testing::Values(TurnCase{0, 0, -0.25, true}, TurnCase{0, 0, 0.25, false},
                                           TurnCase{2, 0, -0.25, false}, TurnCase{2, 0, 0.25, true},
                                           TurnCase{1, -0.25, 0, true}, TurnCase{1, 0.25, 0, false},
                                           TurnCase{3, 0.25, 0, true}));

// A box reaching out of its cell stops a body in the cell it reaches into, within a section
// and across a section border (the block in the section below or beside the body's).
TEST(Physics, BoxesReachingOutOfTheirCellsStopBodiesBesideThem) {
  struct Case {
    const char* block;
    v3i cell;
    double rest_y;  // the ball's centre once it lies still
  };
  for (const Case& c : {Case{"u:post", {0, -1, 0}, 0.25}, Case{"u:ledge", {-1, 0, 0}, 0.75},
                        Case{"u:post", {5, 0, 5}, 1.25}}) {
    BallWorld b(0.25);
    testing::put(b.server(), c.cell, c.block);
    const v3f above = c.cell.x < 0 ? v3f{0, 3, 0} : v3f{double(c.cell.x), 3, double(c.cell.z)};
    ObjectRef ball = b.spawn(above);
    b.w->step_seconds(3, 0.05);
    EXPECT_DOUBLE_EQ(ball->get_pos().y, c.rest_y) << c.block;
  }
}

// "ignore" stops a body at the first cell of a section that is not loaded (x or z = 32),
// after a walk, after a fall through sections of air and after a move so long that it is
// cut and reaches over very many sections.
TEST(Physics, UnloadedCellsAreSolid) {
  struct Case {
    v3f start, velocity;
    v3f rest;  // where the ball lies still
  };
  for (const Case& c : {Case{{29, -0.2, 0}, {5, 0, 0}, {31.5 - 0.3, -0.2, 0}},
                        Case{{29, 28, 0}, {5, 0, 0}, {31.5 - 0.3, -0.2, 0}},
                        Case{{29, -0.2, 29}, {5000, 0, 5000}, {31.5 - 0.3, -0.2, 31.5 - 0.3}}}) {
    BallWorld b(0.3);
    ObjectRef ball = b.spawn(c.start);
    ASSERT_TRUE(ball);
    b.w->step(2, 0.05);
    ball->set_velocity(c.velocity);
    b.w->step_seconds(4, 0.05);
    EXPECT_DOUBLE_EQ(ball->get_pos().x, c.rest.x) << c.start.y << " " << c.velocity.z;
    EXPECT_DOUBLE_EQ(ball->get_pos().y, c.rest.y) << c.start.y << " " << c.velocity.z;
    EXPECT_DOUBLE_EQ(ball->get_pos().z, c.rest.z) << c.start.y << " " << c.velocity.z;
    EXPECT_EQ(ball->get_velocity().x, 0.0);
  }
}

TEST(Physics, BouncyBlockReflectsTheVerticalSpeed) {
  BallWorld b(0.5);
  testing::put(b.server(), {0, -1, 0}, "t:bouncy");
  ObjectRef ball = b.spawn({0, 6, 0});
  b.w->step_seconds(1.5, 0.05);
  ASSERT_FALSE(b.seen->all.empty());
  const Collision& first = b.seen->all.front();
  EXPECT_EQ(first.axis, Collision::Axis::Y);
  EXPECT_EQ(first.node_pos, (v3i{0, -1, 0}));
  EXPECT_DOUBLE_EQ(first.new_velocity.y, -first.old_velocity.y * 0.5);
  EXPECT_GT(first.new_velocity.y, 0);
}

TEST(Physics, AutomaticRotationTurnsTheYaw) {
  BallWorld b(0.5, 0, false, false);
  ObjectRef ball = b.spawn({0, 3, 0});
  ball->properties().automatic_rotate = 0.5;
  b.w->step(10, 0.1);
  EXPECT_NEAR(ball->yaw(), 0.5, 1e-9);
}

TEST(Physics, BadVelocityNeverMovesOrCrashes) {
  BallWorld b(0.5);
  ObjectRef ball = b.spawn({0, 3, 0});
  ball->set_velocity({NAN, INFINITY, 1e300});
  b.w->step(3, 0.05);
  ASSERT_TRUE(ball->is_valid());
  EXPECT_TRUE(std::isfinite(ball->get_pos().x));
  EXPECT_TRUE(std::isfinite(ball->get_pos().y));
  EXPECT_TRUE(std::isfinite(ball->get_pos().z));
}

}  // namespace
}  // namespace engine
