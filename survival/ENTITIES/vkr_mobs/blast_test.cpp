#include <gtest/gtest.h>

#include <functional>

#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

TEST(CreatureBlastHandler, TheDefaultPunchesTheCreatureByItselfAndKeepsIt) {
  MobWorld w({}, [](Mobs& m) {
    MobDef d = walker_def();
    d.hp_min = d.hp_max = 20;
    d.armor = 50;
    m.register_mob("test_game:sturdy", d);
    // A kind with its own handler: it goes and leaves a stick, unhurt.
    d.on_blast = [](Mob& mob, double) {
      mob.object->remove();
      return BlastResult{
          .removed = true, .no_damage = true, .drops = {engine::ItemStack("vkr_core:stick")}};
    };
    m.register_mob("test_game:brittle", d);
  });
  ASSERT_TRUE(w.ok());
  Mob& m = w.mob(w.spawn("test_game:sturdy", {0, -0.49, 0}));
  const BlastResult r = w.mobs().on_blast(m, 6);
  EXPECT_FALSE(r.removed);
  EXPECT_TRUE(r.no_damage);
  EXPECT_TRUE(r.drops.empty());
  EXPECT_EQ(m.health, 17);  // 6 × armor 50 %
  EXPECT_TRUE(m.object->is_valid());
  // No direction: the knock-back only lifts it.
  EXPECT_EQ(m.object->get_velocity().x, 0);
  EXPECT_EQ(m.object->get_velocity().z, 0);

  Mob& b = w.mob(w.spawn("test_game:brittle", {3, -0.49, 0}));
  const BlastResult own = w.mobs().on_blast(b, 6);
  EXPECT_TRUE(own.removed);
  ASSERT_EQ(own.drops.size(), 1u);
  EXPECT_EQ(own.drops[0].get_name(), "vkr_core:stick");
}

// Blasts punch a creature with itself as the puncher: that is no attacker to answer, also
// for a tamed creature, whose owner is not the (empty) name of such a puncher.
TEST(CreatureBlastHandler, ATamedFighterCaughtInABlastDoesNotTurnOnItself) {
  struct Case {
    const char* what;
    std::function<void(Mobs&, Mob&)> blast;
  };
  const Case cases[] = {
      {"blast push", [](Mobs& mobs, Mob& m) { mobs.entity_physics(m.object->get_pos(), 1); }},
      {"default blast handler", [](Mobs& mobs, Mob& m) { mobs.on_blast(m, 8); }},
  };
  for (const Case& c : cases) {
    MobWorld w({}, [](Mobs& m) {
      MobDef d = monster_def();
      d.walk_chance = 0;
      d.jump = false;
      d.attack_type = "dogfight";
      d.damage = 2;
      d.hp_min = d.hp_max = 40;
      m.register_mob("test_game:hound", d);
    });
    ASSERT_TRUE(w.ok());
    Mob& m = w.mob(w.spawn("test_game:hound", {0, -0.49, 0}));
    m.owner_own = "ana";
    c.blast(w.mobs(), m);
    const double hurt = m.health;
    EXPECT_LT(hurt, 40) << c.what;
    EXPECT_NE(m.attack.lock().get(), m.object) << c.what;
    w.step(80);
    ASSERT_TRUE(m.valid()) << c.what;
    EXPECT_EQ(m.health, hurt) << c.what << ": it never punches itself";
    EXPECT_NE(m.state, "attack") << c.what;
  }
}

}  // namespace
}  // namespace survival
