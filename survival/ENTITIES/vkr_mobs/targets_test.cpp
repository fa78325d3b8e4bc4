/*
 * Checks how creatures choose, keep and give up the objects they attack, flee from or follow, and
 * how a swimmer behaves out of water. Each test opens a fresh world holding the kinds from
 * target_kinds, places creatures and players, runs whole behaviour passes and then reads the
 * state, target and timer fields of the Mob directly. Setup comes before the pass that is meant to
 * notice it, because searches happen during a pass, while a punch acts at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/item_stack.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kWheat = "test_game:wheat";
constexpr const char* kStill = "test_game:still_monster";
constexpr const char* kDocile = "test_game:docile";
constexpr const char* kGuard = "test_game:guard";
constexpr const char* kSkittish = "test_game:skittish";
constexpr const char* kCow = "test_game:cow";
constexpr const char* kFish = "test_game:fish";
constexpr const char* kWater = "test_game:water";
// Players join at this height and only the fish starts higher, so the distance between a creature
// and a player is their horizontal offset.
constexpr engine::v3f kFloor{0, -0.49, 0};

// The kinds of the target scenes; none of them wanders, so a state stays as the searches
// set it.
void target_kinds(Mobs& mobs) {
  engine::Server& s = mobs.server();
  engine::ItemDef wheat;
  wheat.name = kWheat;
  s.registry().register_craft_item(wheat);
  engine::NodeDef water = engine::testing::test_block(kWater);
  water.blocks_movement = false;
  water.drawtype = "liquid";
  water.groups = {{"water", 3}, {"liquid", 3}};
  s.registry().register_block(water);

  // Each kind starts as a copy of an earlier one: a change to still also reaches docile and guard,
  // and a change to skittish reaches cow and fish.
  MobDef still = monster_def();
  still.walk_chance = 0;
  still.jump = false;
  mobs.register_mob(kStill, still);
  MobDef docile = still;
  docile.docile_by_day = true;
  mobs.register_mob(kDocile, docile);
  MobDef guard = still;
  guard.type = "npc";
  guard.attacks_monsters = true;
  mobs.register_mob(kGuard, guard);
  MobDef skittish = walker_def();
  skittish.walk_chance = 0;
  skittish.jump = false;
  skittish.runaway_from = {"player"};
  skittish.runaway = true;
  mobs.register_mob(kSkittish, skittish);
  // The copy brings both flee settings along, so they are reset here; otherwise the cow would run
  // from the players it should follow.
  MobDef cow = skittish;
  cow.runaway_from.clear();
  cow.runaway = false;
  cow.follow = {kWheat};
  // Only the cow has a walk chance above 0; the fish copied from it goes back to 0.
  cow.walk_chance = 100;
  mobs.register_mob(kCow, cow);
  MobDef fish = cow;
  fish.walk_chance = 0;
  fish.follow.clear();
  fish.fly = true;
  // Replaces the default medium "air", so a fish in the open air is out of its element.
  fish.fly_in = {kWater};
  mobs.register_mob(kFish, fish);
}

class CreatureTargets : public ::testing::Test {
 protected:
  void open(Settings settings = {}) {
    // The new world is built before the old one is destroyed; Mob and Player references taken
    // before a second call are dead afterwards.
    w = std::make_unique<MobWorld>(std::move(settings), target_kinds);
    ASSERT_TRUE(w->ok());
  }
  Mob& add(const char* kind, engine::v3f at = kFloor) {
    Mob& m = w->mob(w->spawn(kind, at));
    // Drops any smooth turn still pending, which the step loop would otherwise go on with while a
    // test compares headings.
    m.delay = 0;
    return m;
  }
  engine::Player& join(const std::string& name, engine::v3f at) { return w->w->join(name, at); }
  // One behaviour pass: the creatures act once per second outside an attack.
  void pass() { w->step(20); }
  // The running-away counts of a creature from now until it stops running.
  std::vector<double> runaway_counts(Mob& m) {
    std::vector<double> out;
    double last = m.runaway_timer;
    // The cap of 400 steps is 20 passes, so a creature that never stops running cannot hang the
    // test. The step that ends the running is still recorded, which is why the expected lists
    // close with 0.
    for (int i = 0; i < 400 && m.state == "runaway"; ++i) {
      w->step();
      if (m.runaway_timer != last) out.push_back(last = m.runaway_timer);
    }
    return out;
  }
  static bool targets(const Mob& m, const engine::Object& o) {
    // Both parts must hold, since a target may be set outside the attack state. An expired target
    // locks to null and so equals no object.
    return m.state == "attack" && m.attack.lock().get() == &o;
  }
  std::unique_ptr<MobWorld> w;
};

TEST_F(CreatureTargets, MonstersHuntOnlyWithDamageOnAndOutsideCreativeModeButAPunchStillCounts) {
  struct Case {
    Settings settings;
    bool hunts;
  };
  const Case cases[] = {
      {{}, true},
      {{{"creative_mode", "true"}}, false},
      {{{"enable_damage", "false"}}, false},
  };
  for (const Case& c : cases) {
    open(c.settings);
    Mob& m = add(kStill);
    engine::Player& p = join("ana", {4, -0.49, 0});
    pass();
    EXPECT_EQ(targets(m, p), c.hunts) << c.settings.size();
    // A creature that already hunts the player would pass the punch check without the punch having
    // done anything.
    if (c.hunts) continue;
    w->s().interact().punch_object(p, m.object->shared_from_this());
    EXPECT_TRUE(targets(m, p)) << "a punch makes it attack";
  }
}

TEST_F(CreatureTargets, DocileByDayMonstersHuntOnlyOutsideTheOpenDay) {
  struct Case {
    double time_of_day;
    bool hunts;
  };
  const Case cases[] = {{0.5, false}, {0.21, false}, {0.79, false},
                        {0.8, true},  {0.1, true},   {0.9, true}};
  for (const Case& c : cases) {
    // Such a long day keeps the clock practically at the chosen time while the pass runs. The
    // cases hold the upper edge of the day between 0.79 and 0.8.
    open({{"day_length", "10000000"}});
    Mob& m = add(kDocile);
    engine::Player& p = join("ana", {4, -0.49, 0});
    w->s().clock().set_time_of_day(c.time_of_day);
    pass();
    EXPECT_EQ(targets(m, p), c.hunts) << c.time_of_day;
  }
}

TEST_F(CreatureTargets, TheNearestPlayerInSightIsTargetedAndTiesGoToTheFirstFound) {
  open();
  Mob& m = add(kStill);
  // Ana is nearer, 5 blocks against bob's 6, so picking bob shows that sight is checked and not
  // distance alone.
  engine::Player& hidden = join("ana", {5, -0.49, 0});
  engine::Player& seen = join("bob", {0, -0.49, 6});
  for (int y = 0; y <= 3; ++y)
    for (int z = -2; z <= 2; ++z) w->set({3, y, z}, kWall);  // blocks movement
  pass();
  EXPECT_TRUE(targets(m, seen));
  EXPECT_FALSE(targets(m, hidden));

  open();
  Mob& t = add(kStill);
  join("ana", {4, -0.49, 0});
  join("bob", {-4, -0.49, 0});
  // Both players stand 4 blocks away, so search order decides. The expected player is read from a
  // radius search instead of being assumed to be the first to join.
  engine::Object* first = nullptr;
  for (const engine::ObjectRef& o : w->s().entities().objects_in_radius(kFloor, 16))
    if (o->is_player() && !first) first = o.get();
  ASSERT_NE(first, nullptr);
  pass();
  EXPECT_TRUE(targets(t, *first));
}

TEST_F(CreatureTargets, NpcsThatAttackMonstersTargetMonstersOnly) {
  open();
  // The monster is the farthest candidate, at 5 blocks against 2 for the player and 3 for the cow,
  // so choosing by distance alone would fail.
  Mob& guard = add(kGuard);
  join("ana", {2, -0.49, 0});
  add(kCow, {0, -0.49, 3});
  Mob& monster = add(kStill, {0, -0.49, -5});
  pass();
  EXPECT_TRUE(targets(guard, *monster.object));
}

TEST_F(CreatureTargets, FleeingSparesTheOwnerAndLastsTwoPassesAfterTheLastSight) {
  open();
  Mob& m = add(kSkittish);
  m.owner_own = "ana";
  join("ana", {2, -0.49, 0});
  pass();
  EXPECT_NE(m.state, "runaway") << "the owner is never feared";

  engine::Player& bob = join("bob", {0, -0.49, 4});
  pass();
  ASSERT_EQ(m.state, "runaway");
  // A sighting starts the count at 3 instead of 0, which leaves only the passes 4 and 5 once
  // nobody is in sight.
  EXPECT_EQ(m.runaway_timer, 3);
  EXPECT_NEAR(m.target_yaw, Mobs::yaw_towards(m, m.object->get_pos(), bob.get_pos(), true), 1e-9);
  // With bob gone no later pass can see him and set the count back to 3.
  w->s().players().leave("bob");
  // Two more passes running (3 to 4, 4 to 5), then it stands.
  EXPECT_EQ(runaway_counts(m), (std::vector<double>{4, 5, 0}));
  EXPECT_EQ(m.state, "stand");
}

TEST_F(CreatureTargets, APunchSendsASkittishCreatureRunningForFivePasses) {
  open();
  Mob& m = add(kSkittish);
  m.owner_own = "ana";  // the owner's punch sends it running but is not feared later
  engine::Player& ana = join("ana", {2, -0.49, 0});
  w->s().interact().punch_object(ana, m.object->shared_from_this());
  ASSERT_EQ(m.state, "runaway");
  // A punch starts the count at 0, so the run goes through 1 to 5 where a sighting would begin at
  // 3.
  EXPECT_EQ(runaway_counts(m), (std::vector<double>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(m.state, "stand");
}

TEST_F(CreatureTargets, FollowersFollowOnlyTheFirstPlayerInRangeWhileItHoldsTheirFood) {
  open();
  Mob& cow = add(kCow);
  engine::Player& ana = join("ana", {6, -0.49, 0});
  engine::Player& bob = join("bob", {0, -0.49, 5});
  bob.set_wielded(engine::ItemStack(kWheat));
  // The expectation below rests on ana being first in the player list; bob is nearer, at 5 blocks
  // against 6, and already holds wheat.
  ASSERT_EQ(w->s().players().connected_players().front(), &ana);
  pass();
  EXPECT_EQ(cow.following.lock(), nullptr) << "bob is not considered while ana is in range";

  ana.set_wielded(engine::ItemStack(kWheat));
  pass();
  EXPECT_EQ(cow.following.lock().get(), &ana);
  // Measured once the cow is already following; the four passes after it must close the gap by
  // more than 1 block.
  const double before = Mobs::get_distance(cow.object->get_pos(), ana.get_pos());
  for (int i = 0; i < 4; ++i) pass();
  EXPECT_EQ(cow.following.lock().get(), &ana);
  EXPECT_LT(Mobs::get_distance(cow.object->get_pos(), ana.get_pos()), before - 1)
      << "it walks towards the player";

  ana.set_wielded(engine::ItemStack());
  pass();
  EXPECT_EQ(cow.following.lock(), nullptr);

  // A creature without follow items never keeps anyone.
  Mob& still = add(kSkittish, {-3, -0.49, 0});
  ana.set_wielded(engine::ItemStack(kWheat));
  pass();
  EXPECT_EQ(still.following.lock(), nullptr);
}

TEST_F(CreatureTargets, ASwimmerOnLandFlopsAndFallsThenStandsInWater) {
  open();
  Mob& fish = add(kFish, {0, 4, 0});
  pass();
  EXPECT_EQ(fish.state, "flop");
  EXPECT_EQ(fish.animation_current, "stand");
  const double y = fish.object->get_pos().y;
  // Twenty steps make a second, so 4 steps are 0.2 s and the fish must end 1 block lower.
  w->step(4);
  EXPECT_NEAR(fish.object->get_pos().y, y - 5 * 0.2, 1e-6) << "falls at 5 blocks a second";
  EXPECT_EQ(fish.object->get_velocity().y, -5);

  w->step(40);  // lands on the floor
  // The patch reaches one cell past the origin on each side, so a fish that shifted slightly while
  // flopping is still in water.
  for (int x = -1; x <= 1; ++x)
    for (int z = -1; z <= 1; ++z) w->set({x, 0, z}, kWater);
  pass();
  EXPECT_EQ(fish.state, "stand");
}

}  // namespace
}  // namespace survival
