/*
 * Checks how attached objects behave in a running test world: where a child is placed, which
 * attachments are refused, and what is left after a detach or the removal of the parent. A test
 * builds an AttachWorld, spawns objects through the server's entities, links them with attach_to
 * and, where motion matters, steps the server. Some positions are compared straight after
 * attach_to or detach and others after steps, so both the immediate placement and the upkeep
 * during the step are covered.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/players/players.h"
#include "engine/world/entity_test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

struct AttachWorld {
  std::unique_ptr<TestWorld> w;
  AttachWorld() {
    auto opts = testing::movement_world_options();
    // Kinds have to come from a package: register_entity refuses them once package loading has
    // ended.
    opts.packages.push_back(testing::test_package("u", [](Server& s) {
      s.entities().register_entity("u:cart", EntityKind{});
      EntityKind falling;
      falling.initial_properties.physical = true;
      // Runs inside spawn_entity, so a rock already has its downward acceleration when spawn()
      // returns.
      falling.on_activate = [](Entity& self, const std::string&, double) {
        self.set_acceleration({0, -9.81, 0});
      };
      s.entities().register_entity("u:rock", falling);
    }));
    w = std::make_unique<TestWorld>(opts);
    EXPECT_TRUE(w->ok());
    testing::flat_floor(*w);
  }
  ObjectRef spawn(v3f p, const char* kind = "u:cart") {
    return w->server().entities().spawn_entity(p, kind);
  }
};

// The tolerance serves the turned offsets: pi / 2 is rounded in a double, so they can miss whole
// numbers by a tiny amount.
void expect_near(v3f a, v3f b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(Attachments, ChildSitsAtTheOffsetTurnedByTheParentsYaw) {
  struct Case {
    double yaw;
    v3f offset;  // tenths of a block
    v3f expected;
  };
  const double q = std::numbers::pi / 2;
  const Case cases[] = {{0, {0, 5, 10}, {0, 0.5, 1}},
                        {q, {0, 5, 10}, {-1, 0.5, 0}},  // a quarter turn takes +Z to -X
                        {q, {10, 0, 0}, {0, 0, 1}},
                        {2 * q, {10, 0, 10}, {-1, 0, -1}}};
  for (const Case& c : cases) {
    AttachWorld aw;
    ObjectRef parent = aw.spawn({2, 1, 3});
    // Starts far from the parent, so the first position check passes only if attach_to itself
    // places the child.
    ObjectRef child = aw.spawn({8, 1, 8});
    parent->set_yaw(c.yaw);
    ASSERT_TRUE(child->attach_to(parent, "seat", c.offset, {0, 90, 0}));
    expect_near(child->get_pos(), v3f{2, 1, 3} + c.expected);
    // Kept each step while the parent moves.
    parent->set_velocity({1, 0, 0});
    aw.w->step(10, 0.1);
    expect_near(child->get_pos(), parent->get_pos() + c.expected);
    ASSERT_TRUE(child->attachment());
    EXPECT_EQ(child->attachment()->bone, "seat");
    EXPECT_EQ(child->attachment()->rotation, (v3f{0, 90, 0}));
  }
}

TEST(Attachments, CyclesAreRefused) {
  AttachWorld aw;
  ObjectRef a = aw.spawn({0, 1, 0}), b = aw.spawn({1, 1, 0}), c = aw.spawn({2, 1, 0});
  EXPECT_FALSE(a->attach_to(a, "", {}, {}));
  ASSERT_TRUE(b->attach_to(a, "", {}, {}));
  ASSERT_TRUE(c->attach_to(b, "", {}, {}));
  // c hangs from b and b from a, so this call and the next would each close a loop.
  EXPECT_FALSE(a->attach_to(c, "", {}, {}));
  EXPECT_FALSE(a->attach_to(b, "", {}, {}));
  EXPECT_FALSE(a->attachment());
  // Re-attaching moves the child from its old parent.
  ASSERT_TRUE(c->attach_to(a, "", {}, {}));
  EXPECT_TRUE(b->children().empty());
  EXPECT_EQ(a->children().size(), 2u);
}

TEST(Attachments, AttachedChildrenHaveNoPhysicsOfTheirOwn) {
  AttachWorld aw;
  ObjectRef carrier = aw.spawn({0, 5, 0});
  ObjectRef rock = aw.spawn({0, 5, 0}, "u:rock");
  ASSERT_TRUE(rock->attach_to(carrier, "", {0, 10, 0}, {}));
  // A free rock would fall about 4.9 blocks in this second; the attached one stays 10 tenths above
  // its carrier.
  aw.w->step(20, 0.05);
  expect_near(rock->get_pos(), {0, 6, 0});
}

TEST(Attachments, DetachLeavesTheChildInPlaceWithoutSpeed) {
  AttachWorld aw;
  ObjectRef parent = aw.spawn({0, 5, 0});
  ObjectRef rock = aw.spawn({0, 5, 0}, "u:rock");
  ASSERT_TRUE(rock->attach_to(parent, "", {0, 0, 20}, {}));
  // A speed given while attached must not carry over into the rock's own motion after the detach.
  rock->set_velocity({3, 3, 3});
  rock->detach();
  EXPECT_FALSE(rock->attachment());
  EXPECT_TRUE(parent->children().empty());
  expect_near(rock->get_pos(), {0, 5, 2});
  EXPECT_EQ(rock->get_velocity(), (v3f{0, 0, 0}));
  // Falling 5 blocks at 9.81 takes about 1.01 seconds, so 3 seconds leave ample time to land.
  aw.w->step_seconds(3, 0.05);
  EXPECT_DOUBLE_EQ(rock->get_pos().y, 0.0);  // its own physics again: fell onto the floor
}

TEST(Attachments, RemovingTheParentDetachesItsChildren) {
  AttachWorld aw;
  ObjectRef parent = aw.spawn({0, 5, 0});
  ObjectRef child = aw.spawn({0, 5, 0});
  ASSERT_TRUE(child->attach_to(parent, "", {0, 10, 0}, {}));
  parent->remove();
  EXPECT_FALSE(child->attachment());
  EXPECT_TRUE(child->is_valid());
  expect_near(child->get_pos(), {0, 6, 0});
  EXPECT_FALSE(child->attach_to(parent, "", {}, {}));  // no attaching to a removed object
}

TEST(Attachments, PlayerRidesAndIsNotMovedByControls) {
  AttachWorld aw;
  auto joined = aw.w->server().players().join("ana");
  ASSERT_TRUE(joined);
  ObjectRef player = joined.player->shared_from_this();
  ObjectRef boat = aw.spawn({3, 2, 3});
  ASSERT_TRUE(player->attach_to(boat, "", {0, 3, 0}, {}));
  Controls c;
  c.up = true;
  // Forward stays pressed during the ride, so any walking would show up as a gap between player
  // and boat.
  aw.w->server().players().set_controls(*joined.player, c);
  boat->set_velocity({0, 0, 1});
  aw.w->step(10, 0.1);
  expect_near(player->get_pos(), boat->get_pos() + v3f{0, 0.3, 0});
  EXPECT_DOUBLE_EQ(boat->get_pos().z, 4.0);
}

}  // namespace
}  // namespace engine
