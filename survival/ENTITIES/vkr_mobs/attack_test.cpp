/*
 * Runs each way a creature can attack inside a small simulated world and checks timing, damage,
 * movement and what is left behind. One setup function registers the blocks, items and creature
 * kinds, and the fixture builds a fresh world from it whenever a test opens one. A test then
 * spawns a creature, joins a player in front of it, steps until the creature is attacking and
 * measures from there. Time is counted in steps of 0.05 s, so most limits allow about one step of
 * slack.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kCreeper = "test_game:creeper";
constexpr const char* kWetCreeper = "test_game:wet_creeper";
constexpr const char* kArcher = "test_game:archer";
constexpr const char* kBrute = "test_game:brute";
constexpr const char* kBall = "test_game:ball";
constexpr const char* kFlyer = "test_game:flyer";
constexpr const char* kMute = "test_game:mute_archer";
constexpr const char* kIdle = "test_game:idle_archer";
constexpr const char* kBoat = "test_game:boat";
constexpr const char* kPowder = "test_game:powder";
constexpr const char* kWater = "test_game:water";
constexpr const char* kStone = "test_game:stone";
// The top face of the blocks in the layer at y -1 lies at -0.5, so a creature placed here stands
// 0.01 above it, with its feet in cell y 0.
constexpr engine::v3f kFloor{0, -0.49, 0};
constexpr double kStep = 0.05;

// Random walking and jumping are off, so a change of position or speed in a test comes from the
// attack and not from chance.
MobDef fighter() {
  MobDef d = monster_def();
  d.walk_chance = 0;
  d.jump = false;
  return d;
}

void attack_kinds(Mobs& mobs) {
  engine::Server& s = mobs.server();
  engine::ItemDef powder;
  powder.name = kPowder;
  s.registry().register_craft_item(powder);
  engine::NodeDef water = engine::testing::test_block(kWater);
  // Creatures and players can enter the water cell, and its water group is what marks it as water
  // for the blast test.
  water.blocks_movement = false;
  water.drawtype = "liquid";
  water.groups = {{"water", 3}, {"liquid", 3}};
  s.registry().register_block(water);
  s.registry().register_block(engine::testing::test_block(kStone));

  MobDef creeper = fighter();
  creeper.attack_type = "explode";
  creeper.sounds.fuse = "creeper_fuse";
  creeper.sounds.explode = "creeper_boom";
  MobDrop drop;
  drop.name = kPowder;
  drop.chance = 1;
  // The creeper gets a real drop so that the tests which count zero powder have something to
  // catch.
  creeper.drops = {drop};
  mobs.register_mob(kCreeper, creeper);
  MobDef wet = creeper;
  wet.explosion_radius = 3;
  mobs.register_mob(kWetCreeper, wet);

  MobDef archer = fighter();
  archer.attack_type = "dogshoot";
  // The archer begins in phase 1, standing and shooting. With a maximum of 5 that phase lasts half
  // the count, 2.5 s, and phase 2, closing in, the full 5 s.
  archer.dogshoot_switch = 1;
  archer.dogshoot_count_max = 5;
  archer.shoot_interval = 0.5;
  archer.arrow = kBall;
  mobs.register_mob(kArcher, archer);

  MobDef brute = fighter();
  brute.attack_type = "dogfight";
  brute.damage = 3;
  brute.sounds.attack = "brute_hit";
  mobs.register_mob(kBrute, brute);

  ArrowDef ball;
  ball.velocity = 8;
  mobs.register_arrow(kBall, ball);
  MobDef flyer = brute;
  flyer.fly = true;
  mobs.register_mob(kFlyer, flyer);

  MobDef mute = archer;
  mute.attack_type = "shoot";
  // No arrow is registered under this name, so this kind has an interval and a sound but nothing
  // to launch.
  mute.arrow = "test_game:nothing";
  mute.sounds.shoot_attack = "mute_shot";
  mobs.register_mob(kMute, mute);
  MobDef idle = mute;
  // Copied from the mute archer and then left without an interval, so it never gets as far as the
  // shot's sound. The sound name differs to tell the two apart in the log.
  idle.shoot_interval.reset();
  idle.sounds.shoot_attack = "idle_shot";
  mobs.register_mob(kIdle, idle);

  engine::EntityKind boat;
  boat.name = kBoat;
  boat.initial_properties.physical = false;
  s.entities().register_entity(kBoat, boat);
}

class CreatureAttacks : public ::testing::Test {
 protected:
  // Replaces the world of an earlier call, so creature and player references taken from that world
  // must not be used afterwards.
  void open(Settings settings = {}) {
    w = std::make_unique<MobWorld>(std::move(settings), attack_kinds);
    ASSERT_TRUE(w->ok());
  }
  // Also keeps the object handle in the fixture. Tests ask that handle whether the creature still
  // exists, because the Mob reference is no use once an explosion has removed it.
  Mob& add(const char* kind, engine::v3f at = kFloor) {
    engine::ObjectRef o = w->spawn(kind, at);
    Mob& m = w->mob(o);
    m.delay = 0;
    object = o;
    return m;
  }
  // Steps until the creature attacks (its first pass finds the player).
  void until_attacking(Mob& m) {
    for (int i = 0; i < 60 && m.state != "attack"; ++i) w->step();
    ASSERT_EQ(m.state, "attack");
  }
  size_t entities_named(const std::string& name) {
    size_t n = 0;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->kind_name() == name) ++n;
    return n;
  }
  // Dropped items are entities whose itemstring starts with the item's name. Matching the start
  // also accepts a count after the name, and the result is the number of entities, not the sum of
  // their stacks.
  size_t items_of(const std::string& item) {
    size_t n = 0;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->entity() && o->kind_name() == "platform:item" &&
          o->entity()->field("itemstring").as_string().rfind(item, 0) == 0)
        ++n;
    return n;
  }
  std::unique_ptr<MobWorld> w;
  engine::ObjectRef object;
};

TEST_F(CreatureAttacks, TheFuseBurnsAtTwiceTheRealTimeAndBlinks) {
  open({{"mobs_griefing", "false"}});
  Mob& m = add(kCreeper);
  w->w->join("ana", {2, -0.49, 0});
  until_attacking(m);
  // The clock must start when the fuse is lit, not when the attack begins, so up to five more
  // steps are allowed for that.
  for (int i = 0; i < 5 && !m.v_start; ++i) w->step();
  ASSERT_TRUE(m.v_start);
  double burnt = 0;
  std::vector<double> flips;
  std::string look = object->texture_overlay();
  while (object->is_valid() && burnt < 3) {
    w->step();
    burnt += kStep;
    // Validity is tested first because the step just taken may have removed the creature.
    if (object->is_valid() && object->texture_overlay() != look) {
      look = object->texture_overlay();
      flips.push_back(burnt);
    }
  }
  EXPECT_FALSE(object->is_valid());
  EXPECT_NEAR(burnt, 1.5, 0.06) << "an explosion_timer of 3 fires after about 1.5 s";
  ASSERT_GE(flips.size(), 4u);
  // At double speed the fuse runs 3 units in 1.5 s. A flip every 0.2 s gives about seven in that
  // time, and each gap may be off by one step.
  for (size_t i = 1; i < flips.size(); ++i) EXPECT_NEAR(flips[i] - flips[i - 1], 0.2, 0.051);
  EXPECT_EQ(items_of(kPowder), 0u) << "an exploding creature drops nothing";
}

TEST_F(CreatureAttacks, LeavingReachPutsTheFuseOutAndClearsTheBlink) {
  open();
  Mob& m = add(kCreeper);
  engine::Player& ana = w->w->join("ana", {2, -0.49, 0});
  until_attacking(m);
  // Waits for a bright phase of the blink, so that there is an overlay to clear when the player
  // leaves.
  for (int i = 0; i < 20 && object->texture_overlay().empty(); ++i) w->step();
  ASSERT_TRUE(m.v_start);
  ASSERT_EQ(object->texture_overlay(), "^[brighten");
  ana.set_pos({9, -0.49, 0});
  w->step();
  EXPECT_FALSE(m.v_start);
  EXPECT_EQ(m.timer, 0);
  EXPECT_FALSE(m.blinkstatus);
  EXPECT_EQ(object->texture_overlay(), "");
  EXPECT_TRUE(object->is_valid());
}

TEST_F(CreatureAttacks, NextToWaterTheBlastBreaksRadiusOneButHurtsWithItsFullRadius) {
  open();
  // A cube of stone around the creature and the player, with their cells free and water
  // beside the creature.
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y)
      for (int z = -3; z <= 3; ++z) w->set({x, y, z}, kStone);
  // These cells form a corridor two blocks high from the creature at x 0 to the player at x 2, so
  // no stone stands between them.
  for (engine::v3i free :
       {engine::v3i{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}})
    w->set(free, "air");
  w->set({0, 0, 1}, kWater);
  Mob& m = add(kWetCreeper);
  engine::Player& ana = w->w->join("ana", {2, -0.49, 0});
  ana.set_health(20);
  until_attacking(m);
  for (int i = 0; i < 60 && object->is_valid(); ++i) w->step();
  ASSERT_FALSE(object->is_valid());

  int broken = 0;
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y)
      for (int z = -3; z <= 3; ++z) {
        // A squared distance of at most 2 takes in the centre, its 6 face neighbours and its 12
        // edge neighbours, 19 cells together. Corner cells have 3 and must survive.
        const bool inside = x * x + y * y + z * z <= 2;
        const bool gone = w->s().map().get_block({x, y, z}).name == "air";
        if (inside && gone) ++broken;
        // The cells at x 1 are already inside the blast, so this exception matters for the two at
        // x 2, which were air before it.
        const bool free = z == 0 && (y == 0 || y == 1) && (x == 1 || x == 2);
        if (!inside && !free) {
          EXPECT_NE(w->s().map().get_block({x, y, z}).name, "air") << x << " " << y << " " << z;
        }
      }
  EXPECT_EQ(broken, 19) << "radius 1 only";
  // The player stands 2 blocks away and loses 12 of 20 health, although the terrain broke only to
  // radius 1.
  EXPECT_EQ(ana.health(), 8) << "4 / 2 x 6 = 12 at damage radius 6";
  EXPECT_EQ(items_of(kPowder), 0u) << "the creature leaves no drops through the explosives either";
}

TEST_F(CreatureAttacks, DogshootShootsForHalfItsCountThenClosesInForTheFullCount) {
  open();
  Mob& m = add(kArcher);
  engine::Player& ana = w->w->join("ana", {10, -0.49, 0});
  ana.set_health(20);
  until_attacking(m);
  ASSERT_EQ(m.dogshoot_switch, 1);
  double t = 0;
  while (m.dogshoot_switch == 1 && t < 10) {
    w->step();
    t += kStep;
    // Asked again after the step, since the step that switches to phase 2 may already set the
    // creature moving.
    if (m.dogshoot_switch == 1) {
      EXPECT_EQ(Mobs::get_velocity(m), 0) << "it stands to shoot";
    }
  }
  EXPECT_NEAR(t, 2.5, 0.06);
  EXPECT_GE(entities_named(kBall), 2u);
  for (const engine::ObjectRef& o : w->s().entities().all_objects()) {
    if (o->kind_name() != kBall) continue;
    EXPECT_EQ(o->entity()->field("switch").as_number(), 1);
    EXPECT_EQ(o->entity()->field("owner_id").as_string(), Mobs::identity(*object));
    EXPECT_NEAR(o->get_velocity().length(), 8, 1e-9) << "aimed at the projectile's speed";
    // The player is straight along x, so nearly all of the speed of 8 must point that way.
    EXPECT_GT(o->get_velocity().x, 7);
  }

  const double start_x = object->get_pos().x;
  t = 0;
  // The limit of 10 s ends the loop if the phase never switches back.
  while (m.dogshoot_switch == 2 && t < 10) {
    w->step();
    t += kStep;
  }
  EXPECT_NEAR(t, 5, 0.06);
  EXPECT_GT(object->get_pos().x, start_x + 4) << "it closed in";
  EXPECT_EQ(m.dogshoot_switch, 1);
}

TEST_F(CreatureAttacks, MeleePunchesOncePerSecondAndStaysOnTheVehicleOfARider) {
  open();
  Mob& m = add(kBrute);
  engine::Player& ana = w->w->join("ana", {2, -0.49, 0});
  ana.set_health(20);
  until_attacking(m);
  double t = 0;
  std::vector<double> hits;
  double hp = ana.health();
  // 2.6 s has room for two punches, near 1.05 s and 2.1 s, while a third would come after 3.1 s.
  while (t < 2.6) {
    w->step();
    t += kStep;
    if (ana.health() != hp) {
      EXPECT_EQ(hp - ana.health(), 3) << "fleshy damage 3";
      hp = ana.health();
      hits.push_back(t);
    }
  }
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_GT(hits[0], 1.0);
  EXPECT_LT(hits[0], 1.11);
  // The wait has to exceed one second, which in steps of 0.05 s means 21 steps, or 1.05 s.
  EXPECT_NEAR(hits[1] - hits[0], 1.05, 0.051);

  // A rider is punched through its vehicle, and the vehicle stays the target.
  engine::ObjectRef boat = w->s().entities().spawn_entity(ana.get_pos(), kBoat);
  ASSERT_TRUE(ana.attach_to(boat, "", {0, 0, 0}, {0, 0, 0}));
  // 25 steps are 1.25 s, longer than the gap between punches, so at least one punch falls due
  // while the player rides.
  for (int i = 0; i < 25; ++i) w->step();
  EXPECT_EQ(m.attack.lock(), boat);
  ana.detach();
  for (int i = 0; i < 25; ++i) w->step();
  EXPECT_EQ(m.attack.lock(), boat);
  EXPECT_EQ(m.state, "attack");
}

TEST_F(CreatureAttacks, AnAttackEndsWhenTheTargetDiesLeavesTheViewRangeOrIsRemoved) {
  struct Case {
    const char* what;
    std::function<void(engine::Player&, engine::ObjectRef&)> end;
  };
  const Case cases[] = {
      {"dead", [](engine::Player& p, engine::ObjectRef&) { p.set_health(0); }},
      {"beyond view range",
       [](engine::Player& p, engine::ObjectRef&) {
         p.set_pos({17, -0.49, 0});
       }},
      {"a removed creature target",
       [](engine::Player&, engine::ObjectRef& other) { other->remove(); }},
  };
  // Each case gets its own world, since the case before it left a dead, moved or removed target
  // behind.
  for (const Case& c : cases) {
    open({{"mobs_griefing", "false"}});
    Mob& m = add(kBrute);
    engine::ObjectRef other = w->spawn(kWalker, {0, -0.49, 6});
    engine::Player& ana = w->w->join("ana", {5, -0.49, 0});
    until_attacking(m);
    if (std::string(c.what) == "a removed creature target") m.attack = other;
    // Plants a path by hand, so the check after the attack shows that ending it clears a stored
    // path too.
    m.path.way = std::vector<engine::v3i>{{1, 0, 0}};
    w->step(3);
    // Proves the attack was still running, so that the single step after the change is what ends
    // it.
    ASSERT_EQ(m.state, "attack") << c.what;
    c.end(ana, other);
    w->step();
    EXPECT_EQ(m.state, "stand") << c.what;
    EXPECT_EQ(m.attack.lock(), nullptr) << c.what;
    EXPECT_FALSE(m.path.way) << c.what;
    EXPECT_EQ(Mobs::get_velocity(m), 0) << c.what;
  }
}

TEST_F(CreatureAttacks, AShooterWithoutItsProjectileOrItsIntervalOnlyFacesItsTarget) {
  struct Case {
    const char* kind;
    const char* sound;
    bool sounds;
  };
  for (const Case& c : {Case{kMute, "mute_shot", true}, Case{kIdle, "idle_shot", false}}) {
    open();
    Mob& m = add(c.kind);
    w->w->join("ana", {8, -0.49, 0});
    until_attacking(m);
    // 60 steps are 3 s, six times the mute archer's interval of 0.5 s.
    w->step(60);
    size_t shots = 0;
    for (const engine::SoundEvent& e : w->s().screens().sound_log().items())
      if (e.spec.name == c.sound) ++shots;
    EXPECT_EQ(shots > 0, c.sounds) << c.kind << ": the shot is skipped, its sound plays";
    EXPECT_EQ(m.state, "attack");
    EXPECT_EQ(Mobs::get_velocity(m), 0);
    EXPECT_EQ(entities_named("test_game:nothing"), 0u);
    EXPECT_NEAR(object->yaw(), Mobs::yaw_towards(m, object->get_pos(), {8, -0.49, 0}), 1e-9);
  }
}

TEST_F(CreatureAttacks, AFlyingChaserRisesAndSinksTowardsItsTarget) {
  struct Case {
    double target_y;
    double climb;  // the vertical speed while it chases
  };
  for (const Case& c : {Case{4.51, 1}, Case{-0.49, -1}}) {
    open();
    Mob& m = add(kFlyer, {0, 2.5, 0});
    // For the high target, stone fills y 0 to 4 at x 6. Its top face is at 4.5, and the player
    // stands on it at 4.51. The low target needs no column.
    for (int y = 0; y < 5 && c.target_y > 0; ++y) w->set({6, y, 0}, kStone);
    w->step(21);  // the first pass tells it that it is in the air
    ASSERT_EQ(m.standing_in, "air");
    engine::Player& ana = w->w->join("ana", {6, c.target_y, 0});
    // The attack is started directly, so the test does not depend on the flyer noticing a player
    // above or below it.
    w->mobs().do_attack(m, ana.shared_from_this());
    w->step(3);
    // The flyer starts at 2.5, between the two targets, so the sign of the climb shows that it
    // follows the target's height.
    EXPECT_EQ(object->get_velocity().y, c.climb) << c.target_y;
    EXPECT_NEAR(std::abs(object->get_velocity().x), 2, 1e-6) << "and runs on";
  }
}

}  // namespace
}  // namespace survival
