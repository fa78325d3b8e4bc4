/*
 * Checks what registration makes of a creature definition, and the counting of creatures near a
 * point. The registration tests hand a callback to a test world, which registers a changed copy of
 * the walker definition while the world starts; the result is then read back from the stored
 * definition, the entity kind or the start error. The last two tests use the default world and its
 * ready-made creatures. A world that did not start has nothing to look at, so ok() is asserted
 * before creatures are used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

// The walker starts with health bounds of 5 and 10, and damage is set to 2, so the expected
// numbers are these times the difficulty, with health held at 1 or more and damage at 0 or more.
TEST(CreatureDefinition, DifficultyScalesHealthBoundsAndDamageUnrounded) {
  struct Case {
    const char* difficulty;
    double hp_min, hp_max, damage;
  };
  // At 1.5 the values become 7.5, 15 and 3 without rounding. A setting that is no number leaves
  // them as they were, as a difficulty of 1 would.
  const Case cases[] = {
      {"1.5", 7.5, 15, 3},
      {"0", 1, 1, 0},
      {"-2", 1, 1, 0},
      {"not a number", 5, 10, 2},
  };
  for (const Case& c : cases) {
    MobWorld w({{"mob_difficulty", c.difficulty}}, [](Mobs& m) {
      MobDef d = walker_def();
      d.damage = 2;
      m.register_mob("test_game:fighter", d);
    });
    ASSERT_TRUE(w.ok());
    auto def = w.mobs().definition("test_game:fighter");
    ASSERT_TRUE(def);
    EXPECT_DOUBLE_EQ(def->hp_min, c.hp_min) << c.difficulty;
    EXPECT_DOUBLE_EQ(def->hp_max, c.hp_max) << c.difficulty;
    EXPECT_DOUBLE_EQ(def->damage, c.damage) << c.difficulty;
    // The kind's maximum health has to follow the scaled upper bound, not the one written in the
    // definition.
    EXPECT_DOUBLE_EQ(
        w.s().entities().entity_kind("test_game:fighter")->initial_properties.max_health, c.hp_max);
  }
}

TEST(CreatureDefinition, DerivedAndExplicitValues) {
  MobWorld w({}, [](Mobs& m) {
    MobDef d = walker_def();
    d.rotate = 180;
    d.dogshoot_count_max = 8;
    // The zeros are set on purpose: an explicit 0 has to survive registration and not be taken for
    // an absent value.
    d.fall_damage = 0;
    d.floats = 0;
    d.jump_height = 0;
    d.walk_chance = 0;
    d.hp_min = 20;
    d.hp_max = 20;
    // Keys the framework does not read change nothing (the kind stays physical).
    d.extra = engine::Value::table();
    d.extra.set("jump_chance", 80);
    d.extra.set("physical", false);
    m.register_mob("test_game:plain", d);
  });
  ASSERT_TRUE(w.ok());
  auto def = w.mobs().definition("test_game:plain");
  EXPECT_DOUBLE_EQ(def->rotate, std::numbers::pi);
  // No second maximum was given, so it takes the 8 of dogshoot_count_max.
  EXPECT_DOUBLE_EQ(*def->dogshoot_count2_max, 8);
  EXPECT_EQ(def->fall_damage, 0);
  EXPECT_EQ(def->floats, 0);
  EXPECT_EQ(def->jump_height, 0);
  EXPECT_EQ(def->walk_chance, 0);
  // Absent selection box: the collision box.
  const engine::EntityKind* kind = w.s().entities().entity_kind("test_game:plain");
  EXPECT_EQ(kind->initial_properties.selection(), def->collisionbox);
  EXPECT_TRUE(kind->initial_properties.physical);
  EXPECT_TRUE(vkr_mobs::kIsMob.get(kind->custom));
  EXPECT_EQ(vkr_mobs::kType.get(kind->custom), "animal");
  EXPECT_TRUE(w.mobs().spawning_mobs.at("test_game:plain"));
  // hp_min = hp_max = 20: always 20.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.mob(w.spawn("test_game:plain", {0, 0.5, 0})).health, 20);
}

TEST(CreatureDefinition, MissingTexturesOrDropChanceStopTheStart) {
  struct Case {
    const char* what;
    std::function<void(MobDef&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"no textures", [](MobDef& d) { d.textures.clear(); },
       "test_game:broken: the definition has no textures"},
      {"drop without chance",
       [](MobDef& d) {
         // The chance is left unset, which is what registration refuses; the name is there to show
         // up in the message.
         MobDrop drop;
         drop.name = "vkr_core:dirt";
         d.drops = {drop};
       },
       "test_game:broken: the drop vkr_core:dirt has no chance"},
  };
  for (const Case& c : cases) {
    // The refusal thrown inside this callback does not reach the test: the world reports it
    // through ok() and keeps the text in start_error().
    MobWorld w({}, [&c](Mobs& m) {
      MobDef d = walker_def();
      c.change(d);
      m.register_mob("test_game:broken", d);
    });
    EXPECT_FALSE(w.ok()) << c.what;
    // Only a part of the message is compared, so text around it may change.
    EXPECT_NE(w.s().start_error().find(c.message), std::string::npos) << w.s().start_error();
  }
}

TEST(CreatureDefinition, HealthIsDrawnBetweenTheBounds) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  std::set<double> seen;
  // Whole numbers from 5 to 10 make six possible values. If they are equally likely, 60 draws miss
  // one of them about once in ten thousand runs.
  for (int i = 0; i < 60; ++i) {
    const double hp = w.mob(w.spawn(kWalker, {0, 0.5, 0})).health;
    EXPECT_GE(hp, 5);
    EXPECT_LE(hp, 10);
    EXPECT_EQ(hp, std::floor(hp));
    seen.insert(hp);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(CreatureDefinition, CountMobsCountsTheKindAndAllCreatures) {
  MobWorld w;
  ASSERT_TRUE(w.ok());
  w.spawn(kWalker, {0, 0.5, 0});
  w.spawn(kWalker, {2, 0.5, 0});
  w.spawn(kMonster, {4, 0.5, 0});
  // A dropped item is an entity too but no creature, so it must raise neither count.
  w.s().entities().spawn_item({1, 0.5, 1}, engine::ItemStack("vkr_core:dirt"));
  EXPECT_EQ(w.mobs().count_mobs({0, 0.5, 0}, kWalker), (std::pair<int, int>{2, 3}));
  EXPECT_EQ(w.mobs().count_mobs({0, 0.5, 0}, kMonster), (std::pair<int, int>{1, 3}));
}

}  // namespace
}  // namespace survival
