/*
 * Runs creatures in small test worlds and checks their activation, step timing, saved data and
 * name tags. A MobWorld takes optional settings and a callback that registers extra kinds; a test
 * spawns one of them, sets the Mob's fields directly, steps the world and reads the fields back.
 * Several tests use standing_in as a witness, because activation blanks it and the environment
 * check fills it. The expected timer values rest on a step of 0.05 seconds. Saving is checked by
 * passing the text from saved_data to a new spawn, and once by restarting the world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/table_text.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

// ---- Activation and looks.

TEST(CreatureLifecycle, ActivationDrawsLooksHealthAndStandsWithItsAnimation) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  engine::ObjectRef o = w.spawn(kWalker, {0, -0.49, 0});
  Mob& m = w.mob(o);
  EXPECT_EQ(m.state, "stand");
  ASSERT_TRUE(m.base_texture);
  // The texture is a random draw between the kind's two sets, so either one is right.
  EXPECT_TRUE(*m.base_texture == std::vector<std::string>{"walker_a.png"} ||
              *m.base_texture == std::vector<std::string>{"walker_b.png"});
  EXPECT_EQ(o->get_properties().textures, *m.base_texture);
  EXPECT_TRUE(o->get_properties().physical);
  EXPECT_DOUBLE_EQ(o->get_properties().step_height, 1.1);
  EXPECT_EQ(o->armor_group("immortal"), 1);
  EXPECT_EQ(o->armor_group("fleshy"), 100);
  EXPECT_EQ(o->health(), 10);  // the object's own health stays at its maximum
  EXPECT_EQ(m.animation_current, "stand");
  EXPECT_EQ(m.delay, 6);  // a smooth turn to a random heading
  EXPECT_EQ(m.old_health, m.health);
}

// The counter makes on_spawn fail for the first creature and succeed for the second. The flag
// travels in the saved data, so the third creature does not call it and the count stays at 2.
TEST(CreatureLifecycle, OnSpawnRunsUntilItSucceedsOnce) {
  int calls = 0;
  MobWorld w({}, [&calls](Mobs& mobs) {
    MobDef d = walker_def();
    d.on_spawn = [&calls](Mob&) { return ++calls >= 2; };
    mobs.register_mob("test_game:spawner", d);
  });
  ASSERT_TRUE(w.ok());
  engine::ObjectRef o = w.spawn("test_game:spawner", {0, -0.49, 0});
  EXPECT_FALSE(w.mob(o).on_spawn_run);
  const std::string data = w.mobs().saved_data(w.mob(o));
  engine::ObjectRef again = w.spawn("test_game:spawner", {0, -0.49, 0}, data);
  EXPECT_TRUE(w.mob(again).on_spawn_run);
  w.spawn("test_game:spawner", {0, -0.49, 0}, w.mobs().saved_data(w.mob(again)));
  EXPECT_EQ(calls, 2);
}

// ---- The step loop.

class CreatureSteps : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a world that did not start.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  // Activation begins a smooth turn to a random heading; clearing delay ends it so that it cannot
  // disturb the test.
  Mob& still() {
    Mob& m = w.mob(w.spawn("test_game:still", {0, -0.49, 0}));
    m.delay = 0;
    return m;
  }
  // An attack lasts while its target lives within view range: a player 5 blocks away.
  void attacking(Mob& m) {
    // The state is set directly, without going through do_attack. m.attack does not keep the
    // player alive, so the target has to stay joined.
    m.state = "attack";
    m.attack = w.w->join("target", {5, -0.49, 0}).shared_from_this();
  }
  MobWorld w{{}, [](Mobs& mobs) {
               // Never wanders, so its state stays as a test sets it.
               MobDef d = walker_def();
               // With a chance of 0 the standing state never turns into walking.
               d.walk_chance = 0;
               d.jump = false;
               mobs.register_mob("test_game:still", d);
             }};
};

TEST_F(CreatureSteps, OutsideAttackItActsOncePerSecond) {
  Mob& m = still();
  // The environment check (the first pass) sets standing_in; until a second has gathered
  // nothing runs.
  for (int i = 0; i < 19; ++i) w.step();
  EXPECT_EQ(m.standing_in, "");
  // 19 steps of 0.05 make 0.95, just short of the second that is needed.
  EXPECT_NEAR(m.timer, 0.95, 1e-9);
  w.step();
  EXPECT_EQ(m.standing_in, "air");
  EXPECT_EQ(m.timer, 0);
}

// 100.02 plus one step is 100.07, above the limit. The creature has to be attacking, since
// otherwise the timer would be set to 0 before the limit is looked at.
TEST_F(CreatureSteps, TimerAbove100BecomesOne) {
  Mob& m = still();
  attacking(m);
  m.timer = 100.02;
  w.step();
  EXPECT_EQ(m.timer, 1);
}

// Four steps use 0.2 of the 0.25 second pause, so the creature is still paused at the first
// checks. The turn is spread over the same four steps and is complete by then.
TEST_F(CreatureSteps, KnockBackPauseRunsOnlyFallingAndTurning) {
  Mob& m = still();
  m.pause_timer = 0.25;
  m.object->set_yaw(0);
  w.mobs().set_yaw(m, 1.0, 4);
  m.object->set_pos({0, 3, 0});  // falls during the pause
  for (int i = 0; i < 4; ++i) w.step();
  EXPECT_EQ(m.timer, 0);                   // the timer did not advance
  EXPECT_DOUBLE_EQ(m.object->yaw(), 1.0);  // but it turned
  EXPECT_LT(m.object->get_pos().y, 3);     // and fell
  EXPECT_EQ(m.object->get_acceleration().y, -10);
  EXPECT_GT(m.pause_timer, 0);
  // Uses up the rest of the pause; after that the timer starts to count.
  w.step(3);
  EXPECT_LE(m.pause_timer, 0);
  EXPECT_GT(m.timer, 0);
}

// The hook is called on every step, before the timer is advanced: 60 steps of 0.05 hand it 3
// seconds in all while the timer stays at 0.
TEST_F(CreatureSteps, DoCustomReturningFalseStopsTheTimers) {
  double seen = 0;
  MobWorld cw({}, [&seen](Mobs& mobs) {
    MobDef d = walker_def();
    d.do_custom = [&seen](Mob&, double dtime) {
      seen += dtime;
      return false;
    };
    mobs.register_mob("test_game:custom", d);
  });
  ASSERT_TRUE(cw.ok());
  Mob& m = cw.mob(cw.spawn("test_game:custom", {0, -0.49, 0}));
  for (int i = 0; i < 60; ++i) cw.step();
  EXPECT_NEAR(seen, 3, 1e-9);
  EXPECT_EQ(m.timer, 0);
  EXPECT_EQ(m.state, "stand");
  EXPECT_EQ(m.standing_in, "");  // never acted
}

TEST_F(CreatureSteps, AttackingActsEveryStepWithTheEnvironmentCheckOncePerSecond) {
  Mob& m = still();
  attacking(m);
  for (int i = 0; i < 5; ++i) w.step();
  // Five steps of 0.05; outside an attack the timer would be back at 0 after each second.
  EXPECT_NEAR(m.timer, 0.25, 1e-9);  // counts every step, never reset below 100
  EXPECT_NEAR(m.env_damage_timer, 0.25, 1e-9);
  EXPECT_EQ(m.standing_in, "");
  // Moves the timer close to the limit so that three steps show on which side of 1 the check
  // starts.
  m.env_damage_timer = 0.9;
  w.step();  // 0.95: not yet
  EXPECT_EQ(m.standing_in, "");
  w.step();  // 1.0: not above 1
  EXPECT_EQ(m.standing_in, "");
  w.step();  // 1.05: the check runs
  EXPECT_EQ(m.env_damage_timer, 0);
  EXPECT_EQ(m.standing_in, "air");
}

TEST_F(CreatureSteps, WanderingWalkerWalksAndStands) {
  engine::ObjectRef o = w.spawn(kWalker, {0, -0.49, 0});
  Mob& m = w.mob(o);
  bool walked = false, stood_again = false;
  // 400 steps are 20 seconds, or about 20 chances to start or stop walking; the loop ends early
  // once both were seen.
  for (int i = 0; i < 400 && !(walked && stood_again); ++i) {
    w.step();
    if (m.state == "walk") {
      walked = true;
      EXPECT_EQ(m.animation_current, "walk");
      EXPECT_NEAR(Mobs::get_velocity(m), 1, 1e-9);
    } else if (walked && m.state == "stand") {
      stood_again = true;
      EXPECT_EQ(m.animation_current, "stand");
    }
  }
  EXPECT_TRUE(walked);
  EXPECT_TRUE(stood_again);
}

// ---- Saving and loading.

TEST(CreatureSaving, SavedStandingWithoutTargetHoldingOnlyItsOwnValues) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  engine::ObjectRef o = w.spawn(kWalker, {0, -0.49, 0});
  engine::ObjectRef target = w.spawn(kMonster, {3, -0.49, 0});
  Mob& m = w.mob(o);
  // Gives the creature a real target first, so that the expired pointers below show that saving
  // cleared them.
  w.mobs().do_attack(m, target);
  m.following = target;
  m.owner_own = "ana";
  m.tamed = true;
  m.health = 7;
  const std::string data = w.mobs().saved_data(m);
  // These look at the live creature, which saved_data changes as well as writing the text.
  EXPECT_EQ(m.state, "stand");
  EXPECT_TRUE(m.attack.expired());
  EXPECT_TRUE(m.following.expired());
  std::optional<engine::Value> t = engine::deserialize(data);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get("state").as_string(), "stand");
  EXPECT_EQ(t->get("owner").as_string(), "ana");
  EXPECT_EQ(t->get("health").as_number(), 7);
  // Shared values stay with the kind.
  for (const char* shared : {"hp_max", "hp_min", "damage", "walk_velocity", "sounds", "animation",
                             "attack", "following", "drops", "type"})
    EXPECT_TRUE(t->get(shared).is_nil()) << shared;
}

// Health belongs to the creature and is saved, while the bounds are read from the kind. At
// difficulty 3 the kind's maximum of 10 becomes 30, and the loaded health stays 7 although it is
// below the new minimum of 15.
TEST(CreatureSaving, ALoadedCreatureKeepsItsHealthWhileTheKindsBoundsFollowTheDifficulty) {
  std::string data;
  {
    // The first world ends with this block, so only the text reaches the second one.
    MobWorld w;
    ASSERT_TRUE(w.ok());
    Mob& m = w.mob(w.spawn(kWalker, {0, -0.49, 0}));
    m.health = 7;
    m.nametag = "Bess";
    data = w.mobs().saved_data(m);
  }
  MobWorld hard(Settings{{"mob_difficulty", "3"}});
  ASSERT_TRUE(hard.ok());
  Mob& m = hard.mob(hard.spawn(kWalker, {0, -0.49, 0}, data));
  EXPECT_EQ(m.health, 7);
  EXPECT_EQ(m.nametag, "Bess");
  EXPECT_EQ(m.object->get_properties().nametag, "Bess");
  EXPECT_EQ(m.def->hp_max, 30);
  EXPECT_EQ(m.def->hp_min, 15);
}

TEST(CreatureSaving, AChildLoadsAtHalfSizeWithTheChildTextures) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  // The record holds nothing but the child flag, so the base looks are drawn as for a new creature
  // and then halved.
  Mob& m = w.mob(w.spawn(kWalker, {0, -0.49, 0}, "return {child = true}"));
  EXPECT_TRUE(m.child());
  EXPECT_EQ(m.textures, (std::vector<std::string>{"walker_child.png"}));
  EXPECT_EQ(m.object->get_properties().visual_size, (engine::v3f{0.5, 0.5, 1}));
  // Half of the walker's box from {-0.4, -0.01, -0.4} to {0.4, 1, 0.4}.
  EXPECT_EQ(m.object->get_properties().collision_box,
            (engine::Box{{-0.2, -0.005, -0.2}, {0.2, 0.5, 0.2}}));
  // Its base looks stay full size, so it grows back to them.
  EXPECT_EQ(m.base_size, (engine::v3f{1, 1, 1}));
  EXPECT_EQ(m.base_colbox, w.mobs().definition(kWalker)->collisionbox);
}

TEST(CreatureSaving, UnreadableSavedDataIsLoggedAndTheCreatureStartsFresh) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  // The text breaks off in the middle of the table, so nothing is read from it and the health is
  // drawn anew, at least 5.
  engine::ObjectRef o = w.spawn(kWalker, {0, -0.49, 0}, "return {health = ");
  Mob& m = w.mob(o);
  EXPECT_GE(m.health, 5);
  EXPECT_TRUE(w.w->world().logged("[mobs] unreadable saved data of test_game:walker"));
  // Entries of the wrong form are skipped, the rest is read.
  Mob& odd = w.mob(
      w.spawn(kWalker, {0, -0.49, 0}, "return {health = \"lots\", nametag = 5, owner = \"ana\"}"));
  // The health given as text is skipped and stays 0, which makes activation draw one.
  EXPECT_GE(odd.health, 5);
  EXPECT_EQ(odd.nametag, "");
  EXPECT_EQ(odd.owner(), "ana");
}

TEST(CreatureSaving, ACreatureSurvivesARestart) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  Mob& m = w.mob(w.spawn(kWalker, {4, -0.49, 4}));
  m.health = 6;
  m.nametag = "Rex";
  // Saved in the middle of an attack, it has to come back standing.
  m.state = "attack";
  // m belongs to the world before the restart and must not be used after this line; the creature
  // is looked up again below.
  ASSERT_TRUE(w.w->restart());
  // The area around the creature is made active so that it is loaded from its saved data.
  w.w->world().activate_area({-32, -16, -32}, {31, 31, 31});
  w.step();
  Mob* back = nullptr;
  for (const engine::ObjectRef& o : w.s().entities().all_objects())
    if (Mob* c = w.mobs().creature(*o)) back = c;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->health, 6);
  EXPECT_EQ(back->nametag, "Rex");
  EXPECT_EQ(back->state, "stand");
}

TEST(CreatureSaving, PeacefulModeRemovesMonstersAndTellsEveryJoiningPlayer) {
  MobWorld w(Settings{{"only_peaceful_mobs", "true"}});
  ASSERT_TRUE(w.ok());
  engine::ObjectRef monster = w.spawn(kMonster, {0, -0.49, 0}, "return {health = 3}");
  // Spawning may give no object or one that was removed at once; both mean that the monster is
  // gone.
  EXPECT_TRUE(!monster || !monster->is_valid());
  engine::ObjectRef animal = w.spawn(kWalker, {0, -0.49, 0});
  EXPECT_TRUE(animal && animal->is_valid());
  w.w->join("ana");
  w.w->join("bob");
  for (const char* name : {"ana", "bob"}) {
    const auto chat = engine::testing::chat_of(w.s(), name);
    EXPECT_EQ(std::count(chat.begin(), chat.end(), "Peaceful mode active! No monsters will spawn."),
              1)
        << name;
  }
  // The counterpart: without the setting nobody gets the message.
  MobWorld normal;
  normal.w->join("ana");
  for (const std::string& line : engine::testing::chat_of(normal.s(), "ana"))
    EXPECT_NE(line, "Peaceful mode active! No monsters will spawn.");
}

// ---- Name tags.

class NameTag : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    player = &w.w->join("ana", {5, -0.49, 5});
  }
  // Replaces the whole held stack, so each call starts again with a full count.
  void wield_tag(const std::string& name, int count = 3) {
    engine::ItemStack tag("vkr_mobs:nametag", count);
    tag.meta().set_string("name", name);
    player->set_wielded(tag);
  }
  // Both kinds share the handler that counts clicks; the second differs only in ignoring name
  // tags. w is built before player and fed, so this callback may keep the this pointer but not use
  // those two fields yet.
  MobWorld w{{}, [this](Mobs& mobs) {
               MobDef d = walker_def();
               d.on_rightclick = [this](Mob&, engine::Player&) { ++fed; };
               mobs.register_mob("test_game:pet", d);
               d.ignores_nametag = true;
               mobs.register_mob("test_game:proud", d);
             }};
  engine::Player* player = nullptr;
  int fed = 0;
};

TEST_F(NameTag, ANamedTagNamesTheCreatureAndIsUsedUp) {
  engine::ObjectRef o = w.spawn("test_game:pet", {0, -0.49, 0});
  wield_tag("Daisy");
  o->right_click(player->shared_from_this());
  EXPECT_EQ(w.mob(o).nametag, "Daisy");
  EXPECT_EQ(o->get_properties().nametag, "Daisy");
  EXPECT_EQ(o->entity()->field("nametag").as_string(), "Daisy");
  // One of the three tags is used, and the click does not reach the kind's handler.
  EXPECT_EQ(player->wielded().get_count(), 2);
  EXPECT_EQ(fed, 0);
}

TEST_F(NameTag, AnEmptyNameOrAnIgnoringKindPassesTheClickOn) {
  engine::ObjectRef pet = w.spawn("test_game:pet", {0, -0.49, 0});
  wield_tag("");
  pet->right_click(player->shared_from_this());
  EXPECT_EQ(fed, 1);
  EXPECT_EQ(w.mob(pet).nametag, "");
  engine::ObjectRef proud = w.spawn("test_game:proud", {0, -0.49, 0});
  wield_tag("Daisy");
  proud->right_click(player->shared_from_this());
  EXPECT_EQ(fed, 2);
  EXPECT_EQ(w.mob(proud).nametag, "");
  // The kind ignores name tags, so the stack of three stays whole.
  EXPECT_EQ(player->wielded().get_count(), 3);
}

TEST_F(NameTag, CreativePlayersKeepTheTag) {
  engine::ObjectRef o = w.spawn("test_game:pet", {0, -0.49, 0});
  // The privilege makes one player creative; the setting further down does so for everyone.
  engine::testing::grant(w.s(), "ana", {"creative"});
  wield_tag("Daisy");
  o->right_click(player->shared_from_this());
  EXPECT_EQ(w.mob(o).nametag, "Daisy");
  EXPECT_EQ(player->wielded().get_count(), 3);
  MobWorld creative(Settings{{"creative_mode", "true"}});
  EXPECT_TRUE(creative.mobs().is_creative("anyone"));
  EXPECT_FALSE(w.mobs().is_creative("bob"));
}

TEST_F(NameTag, ALongNameIsCutAtACharacterBoundary) {
  struct Case {
    std::string name, tag;
  };
  // One character of two bytes in UTF-8, placed so that the limit of 30 bytes falls inside it or
  // right after it.
  const std::string ae = "\xc3\xa4";
  // 29 letters and the character make 31 bytes, so the whole character is dropped and 29 remain;
  // 28 letters and the character make exactly 30 and both are kept.
  const Case cases[] = {
      {std::string(36, 'x'), std::string(30, 'x')},
      {std::string(29, 'x') + ae + "yy", std::string(29, 'x')},
      {std::string(28, 'x') + ae + "yy", std::string(28, 'x') + ae},
  };
  for (const Case& c : cases) {
    engine::ObjectRef o = w.spawn("test_game:pet", {0, -0.49, 0});
    wield_tag(c.name);
    o->right_click(player->shared_from_this());
    EXPECT_EQ(w.mob(o).nametag, c.tag);
  }
}

TEST_F(NameTag, TheNameTagItemAndItsOldName) {
  const engine::ItemDef* def = w.s().registry().item("vkr_mobs:nametag");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->description, "Name Tag");
  EXPECT_EQ(def->stack_max, 64);
  EXPECT_EQ(def->group("tool"), 1);
  EXPECT_EQ(w.s().registry().resolve_alias("mobs:nametag"), "vkr_mobs:nametag");
}

}  // namespace
}  // namespace survival
