/*
 * Flies arrows through a test world step by step and checks what they hit, where they stick, how
 * long they stay and what is left when they go. Arrows come from the launch helper, which calls
 * shoot_arrow directly, from the bow's key presses, or from a dispenser; the world is then
 * advanced and the arrow looked at again through its reference or by a search. Several tests loop
 * over cases in one world, so what one round leaves behind has to be cleared or overwritten before
 * the next. A second fixture repeats the sticking checks in creative mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/testing/fixtures.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/ITEMS/vkr_bows/bows_testing.h"

namespace survival {
namespace {

using namespace bows_testing;
using vkr_bows::kArrow;

constexpr const char* kStone = "vkr_core:stone";

// Adds arrow helpers to the bow scene. The settings go on to the base unchanged, which lets a
// derived fixture start its world with other ones.
class Arrow : public BowScene {
 protected:
  explicit Arrow(mobs_testing::Settings settings = {}) : BowScene(std::move(settings)) {}

  // An arrow as a dispenser shoots one along an axis (no shooter unless given).
  engine::ObjectRef launch(v3f from, v3f dir, double power = 19, double damage = 3,
                           const engine::ObjectRef& shooter = nullptr) {
    // The yaw counts from +Z: a shot along +Z gives pi/2 - pi/2 = 0, one along +X gives 0 - pi/2.
    return bows().shoot_arrow(kArrow, from, dir, std::atan2(dir.z, dir.x) - std::numbers::pi / 2,
                              shooter, power, damage);
  }
  // A stone wall across x = `x` (z from -2 to 8, y from 1 to 10), and an arrow shot at it
  // along +X from 5 before it, stuck in it.
  engine::ObjectRef stuck_arrow(int x = -4, double y = 6.3) {
    testing::fill(*w.w, {x, 1, -2}, {x, 10, 8}, kStone);
    // With the defaults the arrow starts at x -9 and meets the block {-4, 6, 5}, the one that
    // other tests dig away.
    engine::ObjectRef a = launch({x - 5.0, y, 5}, {1, 0, 0});
    // EXPECT, since ASSERT only compiles in functions returning void. The caller gets the
    // reference even if the arrow never stuck.
    EXPECT_TRUE(fly_until_stuck(a));
    return a;
  }
  // Item strings of the valid dropped items within 1.5 of `p`; other objects there are skipped,
  // and the list is empty if nothing was dropped.
  std::vector<std::string> dropped_near(v3f p) {
    std::vector<std::string> out;
    for (const engine::ObjectRef& o : s().entities().objects_in_radius(p, 1.5))
      if (o->is_valid() && o->kind_name() == VkrItemEntity::kKind)
        out.push_back(o->entity()->field("itemstring").as_string());
    return out;
  }
};

TEST_F(Arrow, HitsTheNearestCreatureOrPlayerWithinThreeAndIsGone) {
  // A creature on the floor, 2 below the arrow's flight: the arrow does not touch it.
  engine::ObjectRef walker = w.spawn(mobs_testing::kWalker, {6, 0.5, 9});
  ASSERT_TRUE(walker);
  w.step(1, kDt);
  const double before = w.mob(walker).health;
  // The arrow passes 0.3 beside the creature's z, so it can only hit by nearness. The tiny z part
  // keeps the flight from being exactly axis-aligned.
  engine::ObjectRef a = launch({-4, 2.5, 9.3}, {1, 0, 0.001}, 19, 2, ana->shared_from_this());
  // Ends as soon as the arrow is gone; the bound of 40 steps turns a miss into a failure instead
  // of an endless loop.
  for (int i = 0; i < 40 && a->is_valid(); ++i) w.step(1, kDt);
  EXPECT_FALSE(a->is_valid());
  EXPECT_EQ(w.mob(walker).health, before - 2);

  // A player beside the shooter is hit on the arrow's first step.
  engine::Player& bob = engine::testing::join_at(w.w->world(), "bob", {1, 0.5, 0});
  s().players().set_look(*ana, 0, 0);
  ana->inventory().set_stack("main", 0, ItemStack(vkr_bows::kBow));
  ana->inventory().set_stack("main", 1, ItemStack(kArrow, 2));
  start_charge(*ana);
  now_us += 1000000;
  press(*ana, false);
  w.step(2, kDt);
  EXPECT_TRUE(arrows().empty());
  // A full charge deals 9, or 10 on the random critical hit, so the check is a bound: 11 or less
  // is left of 20.
  EXPECT_LE(bob.health(), 20 - 9);
  const std::vector<std::string> heard = engine::testing::sounds_heard_by(s(), "ana");
  EXPECT_NE(std::find(heard.begin(), heard.end(), "vkr_bows_hit_player"), heard.end());
}

TEST_F(Arrow, LiquidsBrakeTheHorizontalSpeedOnEveryStep) {
  struct Case {
    const char* liquid;
    double factor;
  };
  const Case cases[] = {{"vkr_core:water_source", 0.88}, {"vkr_core:lava_source", 0.28}};
  // Outside the box filled below, which ends at 10 in x and z.
  ana->set_pos({14, 0.5, 14});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.liquid);
    testing::fill(*w.w, {-10, 1, -10}, {10, 12, 10}, c.liquid);
    // The direction has length 1, so speed 10 splits into 6 along x and 8 along z, and both parts
    // are checked. In water x goes 6, 5.28, 4.6464 and so on.
    engine::ObjectRef a = launch({-6, 10, -6}, {0.6, 0, 0.8}, 10, 1);
    w.step(1, kDt);  // the first step only notes where it is
    for (int i = 0; i < 5; ++i) {
      const v3f before = a->get_velocity();
      w.step(1, kDt);
      ASSERT_TRUE(a->is_valid());
      EXPECT_NEAR(a->get_velocity().x, before.x * c.factor, 1e-9);
      EXPECT_NEAR(a->get_velocity().z, before.z * c.factor, 1e-9);
    }
    // The arrow and the liquid both go, so that the next case starts in air with no other arrow
    // about.
    a->remove();
    testing::fill(*w.w, {-10, 1, -10}, {10, 12, 10}, "air");
    w.step(1, kDt);
  }
}

TEST_F(Arrow, ALongHitOnASkeletonUnlocksSniperDuel) {
  struct Case {
    const char* kind;
    double from;  // distance of the start from the hit
    bool unlocked;
  };
  // 20 unlocks and 19.9 does not, so the limit itself counts as long enough. The zombie at 25
  // shows that distance alone is not enough.
  const Case cases[] = {
      {"zuva_da:skeleton", 25, true},       {"zuva_da:stray", 20, true},
      {"zuva_da:witherskeleton", 30, true}, {"zuva_da:skeleton", 19.9, false},
      {"zuva_da:zombie", 25, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.from));
    // A new name for each case, so that has_achievement cannot see an unlock earned in an earlier
    // one.
    const std::string name = "archer" + std::to_string(n++);
    engine::Player& archer = engine::testing::join_at(w.w->world(), name, {-12, 0.5, -12});
    engine::ObjectRef target = w.spawn(c.kind, {4, 0.5, 8});
    ASSERT_TRUE(target);
    // A still arrow beside it, shot from `from` away along -Z.
    const v3f at{4, 2, 6};
    // With power 0 it stays where it is put: 2 away in z and 1.5 in height, which is 2.5 from the
    // target.
    engine::ObjectRef a = launch(at, {0, 0, 1}, 0, 1, archer.shared_from_this());
    engine::Value start = engine::Value::table();
    start.set("x", at.x);
    start.set("y", at.y);
    start.set("z", at.z - c.from);
    // Replaces the start noted at launch, so the shot counts as long without being flown: for 25
    // the start is at z 6 - 25 = -19.
    a->entity()->set_field(vkr_bows::kStartPos, start);
    w.step(1, kDt);
    EXPECT_FALSE(a->is_valid());
    EXPECT_EQ(s().screens().has_achievement(name, vkr_bows::kSnipeAchievement), c.unlocked);
    // Left standing, this target could take the hit meant for the next one.
    target->remove();
    w.step(1, kDt);
  }
}

TEST_F(Arrow, AnAxisAlignedArrowLosesAThirdOnceASecondAndSticksBeforeABlock) {
  engine::ObjectRef a = launch({-14, 22, 5}, {1, 0, 0});
  std::vector<int> drops;
  double vx = a->get_velocity().x;
  // 41 steps: it stays above the floor.
  for (int i = 1; i <= 41; ++i) {
    w.step(1, kDt);
    ASSERT_TRUE(a->is_valid());
    // Falling changes only y, so a new x speed marks a drop. From 19 the first drop leads to about
    // 12.67, the second to about 8.45.
    if (a->get_velocity().x != vx) {
      EXPECT_NEAR(a->get_velocity().x, vx * 0.6667, 1e-9);
      drops.push_back(i);
      vx = a->get_velocity().x;
    }
  }
  // The first drop comes at step 2 and the second at 22 or 23; a third could not come before step
  // 42, just after the loop ends.
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0], 2);  // its first step with a previous position
  for (size_t i = 1; i < drops.size(); ++i) {
    EXPECT_GE(drops[i] - drops[i - 1], 20);
    EXPECT_LE(drops[i] - drops[i - 1], 21);
  }
  a->remove();

  // It sticks in the cell before a wall: nothing moves it any more.
  engine::ObjectRef stuck = stuck_arrow(-4);
  ASSERT_TRUE(stuck->is_valid());
  const engine::Value& in = stuck->entity()->field(vkr_bows::kStuckIn);
  // The field names the wall's own cell, while the arrow lies in the free cell before it, one
  // lower in x.
  EXPECT_EQ(in.get("x").as_number(), -4);
  EXPECT_EQ(engine::cell_of(stuck->get_pos()).x, -5);
  EXPECT_EQ(stuck->get_velocity(), (v3f{0, 0, 0}));
  const v3f p = stuck->get_pos();
  w.step(20, kDt);
  EXPECT_EQ(stuck->get_pos(), p);
}

TEST_F(Arrow, AStuckArrowPressesAWoodenButtonWhoseMountFacesTheBlockAndHoldsIt) {
  struct Case {
    const char* button;
    uint8_t mount;  // 2: on the wall ahead (+X), 1: on the floor
    bool pressed;
  };
  const Case cases[] = {
      {"ohmlinks_button:button_wood", 2, true},
      {"ohmlinks_button:button_stone", 2, false},
      {"ohmlinks_button:button_wood", 1, false},
  };
  const v3i wall{4, 5, 5}, cell{3, 5, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.mount));
    s().map().set_block(wall, {kStone, 0, 0});
    // Gives the floor-mounted button of the last case a block to sit on.
    s().map().set_block(cell - v3i{0, 1, 0}, {kStone, 0, 0});
    s().map().set_block(cell, {std::string(c.button) + "_off", 0, c.mount});
    // Flies along +X into the button's cell and is stopped by the wall behind it.
    engine::ObjectRef a = launch({1, 5.3, 5}, {1, 0, 0});
    ASSERT_TRUE(fly_until_stuck(a));
    EXPECT_EQ(engine::cell_of(a->get_pos()), cell);
    w.step(2, kDt);
    const std::string on = std::string(c.button) + "_on";
    // Compares two booleans, so the cases that must not press are checked just as strictly as the
    // one that must.
    EXPECT_EQ(s().map().get_block(cell).name == on, c.pressed);
    // Held while the arrow lies in it, released after it is gone.
    w.w->step_seconds(3);
    EXPECT_EQ(s().map().get_block(cell).name == on, c.pressed);
    a->remove();
    w.w->step_seconds(2);
    EXPECT_EQ(s().map().get_block(cell).name, std::string(c.button) + "_off");
    // The next case places its own button here; the wall and the floor block are simply set again.
    s().map().remove_block(cell);
  }
}

TEST_F(Arrow, AStuckArrowLastsSixtySecondsOfGameTimeAlsoAcrossUnloading) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart);
    engine::ObjectRef a = stuck_arrow();
    ASSERT_TRUE(a->is_valid());
    const v3f at = a->get_pos();
    // Both ways reach about 59 seconds stuck, here as 30 before the restart and 29 after it. The
    // time spent must therefore be stored with the arrow, or it would outlive the last 1.5
    // seconds.
    if (restart) {
      w.w->step_seconds(30);
      ASSERT_TRUE(w.w->restart());
      w.w->world().activate_area({-32, -16, -32}, {31, 31, 31});
      w.step(1, kDt);
      const std::vector<engine::ObjectRef> back = arrows();
      ASSERT_EQ(back.size(), 1u);
      // From here on the checks follow the arrow found after the restart, not the reference from
      // before it.
      a = back[0];
      EXPECT_LT((a->get_pos() - at).length(), 0.01);
      w.w->step_seconds(29);
    } else {
      w.w->step_seconds(59);
    }
    EXPECT_TRUE(a->is_valid());
    w.w->step_seconds(1.5);
    EXPECT_FALSE(a->is_valid());
    EXPECT_TRUE(arrows().empty());
  }
}

TEST_F(Arrow, ItsBlockDugTurnsItIntoADroppedArrowWithinFiveSeconds) {
  for (const bool punched : {false, true}) {
    SCOPED_TRACE(punched);
    engine::ObjectRef a = stuck_arrow();
    const v3f at = a->get_pos();
    s().map().remove_block({-4, 6, 5});
    if (punched) {
      // A punch makes it look at its block on the next step.
      engine::ToolProfile hand;
      a->punch(ana->shared_from_this(), 1.0, hand, {1, 0, 0});
      w.step(1, kDt);
    } else {
      // Unpunched, the arrow notices the missing block only at its periodic look: still there at
      // 4.8 seconds, gone at 5.1.
      w.w->step_seconds(4.8);
      EXPECT_TRUE(a->is_valid());
      w.w->step_seconds(0.3);
    }
    EXPECT_FALSE(a->is_valid());
    EXPECT_EQ(dropped_near(at), std::vector<std::string>{kArrow});
    // The next round sticks an arrow at the same place and expects exactly one dropped item there.
    testing::clear_dropped_items(*w.w);
    testing::fill(*w.w, {-4, 1, -2}, {-4, 10, 8}, "air");
  }
}

TEST_F(Arrow, APlayerWithinOnePicksItUpOrRemovesItWithAFullList) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    engine::ObjectRef a = stuck_arrow();
    for (int i = 0; i < 36; ++i)
      ana->inventory().set_stack("main", i, full ? ItemStack(kStone, 64) : ItemStack());
    // The list of sounds keeps growing over the rounds, so only entries after this count belong to
    // the current pickup.
    const size_t heard = engine::testing::sounds_heard_by(s(), "ana").size();
    // Half a block below the arrow, well within the distance of one.
    ana->set_pos(a->get_pos() - v3f{0, 0.5, 0});
    w.step(1, kDt);
    EXPECT_FALSE(a->is_valid());
    EXPECT_EQ(count_in_main(*ana, kArrow), full ? 0 : 1);
    const std::vector<std::string> sounds = engine::testing::sounds_heard_by(s(), "ana");
    const bool played = std::find(sounds.begin() + static_cast<long>(heard), sounds.end(),
                                  "item_drop_pickup") != sounds.end();
    EXPECT_EQ(played, !full);
    EXPECT_TRUE(dropped_near(a->get_pos()).empty());
    // Back out of reach, or the next round's arrow would be picked up as soon as it sticks.
    ana->set_pos({0, 0.5, 0});
    testing::fill(*w.w, {-4, 1, -2}, {-4, 10, 8}, "air");
  }
}

TEST_F(Arrow, AShooterWhoLeftBeforeTheArrowReloadedIsNotRestored) {
  testing::fill(*w.w, {-4, 1, -2}, {-4, 10, 8}, kStone);
  engine::Player& bob = engine::testing::join_at(w.w->world(), "bob", {-12, 0.5, -12});
  engine::ObjectRef a = launch({-9, 6.3, 5}, {1, 0, 0}, 19, 3, bob.shared_from_this());
  ASSERT_TRUE(fly_until_stuck(a));
  // Kept as a plain number, because bob leaves in the second reload.
  const uint32_t bob_id = bob.id();
  // Everyone goes far away, so that the arrow's area is put away, and comes back.
  auto reload = [&](bool bob_leaves) {
    s().unforce_active({-32, -16, -32}, {31, 31, 31});
    for (engine::Player* p : s().players().connected_players()) p->set_pos({400, 0.5, 400});
    w.step(2, kDt);
    EXPECT_TRUE(arrows().empty());
    if (bob_leaves) s().players().leave("bob");
    w.w->world().activate_area({-32, -16, -32}, {31, 31, 31});
    w.step(1, kDt);
    const std::vector<engine::ObjectRef> back = arrows();
    EXPECT_EQ(back.size(), 1u);
    // Without an arrow this is nil, which the second call also expects; the size check above is
    // what reports that case.
    return back.empty() ? engine::Value() : back[0]->entity()->field(vkr_bows::kShooter.name);
  };
  // The fallback of -1 can never equal an unsigned id, so a missing shooter fails here.
  EXPECT_EQ(reload(false).as_number(-1), bob_id);
  EXPECT_TRUE(reload(true).is_nil());
}

// Velocities are not kept when an area is put away: the arrow falls on from where it was.
TEST_F(Arrow, AFlyingArrowPutAwayFallsOnWhenItsAreaComesBack) {
  engine::ObjectRef a = launch({-10, 20, 5}, {0.6, 0, 0.8}, 5, 1);
  w.step(2, kDt);
  s().unforce_active({-32, -16, -32}, {31, 31, 31});
  for (engine::Player* p : s().players().connected_players()) p->set_pos({400, 0.5, 400});
  w.step(2, kDt);
  ASSERT_TRUE(arrows().empty());
  w.w->world().activate_area({-32, -16, -32}, {31, 31, 31});
  w.step(1, kDt);
  const std::vector<engine::ObjectRef> back = arrows();
  ASSERT_EQ(back.size(), 1u);
  const double y = back[0]->get_pos().y;
  w.step(10, kDt);
  ASSERT_TRUE(back[0]->is_valid());
  // Being there is not enough: losing more than 1 in height within ten steps shows that gravity
  // acts on it again.
  EXPECT_LT(back[0]->get_pos().y, y - 1);
}

TEST_F(Arrow, ADispenserShootsAlongItsDirectionWithPowerNineteenAndDamageThree) {
  const v3i d{0, 5, 8};
  s().map().set_block(d, {vkr_dispensers::kDispenser, 0, 0});
  w.w->game().vkr_dispensers->setup_dispenser(d);
  s().map().meta(d)->inventory().set_stack("main", 4, ItemStack(kArrow, 5));
  w.w->game().vkr_dispensers->dispense(d, s().map().get_block(d));
  // No step has run since the shot, so position and velocity are still exactly those given at
  // launch.
  const std::vector<engine::ObjectRef> shot = arrows();
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_EQ(shot[0]->get_pos(), (v3f{0, 5, 8 - 0.51}));
  EXPECT_EQ(shot[0]->get_velocity(), (v3f{0, 0, -19}));
  EXPECT_EQ(number(shot[0], vkr_bows::kDamage), 3);
  EXPECT_TRUE(shot[0]->entity()->field(vkr_bows::kShooter.name).is_nil());
  EXPECT_EQ(s().map().meta(d)->inventory().get_stack("main", 4), ItemStack(kArrow, 4));
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

// The same fixture in a creative world, where arrows leave no item behind, neither dropped nor
// picked up.
class CreativeArrow : public Arrow {
 protected:
  CreativeArrow() : Arrow({{"creative_mode", "true"}}) {}
};

TEST_F(CreativeArrow, AStuckArrowVanishesWhenItsBlockIsDugOrAPlayerComesNear) {
  engine::ObjectRef a = stuck_arrow();
  const v3f at = a->get_pos();
  s().map().remove_block({-4, 6, 5});
  // Just past the five-second look at its block.
  w.w->step_seconds(5.1);
  EXPECT_FALSE(a->is_valid());
  EXPECT_TRUE(dropped_near(at).empty());

  a = stuck_arrow();
  ana->set_pos(a->get_pos() - v3f{0, 0.5, 0});
  w.step(1, kDt);
  EXPECT_FALSE(a->is_valid());
  EXPECT_EQ(count_in_main(*ana, kArrow), 0);
  // `at` comes from the first arrow, but the second one was shot the same way at the same wall and
  // stuck in the same place.
  EXPECT_TRUE(dropped_near(at).empty());
}

}  // namespace
}  // namespace survival
