/*
 * Plays the thrown items in a small closed room and checks the throw, the flight, the stop and
 * what follows it. Most tests launch a projectile through the fixture, step the world until it is
 * gone, and compare the player, the creatures or the chat with the recorded flight. A projectile
 * vanishes in the step in which it hits, so its last position is computed from the state before
 * that. The tests of chances repeat an event many times and allow a margin around the expected
 * share.
 */
#include "survival/ITEMS/vkr_throwing/vkr_throwing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

using namespace mobs_testing;
using vkr_throwing::kChicken;
using vkr_throwing::kEgg;
using vkr_throwing::kEggEntity;
using vkr_throwing::kEndermite;
using vkr_throwing::kEnderPearl;
using vkr_throwing::kEnderPearlEntity;
using vkr_throwing::kSnowball;
using vkr_throwing::kSnowballEntity;

// Seconds per step. At the default speed of 22 a projectile covers about 1.1 blocks in one step,
// which sets the margins used in the tests below.
constexpr double kDt = 0.05;

// The chicken and the endermite as the creature pack will register them, until it is in the
// game.
KindsFn pack_kinds(bool with_kinds) {
  return [with_kinds](Mobs& m) {
    if (!with_kinds) return;
    for (const char* kind : {kChicken, kEndermite})
      if (!m.definition(kind)) m.register_mob(std::string(":") + kind, walker_def());
  };
}

// Holds the world, the room and one player, and offers helpers to launch, follow and count.
// Derived fixtures change the settings or leave out the creatures through the constructor.
class Throwing : public ::testing::Test {
 protected:
  explicit Throwing(Settings settings = {}, bool with_kinds = true)
      : w(std::move(settings), pack_kinds(with_kinds),
          with_kinds ? std::vector<std::string>{} : std::vector<std::string>{"zuva_da"}) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.s().start_error();
    // A closed room: stone floor at y = 0, air up to y = 9.
    testing::fill(*w.w, {-12, 0, -12}, {12, 0, 12}, "vkr_core:stone");
    testing::fill(*w.w, {-12, 1, -12}, {12, 9, 12}, "air");
    // She waits in a corner, away from the flight paths, with her feet on the floor's top at y =
    // 0.5, so a teleport shows clearly as a change of position.
    ana = &engine::testing::join_at(w.w->world(), "ana", {-8, 0.5, -8});
  }
  VkrThrowing& throwing() { return *w.w->game().vkr_throwing; }
  // Throws the item as a player named `thrower` would ("" as a dispenser).
  engine::ObjectRef launch(const std::string& item, engine::v3f pos, engine::v3f dir,
                           std::optional<double> speed = std::nullopt,
                           const std::string& thrower = "ana") {
    engine::ObjectRef o = throwing().throw_item(item, pos, dir, speed);
    // Does what the item's use handler does after a throw. An empty name leaves the field nil, as
    // a dispenser would.
    if (o && !thrower.empty()) o->entity()->set_field(vkr_throwing::kThrower, thrower);
    return o;
  }
  // The record of one flight. The first position is the launch point, and the acceleration is read
  // once because nothing changes it in flight.
  struct Flight {
    std::vector<engine::v3f> seen;  // positions after each step it lived through
    engine::v3f velocity;           // its velocity after the last of them
    engine::v3f acceleration;
  };
  // Steps until the projectile is gone (at most `limit` steps).
  Flight fly(const engine::ObjectRef& o, int limit = 200) {
    Flight f;
    f.seen.push_back(o->get_pos());
    f.velocity = o->get_velocity();
    f.acceleration = o->get_acceleration();
    for (int i = 0; i < limit && o->is_valid(); ++i) {
      w.step(1, kDt);
      // The object is gone after its final step, so that step leaves no entry; next_state()
      // supplies the position where it stopped.
      if (!o->is_valid()) break;
      f.seen.push_back(o->get_pos());
      f.velocity = o->get_velocity();
    }
    return f;
  }
  // Where the platform's motion puts the projectile one step after the flight's last state,
  // and its velocity then.
  static std::pair<engine::v3f, engine::v3f> next_state(const Flight& f) {
    // Uniformly accelerated motion over one step. With velocity 22 and acceleration -3 along x,
    // the move is 1.1 - 0.00375 = 1.09625 and the new velocity 21.85.
    const engine::v3f a = f.acceleration;
    return {f.seen.back() + f.velocity * kDt + a * (kDt * kDt / 2), f.velocity + a * kDt};
  }
  int count(const std::string& kind) {
    int n = 0;
    for (const engine::ObjectRef& o : w.s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == kind) ++n;
    return n;
  }
  // The matches are collected into a vector of their own, so callers can remove them while looping
  // over the result.
  std::vector<engine::ObjectRef> objects(const std::string& kind) {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : w.s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == kind) out.push_back(o);
    return out;
  }
  void remove_all(const std::string& kind) {
    for (const engine::ObjectRef& o : objects(kind)) o->remove();
    w.step(1, kDt);
  }

  // The world owns the players, so `ana` is valid for as long as `w` is.
  MobWorld w;
  engine::Player* ana = nullptr;
};

// Goes through the real punch interaction, and so covers the use handler as well as throw_item.
// The look is turned and tilted so that x, y and z of the direction all take part.
TEST_F(Throwing, APlayerThrowsAlongTheLookFromAboveTheFeetAndUsesOneItem) {
  struct Case {
    const char* item;
    const char* entity;
  };
  const Case cases[] = {
      {kSnowball, kSnowballEntity}, {kEgg, kEggEntity}, {kEnderPearl, kEnderPearlEntity}};
  ana->set_pos({0, 0.5, 0});
  w.s().players().set_look(*ana, 1.0, -0.3);
  const engine::v3f dir = ana->look_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    testing::wield(*ana, engine::ItemStack(c.item, 5));
    // Pointing at a block makes no difference.
    w.s().interact().primary(*ana, engine::PointedThing::node({0, 0, 1}, {0, 1, 1}));
    EXPECT_EQ(ana->wielded(), engine::ItemStack(c.item, 4));
    const std::vector<engine::ObjectRef> thrown = objects(c.entity);
    ASSERT_EQ(thrown.size(), 1u);
    const engine::ObjectRef& o = thrown.front();
    // Feet at 0.5 plus the throw height of 1.5.
    EXPECT_EQ(o->get_pos(), (engine::v3f{0, 2, 0}));
    EXPECT_EQ(o->get_velocity(), dir * 22);
    EXPECT_EQ(o->get_acceleration(), (engine::v3f{-3 * dir.x, -9.81, -3 * dir.z}));
    EXPECT_EQ(o->entity()->field(vkr_throwing::kThrower).as_string(), "ana");
    o->remove();
  }
}

TEST_F(Throwing, OnlyTheThreeItemsHaveProjectiles) {
  EXPECT_FALSE(throwing().throw_item("vkr_core:stone", {0, 3, 0}, {1, 0, 0}));
  EXPECT_FALSE(throwing().throw_item("", {0, 3, 0}, {1, 0, 0}));
  // Uses the overload that takes a stack, with a speed of its own in place of 22. No use handler
  // is involved, so the thrower stays unset.
  const engine::ObjectRef o =
      throwing().throw_item(engine::ItemStack(kSnowball, 3), {0, 3, 0}, {0, 0, 1}, 5.0);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->get_velocity(), (engine::v3f{0, 0, 5}));
  EXPECT_FALSE(o->entity()->field(vkr_throwing::kThrower).is_string());
}

TEST_F(Throwing, SnowballsAndEggsFlyThroughWaterTallGrassPlayersAndCreaturesToTheWall) {
  // Along +x from x = -8 at y = 5: water, tall grass, a player and a creature on the way, a
  // wall at x = 8.
  testing::fill(*w.w, {-5, 1, -1}, {-4, 9, 1}, "vkr_core:water_source");
  testing::fill(*w.w, {-2, 1, -1}, {-1, 9, 1}, "vkr_flowers:tallgrass");
  testing::fill(*w.w, {8, 1, -1}, {8, 9, 1}, "vkr_core:stone");
  engine::Player& bob = engine::testing::join_at(w.w->world(), "bob", {2, 3.5, 0});
  engine::ObjectRef walker = w.spawn(kWalker, {4, 3.5, 0});
  ASSERT_TRUE(walker);
  const double walker_health = walker->health();
  for (const char* item : {kSnowball, kEgg}) {
    SCOPED_TRACE(item);
    remove_all(kChicken);
    const engine::ObjectRef o = launch(item, {-8, 5, 0}, {1, 0, 0});
    const Flight f = fly(o);
    EXPECT_FALSE(o->is_valid());
    // It broke at the wall only: its last position lies within one step of the wall's face.
    EXPECT_GT(f.seen.back().x, 7.5 - 22 * kDt);
    EXPECT_EQ(bob.health(), 20);
    // Together with the check on bob, this shows that passing through a player or a creature does
    // no damage.
    EXPECT_EQ(walker->health(), walker_health);
    // A broken egg's chicks appear where it was before the wall.
    for (const engine::ObjectRef& chick : objects(kChicken))
      EXPECT_LT(distance(chick->get_pos(), f.seen.back()), 1.0);
  }
}

// The drop is straight down, so the egg's position before the floor is exactly where the first
// chick must stand.
TEST_F(Throwing, AnEggHatchesAChickAtItsLastPositionWithChanceOneInEight) {
  // Eggs dropped onto the floor until one hatches.
  std::optional<Flight> hatched;
  // The chance that 100 eggs in a row give nothing is (7/8)^100, about 1.6 in a million.
  for (int i = 0; i < 100 && !hatched; ++i) {
    const Flight f = fly(launch(kEgg, {0.3, 3, 0.4}, {0, -1, 0}, 1.0));
    if (count(kChicken) > 0) hatched = f;
  }
  ASSERT_TRUE(hatched);
  const std::vector<engine::ObjectRef> chicks = objects(kChicken);
  ASSERT_GE(chicks.size(), 1u);
  // The first chick stands where the egg was before it broke on the floor.
  EXPECT_EQ(chicks.front()->get_pos(), hatched->seen.back());
  // Above the floor's top, so the chick is not placed inside the stone.
  EXPECT_GT(hatched->seen.back().y, 0.5);
  Mob& chick = w.mob(chicks.front());
  // The chick comes from spawn_child, so its sprite and its collision box are half the size of the
  // grown creature's.
  EXPECT_TRUE(chick.child());
  const engine::ObjectProperties& p = chicks.front()->properties();
  EXPECT_EQ(p.visual_size.x, chick.base_size.x / 2);
  EXPECT_EQ(p.visual_size.y, chick.base_size.y / 2);
  EXPECT_EQ(p.collision_box.min, chick.base_colbox.min * 0.5);
  EXPECT_EQ(p.collision_box.max, chick.base_colbox.max * 0.5);
}

// Calls hatch() directly, without flights, to afford enough rounds. Of 25600 eggs about 3100
// should give one chick and about 100 should give four.
TEST_F(Throwing, HatchingGivesOneChickInEightAndFourChicksInTwoHundredFiftySix) {
  constexpr int kEggs = 25600;
  int none = 0, one = 0, four = 0;
  std::optional<engine::v3f> four_at;
  std::vector<engine::v3f> four_positions;
  const engine::v3f at{1.5, 2, -3.5};
  for (int i = 0; i < kEggs; ++i) {
    throwing().hatch(at);
    const std::vector<engine::ObjectRef> chicks = objects(kChicken);
    if (chicks.empty()) ++none;
    if (chicks.size() == 1) ++one;
    if (chicks.size() == 4) {
      ++four;
      if (four_positions.empty())
        for (const engine::ObjectRef& c : chicks) four_positions.push_back(c->get_pos());
    }
    // Clears the room, so that the next round counts its own chicks and nothing else.
    for (const engine::ObjectRef& c : chicks) c->remove();
  }
  // Proves that no round gave two, three or more than four chicks.
  EXPECT_EQ(none + one + four, kEggs);
  EXPECT_NEAR(static_cast<double>(one) / kEggs, 31.0 / 256, 0.01);
  // The margin of 0.0015 is about 38 eggs either side of the expected 100.
  EXPECT_NEAR(static_cast<double>(four) / kEggs, 1.0 / 256, 0.0015);
  ASSERT_EQ(four_positions.size(), 4u);
  const std::vector<engine::v3f> expected = {at, at + engine::v3f{0.7, 0, 0},
                                             at + engine::v3f{-0.7, 0, -0.7},
                                             at + engine::v3f{-0.7, 0, 0.7}};
  // The comparison is ordered: the first chick at the point itself, then the three others in the
  // order of their offsets.
  EXPECT_EQ(four_positions, expected);
}

TEST_F(Throwing, APearlThatLandsOnATopPutsThePlayerOnIt) {
  const Flight f = fly(launch(kEnderPearl, {2.3, 6, -1.2}, {0, -1, 0}, 4.0));
  // It stops in the floor cell (its y rounded down is 0), so the player stands 0.5 above that
  // cell's centre, where the pearl was across.
  const engine::v3f at = next_state(f).first;
  EXPECT_EQ(ana->get_pos(), (engine::v3f{at.x, 0.5, at.z}));
  EXPECT_EQ(ana->health(), 15);
}

// Thrown up at 12 from y = 2, the pearl could rise about 7.3 blocks, so it still moves upwards
// when it enters the ceiling at y = 7 and the "below" case applies.
TEST_F(Throwing, APearlThatHitsACeilingPutsTheFeetBelowIt) {
  testing::fill(*w.w, {-2, 7, -2}, {2, 7, 2}, "vkr_core:stone");
  const Flight f = fly(launch(kEnderPearl, {0.2, 2, 0.2}, {0, 1, 0}, 12.0));
  const engine::v3f at = next_state(f).first;
  EXPECT_EQ(ana->get_pos(), (engine::v3f{at.x, 7 - 2.3, at.z}));
}

// The pearl enters the wall's cell at about x = 5.56 while flying almost level, so x is the main
// direction. The unit vector's x is about 0.98 there, which brings the thrower back to about 4.58.
TEST_F(Throwing, APearlFlyingEastIntoAWallStepsTheThrowerBackWest) {
  testing::fill(*w.w, {6, 1, -2}, {6, 9, 2}, "vkr_core:stone");
  const Flight f = fly(launch(kEnderPearl, {-3, 6.7, 0.3}, {1, 0, 0}));
  const auto [at, velocity] = next_state(f);
  const double nx = velocity.normalize().x;
  EXPECT_GT(nx, 0.58);
  EXPECT_NEAR(ana->get_pos().x, at.x - nx, 1e-9);
  // A sideways hit leaves the height alone, so the feet take the pearl's y rounded down.
  EXPECT_EQ(ana->get_pos().y, std::floor(at.y));
  EXPECT_NEAR(ana->get_pos().z, at.z, 1e-9);
  EXPECT_LT(ana->get_pos().x, 5.5);  // out of the wall
}

TEST_F(Throwing, APearlFliesThroughWaterAndPlayersButStopsAtPlants) {
  struct Case {
    const char* block;
    bool stops;
  };
  const Case cases[] = {
      {"vkr_core:water_source", false}, {"vkr_flowers:tallgrass", true},
      {"vkr_flowers:dandelion", true},  {"vkr_core:vine", true},
      {"vkr_core:deadbush", true},
  };
  engine::testing::join_at(w.w->world(), "bob", {-1, 4.5, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // The band is two blocks thick, more than the 1.1 blocks of a step, so the pearl cannot jump
    // over it between two lookups.
    testing::fill(*w.w, {1, 1, -1}, {2, 9, 1}, c.block);
    testing::fill(*w.w, {7, 1, -1}, {7, 9, 1}, "vkr_core:stone");
    // The previous case moved her and cost 5 health, so both are put back before each throw.
    ana->set_pos({-8, 0.5, -8});
    ana->set_health(20);
    const Flight f = fly(launch(kEnderPearl, {-3, 5.2, 0.1}, {1, 0, 0}));
    const engine::v3f at = next_state(f).first;
    if (c.stops) {
      // Into the plant's cell: no step back.
      EXPECT_LT(at.x, 2.5);
      EXPECT_EQ(ana->get_pos(), (engine::v3f{at.x, std::floor(at.y), at.z}));
    } else {
      // Water does not stop it, so the flight ends in the wall at x = 7, whose face is at 6.5.
      EXPECT_GT(at.x, 6.5);
      EXPECT_LT(ana->get_pos().x, 6.5);
    }
    EXPECT_EQ(ana->health(), 15);
    testing::fill(*w.w, {1, 1, -1}, {2, 9, 1}, "air");
  }
}

TEST_F(Throwing, APearlCostsFiveHealthAndKillsAPlayerWithFiveOrLess) {
  // A second player is needed to receive the death message in chat.
  engine::testing::join_at(w.w->world(), "bob", {-9, 0.5, -9});
  // Exactly the cost of one teleport: 5 - 5 = 0 is already death.
  ana->set_health(5);
  fly(launch(kEnderPearl, {0, 3, 0}, {0, -1, 0}, 2.0));
  EXPECT_EQ(ana->health(), 0);
  const std::vector<std::string> chat = engine::testing::chat_of(w.s(), "bob");
  ASSERT_FALSE(chat.empty());
  EXPECT_EQ(chat.back(), "ana used the ender pearl too often.");
}

// The endermite belongs at the place the player left, so the position before each throw is what
// its own is compared with.
TEST_F(Throwing, APearlTeleportAddsAnEndermiteWhereThePlayerWasWithChanceOneInTwenty) {
  constexpr int kThrows = 2000;
  int mites = 0;
  for (int i = 0; i < kThrows; ++i) {
    // The changing z makes a position left over from an earlier throw show up as a mismatch.
    const engine::v3f from{-8, 0.5, static_cast<double>(i % 5)};
    ana->set_pos(from);
    // Four teleports would use up the full 20 health, so it is refilled each time.
    ana->set_health(20);
    // The low start keeps 2000 flights short: the pearl falls below y = 1 within two steps, and
    // its probe then reads the floor.
    fly(launch(kEnderPearl, {0.5, 1.2, 0.5}, {0, -1, 0}, 2.0));
    for (const engine::ObjectRef& mite : objects(kEndermite)) {
      EXPECT_EQ(mite->get_pos(), from);
      ++mites;
      mite->remove();
    }
  }
  // About 100 endermites are expected, and the margin accepts 76 to 124.
  EXPECT_NEAR(static_cast<double>(mites) / kThrows, 1.0 / 20, 0.012);
}

TEST_F(Throwing, APearlIsLostInAnUnloadedAreaOrWhenItsThrowerLeft) {
  // A loaded area high above: the pearl flies up out of it into cells never made.
  w.w->world().activate_area({0, 512, 0}, {15, 527, 15});
  const engine::v3f before = ana->get_pos();
  // At about 1.1 blocks a step the pearl leaves the loaded area, which ends at y = 527, within a
  // few steps, so the limit of 20 below is ample.
  const engine::ObjectRef up = launch(kEnderPearl, {8, 525, 8}, {0, 1, 0});
  ASSERT_TRUE(up);
  fly(up, 20);
  EXPECT_FALSE(up->is_valid());
  EXPECT_EQ(ana->get_pos(), before);
  EXPECT_EQ(ana->health(), 20);

  engine::Player& bob = engine::testing::join_at(w.w->world(), "bob", {-9, 0.5, 9});
  const engine::ObjectRef pearl = launch(kEnderPearl, {0, 3, 0}, {0, -1, 0}, 2.0, "bob");
  // He leaves while the pearl is in the air, so the lookup by name at the landing finds nobody.
  // After joining again he must have his old position and full health.
  w.s().players().leave(bob.name());
  fly(pearl);
  EXPECT_FALSE(pearl->is_valid());
  engine::Player& back = engine::testing::join(w.s(), "bob");
  EXPECT_EQ(back.get_pos(), (engine::v3f{-9, 0.5, 9}));
  EXPECT_EQ(back.health(), 20);
}

TEST_F(Throwing, DispensersThrowSnowballsAndEggsAndDropPearls) {
  const engine::v3i dispenser{0, 4, 0};
  const engine::v3i dir{0, 0, 1};
  for (const char* item : {kSnowball, kEgg}) {
    SCOPED_TRACE(item);
    const OnDispense* hook = vkr_dispensers::kOnDispense.get(*w.s().registry().item(item));
    ASSERT_NE(hook, nullptr);
    const std::string kind = VkrThrowing::projectile_of(item);
    // A false result is the empty optional that reports a throw. The name passed last is ignored
    // by the hook, which is why the thrower is nil further down.
    EXPECT_FALSE((*hook)(engine::ItemStack(item), dispenser, dispenser + dir,
                         w.s().map().get_block(dispenser + dir), engine::v3f(dir), "ana"));
    const std::vector<engine::ObjectRef> thrown = objects(kind);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown.front()->get_pos(), (engine::v3f{0, 4, 0.51}));
    EXPECT_EQ(thrown.front()->get_velocity(), (engine::v3f{0, 0, 22}));
    EXPECT_TRUE(thrown.front()->entity()->field(vkr_throwing::kThrower).is_nil());
    thrown.front()->remove();
  }
  // Having no hook is what makes a dispenser drop the pearl as an item.
  EXPECT_FALSE(vkr_dispensers::kOnDispense.has(*w.s().registry().item(kEnderPearl)));
}

TEST_F(Throwing, AProjectileIsSavedWithItsLastPositionAndThrowerAndFliesOnWhenLoaded) {
  const engine::ObjectRef o = launch(kEnderPearl, {0, 8, 0}, {0, 0.2, 1}, 3.0);
  // Both steps matter: a last position is recorded from the first one on, so there is something to
  // save.
  w.step(2, kDt);
  const engine::EntityKind& kind = o->entity()->kind();
  const std::string data = kind.get_saved_data(*o->entity());
  // Spawning with the saved text runs on_activate, the same path that restores a projectile when
  // its area loads.
  const engine::ObjectRef copy = w.spawn(kEnderPearlEntity, o->get_pos(), data);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->entity()->field(vkr_throwing::kThrower).as_string(), "ana");
  EXPECT_TRUE(copy->entity()
                  ->field(vkr_throwing::kLastPos)
                  .deep_equal(o->entity()->field(vkr_throwing::kLastPos)));
  EXPECT_EQ(copy->get_velocity(), o->get_velocity());
  EXPECT_EQ(copy->get_acceleration(), o->get_acceleration());
  copy->remove();
  // Saved data that does not read as a record restores nothing.
  for (const char* bad : {"return 5", "not table text", "return {_thrower = 3}"}) {
    // The three texts fail at different points: the first yields a number instead of a table, the
    // second is refused before that, and the third is a table whose thrower is not a string.
    const engine::ObjectRef b = w.spawn(kEnderPearlEntity, {0, 8, 0}, bad);
    ASSERT_TRUE(b) << bad;
    EXPECT_TRUE(b->entity()->field(vkr_throwing::kThrower).is_nil()) << bad;
    EXPECT_TRUE(b->entity()->field(vkr_throwing::kLastPos).is_nil()) << bad;
    b->remove();
  }
}

// The same room with creative mode on, where the use handler skips taking an item.
class CreativeThrowing : public Throwing {
 protected:
  CreativeThrowing() : Throwing({{"creative_mode", "true"}}) {}
};

TEST_F(CreativeThrowing, ThrowingNeverUsesUpTheItem) {
  for (const char* item : {kSnowball, kEgg, kEnderPearl}) {
    // A stack of one is the strictest case, because taking from it would leave the hand empty.
    testing::wield(*ana, engine::ItemStack(item));
    w.s().interact().primary(*ana, engine::PointedThing());
    EXPECT_EQ(ana->wielded(), engine::ItemStack(item)) << item;
    EXPECT_EQ(count(VkrThrowing::projectile_of(item)), 1) << item;
  }
}

class ThrowingWithoutCreatures : public Throwing {
 protected:
  ThrowingWithoutCreatures() : Throwing({}, false) {}
};

// With 400 rounds about 50 eggs should hatch, so the missing chicken is asked for many times and
// the missing endermite each time; one warning for each must remain.
TEST_F(ThrowingWithoutCreatures, MissingCreatureKindsAreLoggedOnceEach) {
  for (int i = 0; i < 400; ++i) {
    throwing().hatch({0, 2, 0});
    throwing().add_creature(kEndermite, {0, 2, 0});
  }
  EXPECT_EQ(w.w->world().log_count("[vkr_throwing] zuva_da:chicken is not registered"), 1u);
  EXPECT_EQ(w.w->world().log_count("[vkr_throwing] zuva_da:endermite is not registered"), 1u);
  // The pearl still teleports.
  fly(launch(kEnderPearl, {0.5, 3, 0.5}, {0, -1, 0}, 2.0));
  // The landing puts the feet on the floor's top, whether or not the draw for an endermite
  // succeeds.
  EXPECT_EQ(ana->get_pos().y, 0.5);
}

}  // namespace
}  // namespace survival
