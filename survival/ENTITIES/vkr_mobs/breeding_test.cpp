/*
 * Checks the farm life of creatures: feeding, taming, mating, birth, growing up and grazing. The
 * fixture registers kinds that stand still and joins one player, who feeds them through the normal
 * right-click path. Time moves only when a test steps the world, 20 steps to a second, and the
 * creatures' timers advance once a second, so the step counts are chosen to land just before or
 * after such a pass. Tests that loop over cases either rebuild the world by calling SetUp again or
 * keep one world for all of them.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kWheat = "test_game:wheat";
constexpr const char* kCow = "test_game:cow";
constexpr const char* kBrownCow = "test_game:cow_brown";
constexpr const char* kCowboy = "test_game:cowboy";
constexpr const char* kPicky = "test_game:picky_cow";
constexpr const char* kSheep = "test_game:sheep";
constexpr const char* kFussy = "test_game:fussy_sheep";
constexpr const char* kDigger = "test_game:digger";
constexpr int kFeedCount = 8;

// Creatures that stand still (so their positions stay put), eat wheat like the cow does
// (8 feeds to readiness and taming) and sheep that graze tall grass every check.
void farm_kinds(Mobs& mobs) {
  engine::Server& s = mobs.server();
  engine::ItemDef wheat;
  wheat.name = kWheat;
  s.registry().register_craft_item(wheat);

  MobDef cow = walker_def();
  cow.walk_chance = 0;
  cow.jump = false;
  cow.hp_min = 4;
  cow.hp_max = 10;
  cow.follow = {kWheat};
  cow.sounds.random = "cow_moo";
  // The handler holds a reference to the creature system and is copied into the kinds derived from
  // the cow, so they are fed by the same rules.
  cow.on_rightclick = [&mobs](Mob& m, engine::Player& clicker) {
    mobs.feed_tame(m, clicker, kFeedCount, true, true);
  };
  mobs.register_mob(kCow, cow);
  cow.textures = {{"brown_cow.png"}};
  mobs.register_mob(kBrownCow, cow);
  mobs.register_mob(kCowboy, cow);
  MobDef picky = cow;
  // Refuses the birth itself. The pair still becomes ready and mates.
  picky.on_breed = [](Mob&, Mob&) { return false; };
  mobs.register_mob(kPicky, picky);

  MobDef sheep = cow;
  // The grazing roll draws from 1 to the rate and needs a 1, so a rate of 1 passes each time and
  // leaves no chance in the tests.
  sheep.replace_rate = 1;
  sheep.replace_what = {kTallGrass};
  sheep.replace_with = "air";
  sheep.gotten_texture = {{"sheep_shorn.png"}};
  mobs.register_mob(kSheep, sheep);
  MobDef fussy = sheep;
  fussy.on_replace = [](Mob&, engine::v3f, const std::string&, const std::string&) {
    return false;
  };
  mobs.register_mob(kFussy, fussy);
  // Eats the grass block under it through the list form.
  MobDef digger = sheep;
  digger.replace_what.clear();
  // Offset -1 aims at the block below the feet. With a single rule in the list, the random choice
  // can only pick this one.
  digger.replace_list = {{{"group:soil"}, "vkr_core:dirt", -1}};
  mobs.register_mob(kDigger, digger);
}

class Farm : public ::testing::Test {
 protected:
  // Tests call this again for a fresh world. It reads the settings as they are then, so they must
  // be changed beforehand, and the player pointer is renewed along with the world.
  void SetUp() override {
    w = std::make_unique<MobWorld>(settings, farm_kinds);
    ASSERT_TRUE(w->ok());
    ana = &w->w->join("ana", {4, -0.49, 0});
  }
  Mob& add(const char* kind, engine::v3f at = {0, -0.49, 0}) {
    Mob& m = w->mob(w->spawn(kind, at));
    m.delay = 0;
    return m;
  }
  // The player right-clicks the creature holding `count` wheat.
  void feed(Mob& m, int times = 1) {
    for (int i = 0; i < times; ++i) {
      // Refills an empty hand only, so a test that counts the food used sets its own stack first.
      if (ana->wielded().is_empty()) ana->set_wielded(engine::ItemStack(kWheat, 99));
      w->s().interact().secondary(*ana, engine::PointedThing::obj(m.object->shared_from_this()));
    }
  }
  std::vector<Mob*> creatures_of(const std::string& kind) {
    std::vector<Mob*> out;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->kind_name() == kind)
        if (Mob* m = w->mobs().creature(*o)) out.push_back(m);
    return out;
  }
  Settings settings;
  std::unique_ptr<MobWorld> w;
  engine::Player* ana = nullptr;
};

TEST_F(Farm, FeedingHealsUpToTheMaximumAndUsesTheFood) {
  Mob& cow = add(kCow);
  cow.health = 5;
  ana->set_wielded(engine::ItemStack(kWheat, 3));
  feed(cow);
  // One wheat heals 4, from 5 to 9. The second would reach 13 and stops at the maximum of 10, yet
  // still counts as a feed.
  EXPECT_EQ(cow.health, 9);
  EXPECT_EQ(cow.object->health(), 9);
  EXPECT_EQ(ana->wielded().get_count(), 2);
  feed(cow);
  EXPECT_EQ(cow.health, 10);
  EXPECT_EQ(cow.food, 2);

  // Anything but a follow item is no food; a creative player keeps the food.
  ana->set_wielded(engine::ItemStack("vkr_mobs:nametag", 1));
  feed(cow);
  // The nametag neither counts as a feed nor gets used up.
  EXPECT_EQ(cow.food, 2);
  EXPECT_EQ(ana->wielded().get_count(), 1);
  engine::testing::grant(w->s(), "ana", {"creative"});
  ana->set_wielded(engine::ItemStack(kWheat, 3));
  feed(cow);
  EXPECT_EQ(cow.food, 3);
  EXPECT_EQ(ana->wielded().get_count(), 3);
}

// No step runs in this test, so the timer of 100 stays as set. The eighth feed then still tames
// the cow and resets its food, but does not make it ready to mate.
TEST_F(Farm, ACompletedFeedingReadiesTamesAndUngetsOnlyAsItsTimerAllows) {
  struct Case {
    const char* what;
    double hornytimer;
    std::string owner;  // "" none
    bool horny;
    std::string owner_after;
  };
  const Case cases[] = {
      {"a fresh cow", 0, "", true, "ana"},
      {"a cow 100 passes after mating", 100, "", false, "ana"},
      {"a cow that has an owner", 0, "bob", true, "bob"},
  };
  for (const Case& c : cases) {
    Mob& cow = add(kCow);
    cow.hornytimer = c.hornytimer;
    if (!c.owner.empty()) cow.owner_own = c.owner;
    cow.gotten = true;
    // Seven feeds must change neither flag, which pins the effect to the eighth.
    feed(cow, kFeedCount - 1);
    EXPECT_FALSE(cow.tamed) << c.what;
    EXPECT_FALSE(cow.horny) << c.what;
    feed(cow);
    EXPECT_EQ(cow.food, 0) << c.what;
    EXPECT_EQ(cow.horny, c.horny) << c.what;
    EXPECT_TRUE(cow.tamed) << c.what;
    EXPECT_FALSE(cow.gotten) << c.what;
    EXPECT_EQ(cow.owner(), c.owner_after) << c.what;
  }
  // The three cases share one world and make 24 feeds, but only the three completed feedings are
  // heard.
  EXPECT_EQ(engine::testing::sounds_heard_by(w->s(), "ana").size(), 3u);
}

TEST_F(Farm, TwoReadyAdultsHaveAHalfSizeTamedChildWhereTheFirstStood) {
  Mob& mother = add(kCow, {0, -0.49, 0});
  mother.owner_own = "ana";
  feed(mother, kFeedCount);
  // The father comes half a second later, so their passes do not fall on one step.
  w->step(10);
  Mob& father = add(kCow, {2, -0.49, 0});
  father.owner_own = "bob";
  feed(father, kFeedCount);
  ASSERT_TRUE(mother.horny && father.horny);

  w->step(12);  // the mother's first pass (at 1 s) finds the father
  EXPECT_EQ(mother.hornytimer, 41);
  // The father's own first pass is still to come at 1.1 s, so his 41 was set by the mother's pass.
  EXPECT_EQ(father.hornytimer, 41);
  mother.object->set_pos({1, -0.49, 3});  // she walks off; the calf comes where she stood
  w->step(88);                            // 5.5 s
  // Mating happened at about 1 s and the calf comes about 5 s later, so there are still two cows
  // at 5.5 s and three at 6.5 s.
  EXPECT_EQ(creatures_of(kCow).size(), 2u);
  w->step(20);  // 6.5 s
  std::vector<Mob*> cows = creatures_of(kCow);
  ASSERT_EQ(cows.size(), 3u);
  // Relies on the newest object being listed last.
  Mob& calf = *cows.back();
  EXPECT_TRUE(calf.child());
  EXPECT_TRUE(calf.tamed);
  // The calf takes the first parent's owner, not bob, the owner of the father.
  EXPECT_EQ(calf.owner(), "ana");
  EXPECT_NEAR(calf.object->get_pos().x, 0, 1e-9);
  EXPECT_NEAR(calf.object->get_pos().z, 0, 1e-9);
  const engine::ObjectProperties& p = calf.object->get_properties();
  EXPECT_EQ(p.visual_size.x, 0.5);
  EXPECT_EQ(p.visual_size.y, 0.5);
  // Half of the adult box, whose top is at 1.0. The selection box shrinks with it.
  EXPECT_NEAR(p.collision_box.max.y, 0.5, 1e-9);
  EXPECT_NEAR(p.collision_box.min.x, -0.2, 1e-9);
  EXPECT_NEAR(p.selection().max.x, 0.2, 1e-9);
  ASSERT_TRUE(calf.base_texture);
  EXPECT_TRUE(*calf.base_texture == *mother.base_texture ||
              *calf.base_texture == *father.base_texture);
  EXPECT_EQ(p.textures, *calf.base_texture);

  // Neither mates again.
  w->step(20 * 60);
  EXPECT_EQ(creatures_of(kCow).size(), 3u);
}

TEST_F(Farm, WhoMatesWithWhom) {
  struct Case {
    const char* a;
    const char* b;
    bool child;
  };
  const Case cases[] = {
      {kCow, kBrownCow, true},  // same first word of the name
      {kCow, kCowboy, false},
      {kSheep, kCow, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Mob& a = add(c.a, {0, -0.49, 0});
    // Readiness is set directly, as feeding is not what this test is about.
    a.horny = true;
    w->step(10);
    Mob& b = add(c.b, {2, -0.49, 0});
    b.horny = true;
    w->step(20 * 7);
    // The second number covers creatures of both kinds, so it is 3 with a child and 2 without one,
    // even for a sheep and a cow.
    EXPECT_EQ(w->mobs().count_mobs({0, 0, 0}, c.a).second, c.child ? 3 : 2) << c.a << c.b;
  }
}

TEST_F(Farm, NoBirthWhenAParentIsGoneOrTheKindSaysNo) {
  for (const char* kind : {kCow, kPicky}) {
    SetUp();
    Mob& a = add(kind, {0, -0.49, 0});
    a.horny = true;
    w->step(10);
    Mob& b = add(kind, {2, -0.49, 0});
    b.horny = true;
    w->step(12);
    ASSERT_EQ(b.hornytimer, 41) << kind;
    // The parent goes after mating but before the birth, so the pending birth has to notice that
    // it is missing.
    if (std::string(kind) == kCow) b.object->remove();
    w->step(20 * 6);
    EXPECT_EQ(w->mobs().count_mobs({0, 0, 0}, kind).first, std::string(kind) == kCow ? 1 : 2)
        << kind;
  }
}

TEST_F(Farm, AChildGrowsUpAfter240PassesOrSoonerWhenFed) {
  engine::ObjectRef o = w->mobs().spawn_child({0, -0.49, 0}, kCow);
  ASSERT_TRUE(o);
  Mob& calf = w->mob(o);
  EXPECT_EQ(o->get_properties().textures, std::vector<std::string>{"walker_child.png"});
  // 62 steps are 3.1 s, just past the third pass.
  w->step(20 * 3 + 2);
  EXPECT_EQ(calf.hornytimer, 3);
  feed(calf, 12);
  // Each feed adds 20 to a child's timer: 3 + 12 x 20 = 243.
  EXPECT_EQ(calf.hornytimer, 243);
  EXPECT_EQ(calf.food, 0);  // a child's feeding counts nothing towards taming
  EXPECT_FALSE(calf.tamed);
  EXPECT_TRUE(calf.child());
  // The timer is past 240, but growing up waits for the next pass, which is at most a second away.
  // Single steps stop right at that moment, while the speed of the hop can still be read.
  for (int i = 0; i < 21 && calf.child(); ++i) w->step(1);
  EXPECT_FALSE(calf.child());
  EXPECT_EQ(calf.hornytimer, 0);
  const engine::ObjectProperties& p = o->get_properties();
  EXPECT_EQ(p.visual_size.x, 1);
  EXPECT_EQ(p.collision_box.max.y, 1.0);
  EXPECT_EQ(p.textures, *calf.base_texture);
  EXPECT_EQ(o->get_velocity().y, 4);  // the hop out of the ground: the jump height
  // A grown creature never becomes a child again, and an adult's timer stays 0 unfed.
  w->step(20 * 3);
  EXPECT_EQ(calf.hornytimer, 0);
}

// The counter is declared before the world, so it outlives the hook that refers to it.
TEST(FarmHooks, AKindsOwnGrowingUpHookReplacesTheHop) {
  int grown = 0;
  MobWorld hooked{{}, [&grown](Mobs& mobs) {
                    MobDef d = walker_def();
                    d.walk_chance = 0;
                    d.jump = false;
                    d.on_grown = [&grown](Mob&) { ++grown; };
                    mobs.register_mob("test_game:calf", d);
                  }};
  ASSERT_TRUE(hooked.ok());
  engine::ObjectRef o = hooked.mobs().spawn_child({0, -0.49, 0}, "test_game:calf");
  // Starts at the limit, so the next pass within 20 steps makes the creature grow up.
  hooked.mob(o).hornytimer = 240;
  hooked.step(20);
  EXPECT_EQ(grown, 1);
  EXPECT_FALSE(hooked.mob(o).child());
  EXPECT_EQ(o->get_velocity().y, 0);
  // An unknown kind gives an empty reference instead of a child.
  EXPECT_FALSE(hooked.mobs().spawn_child({0, -0.49, 0}, "test_game:nothing"));
}

TEST_F(Farm, GrazingNeedsStillFeetGriefingAnAdultAndTheKindsConsent) {
  struct Case {
    const char* what;
    const char* kind;
    bool griefing;
    bool child;
    bool eats;
  };
  const Case cases[] = {
      {"a sheep on the ground", kSheep, true, false, true},
      {"griefing off", kSheep, false, false, false},
      {"a lamb", kSheep, true, true, false},
      {"on_replace says no", kFussy, true, false, false},
  };
  for (const Case& c : cases) {
    // Must come before SetUp, which builds the world from these settings.
    settings = {{"mobs_griefing", c.griefing ? "true" : "false"}};
    SetUp();
    w->set({0, 0, 0}, kTallGrass);
    Mob& sheep = add(c.kind);
    sheep.gotten = true;
    // Puts on the shorn look by hand, so that getting the normal textures back can be seen.
    sheep.object->properties().textures = {"sheep_shorn.png"};
    if (c.child) sheep.child_own = true;
    w->step(20);
    EXPECT_EQ(w->s().map().get_block({0, 0, 0}).name, c.eats ? "air" : kTallGrass) << c.what;
    EXPECT_EQ(sheep.gotten, !c.eats) << c.what;
    // Grazing gives a shorn creature its own looks back.
    if (c.eats) {
      EXPECT_EQ(sheep.object->get_properties().textures, sheep.textures) << c.what;
    }
  }
}

// Grass fills each cell of the fall, so wherever a check finds the sheep there is something to
// eat, and only its vertical speed holds it back.
TEST_F(Farm, AFallingSheepNeverGrazes) {
  for (int y = 1; y <= 30; ++y) w->set({0, y, 0}, kTallGrass);
  add(kSheep, {0, 30.51, 0});
  w->step(20);
  int grass = 0;
  for (int y = 1; y <= 30; ++y) grass += w->s().map().get_block({0, y, 0}).name == kTallGrass;
  EXPECT_EQ(grass, 30);
}

TEST_F(Farm, TheListFormEatsAtItsOffset) {
  // The digger's feet are at -0.49, and the offset of -1 gives -1.49, which lies in cell y -1.
  w->set({0, -1, 0}, "vkr_core:dirt_with_grass");
  add(kDigger);
  w->step(20);
  EXPECT_EQ(w->s().map().get_block({0, -1, 0}).name, "vkr_core:dirt");
}

}  // namespace
}  // namespace survival
