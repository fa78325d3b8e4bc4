/*
 * Checks the movement and sense primitives one by one, by calling them directly on creatures in
 * the flat stone world instead of waiting for their behaviour to do so. Most tests put a walker on
 * the floor, set its yaw, velocity or state by hand, make a call and read the result from the
 * object or the creature's own values. Tests that need a special kind build a second world and
 * register the kind there. Where cases share a world, blocks are put back or creatures removed so
 * that one case can't disturb the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/players/screens.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;
constexpr double kPi = std::numbers::pi;

// GoogleTest makes a new fixture object for each test, so every test starts with a world of its
// own.
class CreatureMovement : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a world that did not load.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  // A walker standing on the stone floor at (0, 0), facing +Z, not turning.
  Mob& standing(const char* kind = kWalker) {
    // The box bottom is 0.01 below the position, so -0.49 puts the soles at -0.5, exactly on top
    // of the stone cell at y -1.
    engine::ObjectRef o = w.spawn(kind, {0, -0.49, 0});
    Mob& m = w.mob(o);
    m.delay = 0;
    m.object->set_yaw(0);
    return m;
  }
  MobWorld w;
};

TEST_F(CreatureMovement, SmoothTurnGoesTheShortWayAndLandsOnTheTarget) {
  struct Case {
    double from, to;
    int delay;
    double first;
  };
  // The first two cases cross 0 in either direction, as 6.1 is more than half a turn; the third
  // takes the direct way. The last number is the yaw expected after a single step.
  const Case cases[] = {
      {0.1, 6.2, 2, 0.1 - (2 * kPi - 6.1) / 2},
      {6.2, 0.1, 3, 6.2 + (2 * kPi - 6.1) / 3},
      {1.0, 2.0, 2, 1.5},
  };
  for (const Case& c : cases) {
    Mob& m = standing();
    m.object->set_yaw(c.from);
    EXPECT_DOUBLE_EQ(w.mobs().set_yaw(m, c.to, c.delay), c.to);
    EXPECT_DOUBLE_EQ(m.object->yaw(), c.from);  // nothing turns before the step
    w.mobs().turn_step(m);
    EXPECT_NEAR(m.object->yaw(), c.first, 1e-12) << c.from << " -> " << c.to;
    // One step is done already, so delay - 1 more must finish the turn, with the target met
    // exactly and the delay used up.
    for (int i = 1; i < c.delay; ++i) w.mobs().turn_step(m);
    EXPECT_DOUBLE_EQ(m.object->yaw(), c.to);
    EXPECT_EQ(m.delay, 0);
  }
  // Plain numbers for the two formulas above, so that a mistake made in both the formula and the
  // code would still show: a step of 0.092 down from 0.1 and one of 0.061 up from 6.2.
  EXPECT_NEAR(0.1 - (2 * kPi - 6.1) / 2, 0.008, 0.001);
  EXPECT_NEAR(6.2 + (2 * kPi - 6.1) / 3, 6.26, 0.005);
}

TEST_F(CreatureMovement, SetYawWithoutANumberTurnsToZero) {
  Mob& m = standing();
  m.object->set_yaw(2);
  // Uses the default delay, which turns at once; the yaw is set to 2 beforehand so that a call
  // without effect would not pass for a turn to 0.
  EXPECT_EQ(w.mobs().set_yaw(m, std::nan("")), 0);
  EXPECT_EQ(m.object->yaw(), 0);
  m.object->set_yaw(2);
  w.mobs().set_yaw(m, INFINITY);
  EXPECT_EQ(m.object->yaw(), 0);
}

TEST_F(CreatureMovement, WithinLimits) {
  struct Case {
    double x, radius;
    bool inside;
  };
  // The limits themselves are outside and the whole numbers just inside them are in; radius 1
  // pushes 30927 over the edge.
  const Case cases[] = {{30927, 0, true},  {30928, 0, false}, {-30913, 0, false},
                        {-30912, 0, true}, {30927, 1, false}, {0, 1, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mobs::within_limits({c.x, 0, 0}, c.radius), c.inside) << c.x << " r " << c.radius;
    // The same figure on the other axes, as each of the three is checked separately.
    EXPECT_EQ(Mobs::within_limits({0, c.x, 0}, c.radius), c.inside);
    EXPECT_EQ(Mobs::within_limits({0, 0, c.x}, c.radius), c.inside);
  }
}

TEST_F(CreatureMovement, MovingFollowsTheHeadingAndStandOrderHoldsStill) {
  Mob& m = standing();
  // A falling speed is set first to show that walking leaves it alone, while the stand order
  // further down clears it too.
  m.object->set_velocity({0, -1, 0});
  m.object->set_yaw(kPi / 2);
  w.mobs().set_velocity(m, 2);
  // At yaw pi/2 the heading is -X; the tolerance covers the cosine, which is not exactly 0 there.
  EXPECT_NEAR(m.object->get_velocity().x, -2, 1e-12);
  EXPECT_NEAR(m.object->get_velocity().z, 0, 1e-12);
  EXPECT_EQ(m.object->get_velocity().y, -1);
  EXPECT_NEAR(Mobs::get_velocity(m), 2, 1e-12);
  m.order_own = "stand";
  w.mobs().set_velocity(m, 2);
  EXPECT_EQ(m.object->get_velocity(), (engine::v3f{0, 0, 0}));
}

TEST_F(CreatureMovement, AnimationStartsOncePerChangeOfName) {
  Mob& m = standing();
  EXPECT_EQ(m.animation_current, "stand");
  w.mobs().set_animation(m, "walk");
  EXPECT_EQ(m.object->get_animation(), (engine::Animation{.from = 41, .to = 80, .speed = 30}));
  // Blanking the object's animation makes a restart visible: had the second call started "walk"
  // again, the blank one would have been replaced.
  m.object->set_animation({});
  w.mobs().set_animation(m, "walk");  // already playing: not restarted
  EXPECT_EQ(m.object->get_animation(), engine::Animation{});
  w.mobs().set_animation(m, "fly");  // not in the table: the current one stays
  EXPECT_EQ(m.animation_current, "walk");
  w.mobs().set_animation(m, "stand");
  // The walker's "stand" entry names no speed, so the default of 15 is expected.
  EXPECT_EQ(m.object->get_animation(), (engine::Animation{.from = 0, .to = 40, .speed = 15}));
}

TEST_F(CreatureMovement, SightPassesWaterAndPlantsButNotSolidBlocks) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> cells;  // x along the line at y 5, z 0
    bool sees;
  };
  // The line runs high above the floor, so only the listed cells can get in its way. The last case
  // shows that passing through water does not hide the stone behind it.
  const Case cases[] = {
      {"open air", {}, true},
      {"water", {{3, "vkr_core:water_source"}, {4, "vkr_core:water_source"}}, true},
      {"tall grass", {{3, kTallGrass}}, true},
      {"one stone", {{4, "vkr_core:stone"}}, false},
      {"water then stone", {{2, "vkr_core:water_source"}, {5, "vkr_core:stone"}}, false},
  };
  Mob& m = standing();
  for (const Case& c : cases) {
    // Clears what the previous case left along the line.
    for (int x = 1; x < 8; ++x) w.set({x, 5, 0}, "air");
    for (auto [x, name] : c.cells) w.set({x, 5, 0}, name);
    EXPECT_EQ(w.mobs().line_of_sight(m, {0, 5, 0}, {8, 5, 0}), c.sees) << c.what;
  }
}

TEST_F(CreatureMovement, CliffAheadWhenTheFearHeightBelowIsAir) {
  MobWorld cw({}, [](Mobs& mobs) {
    MobDef d = walker_def();
    d.fear_height = 4;
    mobs.register_mob("test_game:careful", d);
  });
  ASSERT_TRUE(cw.ok());
  // A ledge at y 9 (floor cell), the creature at its edge facing +Z, open air ahead.
  for (int z = -2; z <= 0; ++z) cw.set({0, 9, z}, "vkr_core:stone");
  // The top of the ledge is at 9.5, so the soles rest there, and the probe 0.9 ahead falls in the
  // column at z 1. With a fear height of 4 it looks from 9.5 down to 5.5.
  Mob& m = cw.mob(cw.spawn("test_game:careful", {0, 9.51, 0}));
  m.object->set_yaw(0);
  EXPECT_TRUE(cw.mobs().is_at_cliff(m));
  struct Case {
    int y;
    const char* block;
  };
  // Both blocks lie within those four blocks below the ledge; water ends the sight just as stone
  // does.
  for (const Case& c : {Case{7, "vkr_core:stone"}, Case{6, "vkr_core:water_source"}}) {
    cw.set({0, c.y, 1}, c.block);
    EXPECT_FALSE(cw.mobs().is_at_cliff(m)) << c.block;
    cw.set({0, c.y, 1}, "air");
  }
  // Without a fear height there is never a cliff.
  Mob& plain = cw.mob(cw.spawn(kWalker, {0, 9.51, 0}));
  plain.object->set_yaw(0);
  EXPECT_FALSE(cw.mobs().is_at_cliff(plain));
}

TEST_F(CreatureMovement, FlightCheck) {
  MobWorld fw({}, [](Mobs& mobs) {
    MobDef d = walker_def();
    d.fly = true;
    d.fly_in = {"vkr_core:water_source"};
    mobs.register_mob("test_game:swimmer", d);
  });
  ASSERT_TRUE(fw.ok());
  Mob& m = fw.mob(fw.spawn("test_game:swimmer", {0, 3, 0}));
  struct Case {
    const char* standing_in;
    bool ok;
  };
  // Water passes because the kind lists it and stone because it is neither air-like nor liquid;
  // air fails by its drawtype and a name that isn't registered fails outright.
  for (const Case& c : {Case{"vkr_core:water_source", true}, Case{"vkr_core:stone", true},
                        Case{"air", false}, Case{"no_such:block", false}}) {
    m.standing_in = c.standing_in;
    EXPECT_EQ(fw.mobs().flight_check(m), c.ok) << c.standing_in;
  }
}

TEST_F(CreatureMovement, NodeOkFallsBackForUnloadedCells) {
  EXPECT_EQ(w.mobs().node_ok({0, -1, 0}).name, "vkr_core:stone");
  // A cell at y 5000 lies far above the activated area, so the fallback answers: fallback_node by
  // default, or the name given in the call.
  EXPECT_EQ(w.mobs().node_ok({0, 5000, 0}).name, "vkr_core:dirt");
  EXPECT_EQ(w.mobs().node_ok({0, 5000, 0}, "air").name, "air");
  EXPECT_EQ(w.mobs().fallback_node, "vkr_core:dirt");
}

// The jump test against what stands in front of a creature on the floor, moving along +Z.
TEST_F(CreatureMovement, JumpTestByWhatIsInFront) {
  struct Case {
    const char* what;
    const char* front;  // the block in front at foot height ("" = air)
    const char* kind;
    bool child;
    bool jumps, fence;
  };
  // A child animal never jumps but a child monster does, and open ground gives no jump because the
  // walker's walk chance is not 0.
  const Case cases[] = {
      {"stone in front", "vkr_core:stone", kWalker, false, true, false},
      {"thin snow", "vkr_core:snow", kWalker, false, false, false},
      {"fence", kFence, kWalker, false, false, true},
      {"wall", kWall, kWalker, false, false, true},
      {"open ground", "", kWalker, false, false, false},
      {"child animal", "vkr_core:stone", kWalker, true, false, false},
      {"child monster", "vkr_core:stone", kMonster, true, true, false},
  };
  for (const Case& c : cases) {
    w.set({0, 0, 1}, c.front[0] ? c.front : "air");
    Mob& m = standing(c.kind);
    m.child_own = c.child;
    m.state = "walk";
    w.mobs().set_velocity(m, 1);
    const bool obstacle = w.mobs().do_jump(m);
    // The jump height is used directly as the upward speed, so 4 means that a jump took place and
    // tells it apart from a fence, which only sets the flag.
    EXPECT_EQ(m.object->get_velocity().y == 4, c.jumps) << c.what;
    EXPECT_EQ(m.facing_fence, c.fence) << c.what;
    if (c.jumps) {
      EXPECT_TRUE(obstacle);
      EXPECT_EQ(m.animation_current, "jump");
    }
    // Removed so that the next case's creature stands alone on the same spot.
    m.object->remove();
  }
  w.set({0, 0, 1}, "air");
}

TEST_F(CreatureMovement, JumpSoundHasACooloffAndAPushFollows) {
  w.set({0, 0, 1}, "vkr_core:stone");
  Mob& m = standing();
  m.state = "walk";
  w.mobs().set_velocity(m, 1);
  const size_t before = w.s().screens().sound_log().size();
  ASSERT_TRUE(w.mobs().do_jump(m));
  EXPECT_EQ(w.s().screens().sound_log().size(), before + 1);
  EXPECT_EQ(w.s().screens().sound_log().items().back().spec.name, "walker_jump");
  EXPECT_DOUBLE_EQ(m.jump_sound_cooloff, 0.5);
  // The first jump left an upward speed, with which a walking creature would be refused as
  // airborne. Setting it back to 0 lets the second call reach the sound part, where the cool-off
  // must silence it.
  m.object->set_velocity({0, 0, 1});
  w.mobs().do_jump(m);  // within the cool-off: no second sound
  EXPECT_EQ(w.s().screens().sound_log().size(), before + 1);
}

TEST_F(CreatureMovement, WalkChanceZeroJumpsWhenOnGroundAndStandOrderNever) {
  MobWorld jw({}, [](Mobs& mobs) {
    MobDef d = walker_def();
    d.walk_chance = 0;
    mobs.register_mob("test_game:hopper", d);
  });
  ASSERT_TRUE(jw.ok());
  // No block is placed in front: what lets this kind jump is its walk chance of 0 together with
  // the stone under its feet.
  Mob& m = jw.mob(jw.spawn("test_game:hopper", {0, -0.49, 0}));
  EXPECT_TRUE(jw.mobs().do_jump(m));  // nothing in front, standing on stone
  EXPECT_EQ(m.object->get_velocity().y, 4);
  // In the air (nothing under the feet): no jump.
  Mob& high = jw.mob(jw.spawn("test_game:hopper", {0, 10, 0}));
  // At y 10 the cell below the feet is air, which doesn't block movement, so the ground test
  // refuses the jump.
  EXPECT_FALSE(jw.mobs().do_jump(high));
  // Ordered to stand: never.
  Mob& still = jw.mob(jw.spawn("test_game:hopper", {3, -0.49, 0}));
  still.order_own = "stand";
  EXPECT_FALSE(jw.mobs().do_jump(still));
  EXPECT_EQ(still.object->get_velocity().y, 0);
}

TEST_F(CreatureMovement, FourthDiagonalJumpTurnsByOnePointThreeFive) {
  // Stone in all eight cells around the creature at foot height, so that there is an obstacle
  // ahead for every attempt.
  for (int x = -1; x <= 1; ++x)
    for (int z = -1; z <= 1; ++z)
      if (x || z) w.set({x, 0, z}, "vkr_core:stone");
  struct Case {
    const char* what;
    engine::v3f velocity;
    bool turns;
  };
  for (const Case& c : {Case{"diagonal", {0.5, 0, 0.5}, true}, Case{"along z", {0, 0, 1}, false}}) {
    Mob& m = standing();
    // State "stand" skips the airborne test, and the velocity is set anew before each call because
    // the jump changes it.
    m.state = "stand";
    for (int i = 0; i < 4; ++i) {
      m.object->set_velocity(c.velocity);
      ASSERT_TRUE(w.mobs().do_jump(m));
    }
    // The turn is only stored, since turn_step is not called here: 1.35 from yaw 0, to be made in
    // 8 steps. Motion along z alone leaves the counter at 0, so no turn is due.
    EXPECT_EQ(m.delay, c.turns ? 8 : 0) << c.what;
    if (c.turns) {
      EXPECT_DOUBLE_EQ(m.target_yaw, 1.35);
      EXPECT_EQ(m.jump_count, 0);
    } else {
      EXPECT_EQ(m.jump_count, 0);
    }
    m.object->remove();
  }
}

}  // namespace
}  // namespace survival
