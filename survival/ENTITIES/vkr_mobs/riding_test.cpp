/*
 * Runs a small server world with test mounts and checks riding as a player meets it: getting on,
 * steering, swimming, burning in lava, flying, shooting and being unseated. The mounts'
 * right-click handler seats or unseats the rider, and their per-step handler passes the held
 * controls to the framework. A test places a mount, clicks it, sets controls, advances the world
 * by fixed steps and compares speed, position, health or sounds with exact figures. Some tests
 * call the set-up again to start over in a new world, after which references into the earlier one
 * must not be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr double kPi = std::numbers::pi;
constexpr const char* kLlama = "test_game:llama";
constexpr const char* kSteadyLlama = "test_game:steady_llama";  // no knock-back
constexpr const char* kDragon = "test_game:dragon";
constexpr const char* kFireball = "test_game:fireball";

// What a hook saw of the rider when it ran.
struct RiderSeen {
  // The starting values are deliberately those of no unseated rider, so a hook that never ran
  // fails the checks instead of passing them.
  bool attached = true;
  bool flagged = true;
  engine::v3f eye{9, 9, 9};
  engine::v3f size{9, 9, 9};
  std::string animation;
  double animation_speed = 0;
};

RiderSeen look_at(Game& game, engine::Player& p) {
  RiderSeen r;
  r.attached = p.attachment().has_value();
  r.flagged = game.vkr_player->player_attached[p.name()];
  // Adds the pair of eye offsets, so that one comparison with zero covers both after the rider
  // gets off.
  r.eye = p.eye_offset().first + p.eye_offset().second;
  r.size = p.get_properties().visual_size;
  r.animation = game.vkr_player->animation_of(p);
  r.animation_speed = p.get_animation().speed;
  return r;
}

// A mount as the creature pack makes one: its owner gets on and off by right-clicking it,
// and while it has a driver its own behaviour gives way to the rider's steering. The
// dragon flies and shoots fireballs.
struct Stable {
  std::function<void(engine::Player&)> on_leave;
  std::function<void()> on_shutdown;

  void operator()(Mobs& mobs) {
    MobDef llama = walker_def();
    llama.walk_chance = 0;
    // With equal bounds, and the difficulty at its default of 1, the drawn health is exactly 40,
    // which the lava test counts down from.
    llama.hp_min = llama.hp_max = 40;
    llama.lava_damage = 4;
    // The driver test comes first: a seated rider gets off whoever owns the mount, the owner is
    // seated otherwise, and a click by anyone else does nothing.
    llama.on_rightclick = [&mobs](Mob& m, engine::Player& clicker) {
      if (m.driver.lock().get() == &clicker)
        mobs.detach(clicker, {1, 0, 1});
      else if (m.owner() == clicker.name())
        mobs.attach(m, clicker);
    };
    // The driver is a weak reference, so a rider whose object is gone counts as no driver and the
    // mount returns to its own behaviour.
    llama.do_custom = [&mobs](Mob& m, double dtime) {
      if (!m.driver.lock()) return true;
      mobs.drive(m, "walk", "stand", false, dtime);
      return false;
    };
    mobs.register_mob(kLlama, llama);
    // Registration took a copy, so the same definition can be altered and registered again. The
    // dragon is copied after this line and therefore has no knock-back either.
    llama.knock_back = false;
    mobs.register_mob(kSteadyLlama, llama);

    MobDef dragon = llama;
    dragon.fly = true;
    dragon.do_custom = [&mobs](Mob& m, double dtime) {
      if (!m.driver.lock()) return true;
      mobs.fly(m, dtime, 5, true, kFireball, "walk", "stand");
      return false;
    };
    mobs.register_mob(kDragon, dragon);
    ArrowDef fireball;
    fireball.textures = {"fireball.png"};
    mobs.register_arrow(kFireball, fireball);

    engine::Server& s = mobs.server();
    // The hooks look up the callback when they run, so a test can set it after the world is built.
    // They hold a plain pointer to this object, which must therefore stay in place while the
    // server can call them.
    s.hooks().leave.push_back([this](engine::Player& p, bool) {
      if (on_leave) on_leave(p);
    });
    s.hooks().shutdown.push_back([this] {
      if (on_shutdown) on_shutdown();
    });
  }
};

class Riding : public ::testing::Test {
 protected:
  void SetUp() override {
    stable = std::make_shared<Stable>();
    // The lambda shares the fixture's object. Passing the object itself as the function would copy
    // it, and the hooks would then never see the callbacks a test sets on the fixture's one.
    std::shared_ptr<Stable> st = stable;
    w = std::make_unique<MobWorld>(Settings{}, [st](Mobs& mobs) { (*st)(mobs); });
    ASSERT_TRUE(w->ok());
    ana = &w->w->join("ana", {2, -0.49, 0});
  }
  Game& game() { return w->w->game(); }
  // Ends any smooth turn before setting the yaw, so that no leftover turn steps change it. The
  // speed values have no default in the definition and must be set here. At height -0.49 the
  // walker's box, which starts at -0.01, has its lower face at -0.5.
  Mob& mount(const char* kind = kLlama, engine::v3f at = {0, -0.49, 0}) {
    Mob& m = w->mob(w->spawn(kind, at));
    m.delay = 0;
    m.object->set_yaw(0);
    m.owner_own = "ana";
    m.accel = 4;
    m.max_speed_forward = 4;
    m.max_speed_reverse = 2;
    return m;
  }
  // The owner walks up to the mount and right-clicks it.
  void seat(Mob& m) {
    // Needed for mounts placed away from where the player joined. A failed assertion below leaves
    // only this helper, not the calling test.
    ana->set_pos(m.object->get_pos() + engine::v3f{1.5, 0, 0});
    click(m);
    ASSERT_TRUE(ana->attachment());
  }
  // Goes through the server's interaction handling, so the path from the entity's right-click
  // handler to the kind's own hook is tested too.
  void click(Mob& m) {
    w->s().interact().secondary(*ana, engine::PointedThing::obj(m.object->shared_from_this()));
  }
  // The controls stay held over later steps until the next call; an empty set releases them.
  void hold(engine::Controls c) { ana->set_controls(c); }
  static double horizontal(engine::v3f v) { return std::sqrt(v.x * v.x + v.z * v.z); }
  // Counts over the whole log, so later checks in a test expect running totals, such as 2 and then
  // 4.
  size_t sounds_named(const std::string& name) {
    size_t n = 0;
    for (const engine::SoundEvent& e : w->s().screens().sound_log().items())
      if (e.spec.name == name) ++n;
    return n;
  }

  // Declared before the world so that it is destroyed after it; the server's hooks point into this
  // object.
  std::shared_ptr<Stable> stable;
  std::unique_ptr<MobWorld> w;
  engine::Player* ana = nullptr;
};

TEST_F(Riding, TheOwnerSitsDownAndGetsOffBesideTheMount) {
  Mob& llama = mount();
  // The seat values must be set before the click, because they are applied when the rider gets on.
  llama.driver_attach_at = engine::v3f{0, 5, -5};
  llama.driver_eye_offset = engine::v3f{0, 3, 0};
  llama.driver_scale = engine::v3f{0.4, 0.4, 1};
  llama.object->set_yaw(1.0);
  click(llama);
  ASSERT_TRUE(ana->attachment());
  EXPECT_EQ(ana->attachment()->parent.lock(), llama.object->shared_from_this());
  EXPECT_EQ(ana->attachment()->offset, (engine::v3f{0, 5, -5}));
  EXPECT_EQ(llama.driver.lock().get(), ana);
  EXPECT_TRUE(game().vkr_player->player_attached["ana"]);
  EXPECT_EQ(ana->eye_offset().first, (engine::v3f{0, 3, 0}));
  EXPECT_EQ(ana->eye_offset().second, (engine::v3f{0, 0, 0}));
  EXPECT_NEAR(ana->get_properties().visual_size.x, 0.4, 1e-9);
  EXPECT_NEAR(ana->yaw(), 1.0, 1e-9);
  w->step(5);
  EXPECT_EQ(game().vkr_player->animation_of(*ana), "sit");
  EXPECT_EQ(ana->get_animation().speed, 30);

  click(llama);  // off again
  // Read before any step: the rider is put down at this position plus the offset only a moment
  // later, so the steps below must run before the place is compared.
  const engine::v3f at = ana->get_pos();
  EXPECT_FALSE(ana->attachment());
  EXPECT_FALSE(llama.driver.lock());
  RiderSeen seen = look_at(game(), *ana);
  EXPECT_FALSE(seen.flagged);
  EXPECT_EQ(seen.eye, (engine::v3f{0, 0, 0}));
  EXPECT_EQ(seen.size, (engine::v3f{1, 1, 1}));
  EXPECT_EQ(seen.animation, "stand");
  EXPECT_EQ(seen.animation_speed, 30);
  w->step(3);
  EXPECT_NEAR(ana->get_pos().x, at.x + 1, 1e-9);
  EXPECT_NEAR(ana->get_pos().z, at.z + 1, 1e-9);
  // Accepts a height from 0 to 0.4 above the starting one.
  EXPECT_NEAR(ana->get_pos().y, at.y + 0.2, 0.2);

  // Nobody else gets on.
  llama.owner_own = "bob";
  click(llama);
  EXPECT_FALSE(ana->attachment());
}

TEST_F(Riding, LeavingDyingOrAShutdownUnseatsTheRider) {
  for (const char* how : {"leave", "death", "shutdown"}) {
    SetUp();
    Mob& llama = mount();
    click(llama);
    ASSERT_TRUE(ana->attachment()) << how;
    RiderSeen seen;
    const std::string way = how;
    if (way == "leave") {
      // The leaving player is looked at from inside the hook, which also requires that the
      // framework has unseated it by the time this hook runs.
      stable->on_leave = [&](engine::Player& p) { seen = look_at(game(), p); };
      w->s().players().leave("ana");
    } else if (way == "death") {
      ana->set_health(0);
      // No step runs between the death and this look, so the unseating must happen within the
      // health change itself.
      seen = look_at(game(), *ana);
    } else {
      stable->on_shutdown = [&] { seen = look_at(game(), *ana); };
      w->s().shutdown();
    }
    EXPECT_FALSE(seen.attached) << how;
    EXPECT_FALSE(seen.flagged) << how;
    EXPECT_EQ(seen.eye, (engine::v3f{0, 0, 0})) << how;
    EXPECT_EQ(seen.size, (engine::v3f{1, 1, 1})) << how;
    EXPECT_EQ(seen.animation_speed, 30) << how;
    if (way != "leave") {
      EXPECT_EQ(seen.animation, "stand") << how;
    }
    if (way != "shutdown") {
      EXPECT_FALSE(llama.driver.lock()) << how;
    }
  }
}

TEST_F(Riding, DrivingGainsLosesAndStopsDead) {
  Mob& llama = mount();
  click(llama);
  hold({.up = true});
  std::vector<double> speeds;
  for (int i = 0; i < 3; ++i) {
    w->step();
    speeds.push_back(horizontal(llama.object->get_velocity()));
  }
  hold({});
  for (int i = 0; i < 2; ++i) {
    w->step();
    speeds.push_back(horizontal(llama.object->get_velocity()));
  }
  // Three steps with forward held gain 0.38 each, then two released steps lose 0.02 each: 1.14,
  // 1.12, 1.10.
  const double expected[] = {0.38, 0.76, 1.14, 1.12, 1.10};
  for (size_t i = 0; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i], expected[i], 1e-9) << i;
  EXPECT_NEAR(llama.object->get_velocity().z, 1.10, 1e-9);  // look yaw 0: along +Z
  EXPECT_EQ(game().vkr_player->animation_of(*ana), "sit");

  // Just above 0, friction would cross it: everything stops, the vertical speed too.
  llama.object->set_velocity({0, 0, 0.01});
  // The stored speed has to match the object's velocity. The loss of 0.02 would take 0.01 to
  // -0.01, so the mount must stop instead.
  llama.v = 0.01;
  // Lifted off the ground, the mount would show a falling speed if only the horizontal part were
  // stopped.
  llama.object->set_pos(llama.object->get_pos() + engine::v3f{0, 1, 0});
  w->step();
  EXPECT_EQ(llama.object->get_velocity(), (engine::v3f{0, 0, 0}));
  EXPECT_EQ(llama.v, 0);
}

TEST_F(Riding, TheSpeedLimitAndReversing) {
  Mob& llama = mount();
  click(llama);
  hold({.up = true});
  double top = 0;
  // At 0.38 a step the limit of 4 is reached after about 11 steps, so 40 leave plenty of time to
  // overshoot it if it did not hold.
  for (int i = 0; i < 40; ++i) {
    w->step();
    top = std::max(top, horizontal(llama.object->get_velocity()));
  }
  EXPECT_GT(top, 3.5);
  EXPECT_LE(top, 4.0);

  struct Case {
    double max_reverse;
    double z;  // the speed along +Z after one step back from a standstill
  };
  // A reverse limit of 0 forbids going backwards, so the mount stays at 0 where a limit of 2 lets
  // it reach -0.38 in one step.
  for (const Case& c : {Case{2, -0.38}, Case{0, 0}}) {
    SetUp();
    Mob& m = mount();
    m.max_speed_reverse = c.max_reverse;
    click(m);
    // Set beforehand so that a standing animation played on the refused step would show up.
    m.animation_current = "walk";
    hold({.down = true});
    w->step();
    EXPECT_NEAR(m.object->get_velocity().z, c.z, 1e-9) << c.max_reverse;
    // Refused reversing plays nothing; reversing plays the moving animation.
    EXPECT_EQ(m.animation_current, "walk") << c.max_reverse;
    EXPECT_NEAR(m.v, c.z, 1e-9) << c.max_reverse;
  }
}

TEST_F(Riding, TheRiderSteersAndJumps) {
  Mob& llama = mount();
  click(llama);
  // Yaw 0 drives along +Z, and a quarter turn drives along -X, hence the negative x speed below.
  w->s().players().set_look(*ana, kPi / 2, 0);
  hold({.up = true, .jump = true});
  w->step();
  EXPECT_NEAR(llama.object->yaw(), kPi / 2, 1e-9);
  const engine::v3f v = llama.object->get_velocity();
  EXPECT_NEAR(v.x, -0.38, 1e-9);
  EXPECT_NEAR(v.z, 0, 1e-9);
  EXPECT_EQ(v.y, 4);  // the jump height
  EXPECT_NEAR(llama.object->get_acceleration().y, -8.8, 1e-9);
}

TEST_F(Riding, ASwimmerRisesAndSettlesAtTheSurfaceAWaderGoesAtAQuarter) {
  // Fills whichever world is current, so it has to be called again after each new set-up.
  auto pool = [this] {
    for (int x = -3; x <= 3; ++x)
      for (int z = -3; z <= 3; ++z)
        for (int y = -8; y <= -1; ++y) w->set({x, y, z}, "vkr_core:water_source");
  };
  pool();
  Mob& swimmer = mount(kLlama, {0, -6, 0});
  swimmer.terrain_type = 3;
  seat(swimmer);
  w->step(20);
  EXPECT_GT(swimmer.object->get_pos().y, -4);
  EXPECT_GT(swimmer.object->get_velocity().y, 0);

  // Slow at the surface it settles half a block above a whole number and stays there.
  SetUp();
  pool();
  Mob& floater = mount(kLlama, {0, -0.8, 0});
  floater.terrain_type = 3;
  seat(floater);
  w->step(2);
  // Compared exactly on each of 40 steps, so even a slight bobbing around the surface fails.
  for (int i = 0; i < 40; ++i) {
    w->step();
    EXPECT_EQ(floater.object->get_pos().y, -0.5) << i;
    EXPECT_EQ(floater.object->get_velocity().y, 0) << i;
  }

  SetUp();
  pool();
  // Leaves the terrain type unset, unlike the two swimmers, and so gets a quarter of the usual
  // first step: 0.38 / 4 = 0.095.
  Mob& wader = mount(kLlama, {0, -1, 0});
  seat(wader);
  hold({.up = true});
  w->step();
  EXPECT_NEAR(horizontal(wader.object->get_velocity()), 0.38 / 4, 1e-9);
}

TEST_F(Riding, AMountInLavaPunchesItselfJustOverOncePerSecond) {
  // The lava runs far along +Z because the mount is driven that way. At 4 blocks per second at
  // most, the 2.6 s of this test cover under 10.4 blocks, short of the end at 14.
  for (int x = -1; x <= 1; ++x)
    for (int z = -2; z <= 14; ++z)
      for (int y = -2; y <= -1; ++y) w->set({x, y, z}, "vkr_core:lava_source");
  Mob& llama = mount(kSteadyLlama, {0, -1.5, 0});
  llama.terrain_type = 3;
  // Seat offsets are in tenths of a block, so 40 is 4 blocks up.
  llama.driver_attach_at = engine::v3f{0, 40, 0};  // the rider sits out of the lava
  seat(llama);
  hold({.up = true});
  w->step(2);
  ASSERT_EQ(llama.object->get_pos().y, -1.5);  // swimming at the surface
  // Drops the time counted during the two settling steps, so that the quarter seconds below add up
  // from zero. 0.25 is exact in binary, so four of them make exactly 1.
  llama.lava_counter = 0;
  // Four steps of 0.25 s make exactly 1 s, which is not yet over a second.
  w->step(4, 0.25);
  EXPECT_EQ(sounds_named("default_punch"), 0u);
  EXPECT_EQ(llama.health, 40);
  // Each time a punch sound, and the punch handling's own hit sound.
  w->step(1, 0.25);
  EXPECT_EQ(sounds_named("default_punch"), 2u);
  EXPECT_EQ(llama.health, 36);  // fleshy 4 at armor 100
  w->step(5, 0.25);
  EXPECT_EQ(sounds_named("default_punch"), 4u);
  EXPECT_EQ(llama.health, 32);
}

TEST_F(Riding, AMountThatTheLavaKillsIsGone) {
  for (int x = -1; x <= 1; ++x)
    for (int z = -2; z <= 14; ++z)
      for (int y = -2; y <= -1; ++y) w->set({x, y, z}, "vkr_core:lava_source");
  Mob& llama = mount(kSteadyLlama, {0, -1.5, 0});
  llama.terrain_type = 3;
  llama.driver_attach_at = engine::v3f{0, 40, 0};
  seat(llama);
  hold({.up = true});
  // Equal to the lava damage, so the first punch kills. It falls within the 30 steps, which last
  // 1.5 s.
  llama.health = 4;
  // Keeps the object itself alive after its removal, so its validity can still be asked; the
  // creature reference is not used again.
  engine::ObjectRef o = llama.object->shared_from_this();
  w->step(30);
  EXPECT_FALSE(o->is_valid());
  EXPECT_EQ(w->mobs().creature(*o), nullptr);
  // The world must go on stepping with the former rider after its mount has gone.
  w->step(30);
}

TEST_F(Riding, AFlyingMountFollowsTheLookAndShootsWhileDigAndSneakAreHeld) {
  Mob& dragon = mount(kDragon, {0, 5, 0});
  seat(dragon);
  w->s().players().set_look(*ana, 0, -0.5);
  const engine::v3f d = ana->look_dir();
  hold({.up = true});
  w->step();
  engine::v3f v = dragon.object->get_velocity();
  EXPECT_NEAR(v.x, d.x * 5, 1e-9);
  EXPECT_NEAR(v.y, d.y * 5 + 2, 1e-9);
  EXPECT_NEAR(v.z, d.z * 5, 1e-9);
  // The literal 1.57 matters: half of pi differs from it by about 0.0008, far more than the
  // tolerance.
  EXPECT_NEAR(dragon.object->yaw(), 1.57 + 3 * kPi / 2, 1e-9);
  hold({});
  w->step();
  EXPECT_EQ(dragon.object->get_velocity(), (engine::v3f{0, -2, 0}));

  auto fireballs = [&] {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->kind_name() == kFireball) out.push_back(o);
    return out;
  };
  // Either key alone must shoot nothing; the two are tried separately before being held together.
  hold({.sneak = true});
  w->step();
  hold({.dig = true});
  w->step();
  EXPECT_TRUE(fireballs().empty());
  hold({.sneak = true, .dig = true});
  w->step(3);
  std::vector<engine::ObjectRef> shots = fireballs();
  // One fireball per step while both keys are held, with no pause between shots.
  ASSERT_EQ(shots.size(), 3u);
  for (const engine::ObjectRef& shot : shots) {
    EXPECT_EQ(shot->entity()->field("switch").as_int(), 1);
    // The owner's identity text is what keeps a fireball from hitting the dragon that launched it.
    EXPECT_EQ(shot->entity()->field("owner_id").as_string(), Mobs::identity(*dragon.object));
    // The look has not changed since the direction was taken, so the shots fly along it at 6,
    // whatever the dragon's own speed.
    EXPECT_EQ(shot->get_velocity(), d * 6);
    EXPECT_NEAR(shot->yaw(), kPi / 2, 1e-9);
  }
}

}  // namespace
}  // namespace survival
