/*
 * Exercises how a creature loses health and dies: by punches, falls, light and lava, and through
 * direct calls to the environment and death checks. The fixture builds a small world whose
 * creature kinds come from damage_kinds, and open() swaps in a fresh one, so a test can run each
 * table row from a clean start. A scene is then set up by spawning a creature, sometimes writing
 * its health directly, and either stepping the world or calling the check under test. Results are
 * read from the creature while it exists, and otherwise from what it leaves in the world: item
 * objects and the sound and spawner logs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/light.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kRaw = "test_game:raw_meat";
constexpr const char* kCooked = "test_game:cooked_meat";
constexpr const char* kTool = "test_game:club";

engine::ToolProfile profile(double full, double fleshy, std::optional<double> knockback = {}) {
  engine::ToolProfile p;
  // The full punch time decides how strong a punch is: the tests expect damage to scale with
  // elapsed time over this value.
  p.full_punch_time = full;
  p.damage["fleshy"] = static_cast<int>(fleshy);
  if (knockback) p.damage["knockback"] = static_cast<int>(*knockback);
  return p;
}

// Kinds and items of the damage scenes: a dropping animal, an armored one, the meat and its
// cooking recipe, a club.
void damage_kinds(Mobs& mobs) {
  engine::Server& s = mobs.server();
  // Both meats must be registered along with the recipe below, because the lava test expects raw
  // drops to come out as their cooked form.
  for (const char* name : {kRaw, kCooked}) {
    engine::ItemDef item;
    item.name = name;
    s.registry().register_craft_item(item);
  }
  s.crafting().register_craft(engine::CraftRecipe::cooking(kCooked, kRaw));
  engine::ItemDef club;
  club.name = kTool;
  club.tool = engine::ToolProfile{};
  s.registry().register_tool(club);

  MobDef d = walker_def();
  d.hp_min = d.hp_max = 20;
  MobDrop meat;
  meat.name = kRaw;
  // A chance of 1 and equal bounds leave no randomness in the drop, so tests can expect exactly
  // one stack of 2.
  meat.chance = 1;
  meat.min = meat.max = 2;
  d.drops = {meat};
  // The two light damages add up to 2 per check in full daylight, and 30 from lava is more than
  // the 20 health, so a single lava check kills.
  d.light_damage = 1;
  d.sunlight_damage = 1;
  d.lava_damage = 30;
  d.sounds.death = "cow_death";
  d.sounds.damage = "cow_hurt";
  mobs.register_mob("test_game:cow", d);
  // The variants are copies of the finished cow, so a change to d has to come before this point to
  // reach all of them.
  MobDef armored = d;
  armored.armor = 50;
  mobs.register_mob("test_game:armored", armored);
  MobDef dying = d;
  // This dereferences animation, so walker_def() has to supply one. Only this variant gets a "die"
  // entry, which is what delays its removal.
  dying.animation->emplace("die", MobAnimation{.start = 0, .end = 30, .loop = false});
  mobs.register_mob("test_game:slow_dier", dying);
  MobDef monster = d;
  monster.type = "monster";
  mobs.register_mob("test_game:zombie", monster);
}

class CreatureDamage : public ::testing::Test {
 protected:
  // Replacing the world invalidates every creature, player and object reference taken from the
  // previous one, so tests fetch them again after each call.
  void open(Settings settings = {}) {
    w = std::make_unique<MobWorld>(std::move(settings), damage_kinds);
    ASSERT_TRUE(w->ok());
  }
  Mob& cow(engine::v3f at = {0, -0.49, 0}, const char* kind = "test_game:cow") {
    Mob& m = w->mob(w->spawn(kind, at));
    m.delay = 0;
    return m;
  }
  // Lists one entry per item object, not per item: two pieces of meat in one stack give a single
  // string ending in " 2".
  std::vector<std::string> dropped() {
    std::vector<std::string> out;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->entity() && o->kind_name() == "platform:item")
        out.push_back(o->entity()->field("itemstring").as_string());
    return out;
  }
  // Counts every matching event in the current world's log, which is how tests prove that a sound
  // was not repeated.
  size_t sounds_named(const std::string& name) {
    size_t n = 0;
    for (const engine::SoundEvent& e : w->s().screens().sound_log().items())
      if (e.spec.name == name) ++n;
    return n;
  }
  std::unique_ptr<MobWorld> w;
};

TEST_F(CreatureDamage, PunchDamageAndKnockBack) {
  struct Case {
    const char* what;
    const char* kind;
    engine::ToolProfile tool;
    double t;
    double health_lost;
    double knock;  // horizontal knock-back speed, 0 = none
  };
  const Case cases[] = {
      {"bare hand at full strength", "test_game:cow", profile(0.25, 1), 0.25, 1, 3.45},
      {"fleshy 4 after 0.3 of 0.625", "test_game:cow", profile(0.625, 4), 0.3, 1, 0},
      {"armor 50 halves before rounding", "test_game:armored", profile(1.0, 3), 1.0, 1, 1.2},
      {"below 1 does nothing", "test_game:cow", profile(1.0, 0.5 * 2), 0.5, 0, 0},
      {"knockback damage 5", "test_game:cow", profile(1.0, 2, 5), 1.0, 2, 5},
      {"within the punch time no knock-back", "test_game:cow", profile(1.0, 2), 0.9, 1, 0},
  };
  for (const Case& c : cases) {
    open();
    Mob& m = cow({0, -0.49, 0}, c.kind);
    const double before = m.health;
    // The puncher is null, so only the tool, the time and the direction shape the result.
    m.object->punch(nullptr, c.t, c.tool, {1, 0, 0});
    EXPECT_DOUBLE_EQ(before - m.health, c.health_lost) << c.what;
    const engine::v3f v = m.object->get_velocity();
    EXPECT_NEAR(v.x, c.knock, 1e-9) << c.what;
    // Knock-back is expected only when the full punch time has passed: 0.9 of 1.0 still costs
    // health but leaves velocity and pause_timer at zero.
    if (c.knock > 0) {
      EXPECT_EQ(v.y, 2) << c.what;
      EXPECT_DOUBLE_EQ(m.pause_timer, 0.25) << c.what;
    } else {
      EXPECT_EQ(m.pause_timer, 0) << c.what;
    }
  }
}

// Wear depends on the punch time of the profile passed to punch(), not on the registered club. The
// first three rows equal 120 times that time, while 1.4 gives 167 and not 168, so the exact
// rounding matters.
TEST_F(CreatureDamage, PlayerPunchesWearTheToolAndExhaust) {
  struct Case {
    double full;
    int wear;
  };
  for (const Case& c : {Case{0.25, 30}, Case{0.625, 75}, Case{1.0, 120}, Case{1.4, 167}}) {
    open();
    engine::Player& p = w->w->join("ana", {3, -0.49, 0});
    p.set_wielded(engine::ItemStack(kTool));
    Mob& m = cow();
    // The level is read first because the test checks the increase of 100, not an absolute value.
    const double exhaustion = w->w->game().vkr_hunger->get_exhaustion(p);
    // The profile has zero fleshy damage and almost no time has passed, which shows that wear and
    // exhaustion do not depend on hurting the creature.
    m.object->punch(p.shared_from_this(), 0.01, profile(c.full, 0), {1, 0, 0});
    EXPECT_EQ(p.wielded().get_wear(), c.wear) << c.full;
    EXPECT_DOUBLE_EQ(w->w->game().vkr_hunger->get_exhaustion(p), exhaustion + 100);
  }
  // With the creative setting on, the same kind of punch must leave the tool unworn.
  open({{"creative_mode", "true"}});
  engine::Player& p = w->w->join("ana", {3, -0.49, 0});
  p.set_wielded(engine::ItemStack(kTool));
  cow().object->punch(p.shared_from_this(), 1, profile(1.4, 1), {1, 0, 0});
  EXPECT_EQ(p.wielded().get_wear(), 0);
}

TEST_F(CreatureDamage, APunchedCreatureFightsBack) {
  open();
  engine::Player& p = w->w->join("ana", {3, -0.49, 0});
  Mob& m = cow();
  m.object->punch(p.shared_from_this(), 1, profile(1, 1), {1, 0, 0});
  EXPECT_EQ(m.state, "attack");
  // The target is held weakly, so it is locked first and compared by object identity.
  EXPECT_EQ(m.attack.lock().get(), static_cast<engine::Object*>(&p));
  // Its owner's punches never start a fight.
  Mob& pet = cow();
  // The owner is matched by player name, so setting it to the puncher's name is enough to make
  // this a pet.
  pet.owner_own = "ana";
  pet.object->punch(p.shared_from_this(), 1, profile(1, 1), {1, 0, 0});
  EXPECT_NE(pet.state, "attack");
}

// Damage is the whole part of the height above 5: a drop of 8 costs 3, while 5.9 leaves 0.9 and
// costs nothing. Smoke does not follow that rounding, so it appears in both rows.
TEST_F(CreatureDamage, FallDamage) {
  struct Case {
    double height;
    double lost;
  };
  for (const Case& c : {Case{8, 3}, Case{5.9, 0}}) {
    open();
    w->s().clock().set_time_of_day(0);  // no light damage meanwhile
    Mob& m = cow({0, -0.49 + c.height, 0});
    // Taken before the first step, so only spawners added during the fall count.
    const size_t spawners = w->s().screens().spawner_log().size();
    for (int i = 0; i < 60; ++i) w->step();
    EXPECT_EQ(m.health, 20 - c.lost) << c.height;
    EXPECT_NEAR(m.object->get_pos().y, -0.49, 0.02);
    // The fall smoke shows whenever the drop is above 5.
    EXPECT_GT(w->s().screens().spawner_log().size(), spawners) << c.height;
  }
}

// Light and sunlight each take 1, bringing 20 down to 18. The check is called directly without
// stepping the world, so the creature stays in the air at full light and no fall damage mixes in.
TEST_F(CreatureDamage, LightCostsBothDamagesUnlessItRainsOnIt) {
  open();
  w->s().clock().set_time_of_day(0.5);
  Mob& m = cow({0, 3, 0});
  ASSERT_EQ(w->s().light().light_at({0, 3, 0}).value_or(0), 15);
  w->mobs().do_env_damage(m);
  EXPECT_EQ(m.health, 18);
  // The weather is a replaceable hook, so rain is simulated without any weather running.
  w->mobs().is_raining = [] { return true; };
  w->mobs().do_env_damage(m);
  EXPECT_EQ(m.health, 18);
}

TEST_F(CreatureDamage, DeathInLavaDropsCookedMeatOnce) {
  open();
  w->set({0, 0, 0}, "vkr_core:lava_source");
  Mob& m = cow({0, -0.49, 0});
  // The creature may be gone once this returns true, so the remaining checks look only at the
  // world.
  EXPECT_TRUE(w->mobs().do_env_damage(m));
  EXPECT_EQ(dropped(), (std::vector<std::string>{std::string(kCooked) + " 2"}));
  EXPECT_EQ(sounds_named("cow_death"), 1u);
}

// Being a child suppresses drops for the animal but not for the monster, and the setting
// suppresses them for an adult too.
TEST_F(CreatureDamage, WhoDropsWhat) {
  struct Case {
    const char* what;
    const char* kind;
    bool child;
    Settings settings;
    bool drops;
  };
  const Case cases[] = {
      {"adult", "test_game:cow", false, {}, true},
      {"child animal", "test_game:cow", true, {}, false},
      {"child monster", "test_game:zombie", true, {}, true},
      {"drops off", "test_game:cow", false, {{"mobs_drop_items", "false"}}, false},
  };
  for (const Case& c : cases) {
    open(c.settings);
    Mob& m = cow({0, -0.49, 0}, c.kind);
    m.child_own = c.child;
    // Health is written directly, so death is noticed only when the check below runs.
    m.health = 0;
    EXPECT_EQ(w->mobs().check_for_death(m, "hit"), std::optional<bool>(true)) << c.what;
    EXPECT_EQ(dropped().size(), c.drops ? 1u : 0u) << c.what;
    EXPECT_EQ(sounds_named("cow_death"), 1u) << c.what;  // the death sound plays anyway
  }
}

TEST_F(CreatureDamage, ADyingCreatureDiesOnceAndGoesAfterItsAnimation) {
  open();
  Mob& m = cow({0, -0.49, 0}, "test_game:slow_dier");
  // This reference keeps the object reachable after its removal, so its validity can still be
  // asked at the end, when m must no longer be used.
  engine::ObjectRef o = m.object->shared_from_this();
  m.health = 0;
  EXPECT_EQ(w->mobs().check_for_death(m, "hit"), std::optional<bool>(true));
  EXPECT_EQ(m.state, "die");
  EXPECT_TRUE(m.passive());
  // Later checks during the 2 s animation repeat nothing.
  w->mobs().do_env_damage(m);
  w->step(20);
  EXPECT_TRUE(o->is_valid());
  EXPECT_EQ(sounds_named("cow_death"), 1u);
  EXPECT_EQ(dropped().size(), 1u);
  // The first 20 fall inside the animation; these 25 more go past its end, and only then is the
  // object removed.
  w->step(25);
  EXPECT_FALSE(o->is_valid());
}

// The result has three forms: true for a death, false when health changed but the creature lives,
// and no value when nothing changed since the last check. Here 25 is cut to the maximum of 20
// without a hurt sound, the repeat finds no change, and the drop to 12 sounds once.
TEST_F(CreatureDamage, HealingIsClampedAtTheNextCheck) {
  open();
  Mob& m = cow();
  m.health = 25;
  EXPECT_EQ(w->mobs().check_for_death(m, ""), std::optional<bool>(false));
  EXPECT_EQ(m.health, 20);
  EXPECT_EQ(w->mobs().check_for_death(m, ""), std::nullopt);
  EXPECT_EQ(sounds_named("cow_hurt"), 0u);
  m.health = 12;
  w->mobs().check_for_death(m, "hit");
  EXPECT_EQ(sounds_named("cow_hurt"), 1u);
}

}  // namespace
}  // namespace survival
