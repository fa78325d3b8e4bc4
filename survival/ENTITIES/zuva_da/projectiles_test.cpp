/*
 * Launches the pack's fireballs and spawns the dragon's roar, then checks what they do to players,
 * creatures and blocks. Each test walks a table of cases and builds a new world for each one, so
 * no damage, block or sound carries over. Settings go in when the world is made, while block
 * protection is switched on afterwards by a check that answers true for every position. Explosions
 * are counted from the sound log, which shows a blast even where no block breaks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "survival/ENTITIES/zuva_da/zuva_da_testing.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;
using zuva_da_testing::PackWorld;

constexpr const char* kBlazeFireball = "zuva_da:blaze_fireball";
constexpr const char* kDragonFireball = "zuva_da:fireball2";
constexpr const char* kStone = "vkr_core:stone";

// Given to the one scene that measures a player's lost health.
const std::map<std::string, std::string> kDamage = {{"enable_damage", "true"}};

// The loud explosion sounds heard since the start.
int blasts_heard(engine::Server& s) {
  int n = 0;
  // Name, gain and distance must all match. The log is not emptied between shots, so two dragon
  // fireballs in one world count as 2.
  for (const engine::SoundEvent& e : s.screens().sound_log().items())
    if (e.spec.name == "tnt_explode" && e.spec.gain == 1.5 && e.distance == 128) ++n;
  return n;
}

TEST(CreatureProjectiles, AFireballPunchesWhatItHits) {
  struct Case {
    const char* fireball;
    double player_loss, creature_loss;
    int blasts;
  };
  const Case cases[] = {
      {kBlazeFireball, 5, 5, 0},
      {kDragonFireball, 6, 12, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fireball);
    PackWorld w(kDamage);
    ASSERT_TRUE(w.ok());
    engine::Player& ana = w.w->join("ana", {6, -0.49, 0});
    const double before = ana.health();
    // At 6 nodes a second, 40 steps of 0.05 s cover up to 12 nodes, enough to reach the player at
    // x 6.
    w.launch(c.fireball, {0, 0, 0}, {6, 0, 0});
    w.step(40);
    EXPECT_DOUBLE_EQ(before - ana.health(), c.player_loss);

    engine::ObjectRef llama = w.spawn("zuva_da:llama", {0, -0.49, 10});
    const double health = w.mob(llama).health;
    // Flies along z, away from the player. From z 4, 20 steps at speed 6 cover the 6 nodes to the
    // llama at z 10.
    w.launch(c.fireball, {0, 0, 4}, {0, 0, 6});
    w.step(20);
    EXPECT_DOUBLE_EQ(health - w.mob(llama).health, c.creature_loss);
    EXPECT_EQ(blasts_heard(w.s()), c.blasts);
    // A hit sets no fire.
    for (int z = -1; z <= 11; ++z) EXPECT_NE(w.at({0, 0, z}), "vkr_fire:fire");
  }
}

TEST(CreatureProjectiles, ABlazeFireballSetsFireInFrontOfTheBlockItStrikes) {
  struct Case {
    const char* before;  // the cell in front of the wall
    bool fire;
  };
  const Case cases[] = {
      {"air", true},
      {"vkr_flowers:tallgrass", true},
      {"vkr_core:water_source", false},
      {"vkr_torches:torch", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    PackWorld w;
    ASSERT_TRUE(w.ok());
    w.set({5, 1, 0}, kStone);
    w.set({4, 1, 0}, c.before);
    w.launch(kBlazeFireball, {0, 1, 0}, {12, 0, 0});
    w.step(20);
    EXPECT_TRUE(w.all_of(kBlazeFireball).empty());
    // Fire replaces air and grass; water and a torch must stay as they were.
    EXPECT_EQ(w.at({4, 1, 0}), c.fire ? "vkr_fire:fire" : c.before);
    EXPECT_EQ(w.at({5, 1, 0}), kStone);
  }
}

TEST(CreatureProjectiles, ADragonFireballBlowsUpBlocksOnlyWhereCreaturesMayGrief) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> settings;
    bool protect;
    bool breaks;
  };
  const Case cases[] = {
      {"unprotected", {}, false, true},
      {"protected", {}, true, false},
      {"griefing off", {{"mobs_griefing", "false"}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackWorld w(c.settings);
    ASSERT_TRUE(w.ok());
    if (c.protect)
      w.s().interact().set_protection_check([](v3i, const std::string&) { return true; });
    // A column three blocks high, shot at its middle block, so that a blast has neighbours to
    // break as well.
    for (int y = 1; y <= 3; ++y) w.set({5, y, 0}, kStone);
    w.launch(kDragonFireball, {0, 2, 0}, {6, 0, 0});
    w.step(40);
    EXPECT_TRUE(w.all_of(kDragonFireball).empty());
    // The blast is heard in every case, including those where the blocks are spared.
    EXPECT_EQ(blasts_heard(w.s()), 1);
    int left = 0;
    // Each comparison adds 0 or 1, so one missing block already counts as broken.
    for (int y = 1; y <= 3; ++y) left += w.at({5, y, 0}) == kStone;
    EXPECT_EQ(left < 3, c.breaks);
  }
}

TEST(CreatureProjectiles, TheDragonsRoarEatsItsCellHurtsWhatItTouchesAndFadesAfterEightSeconds) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> settings;
    bool protect;
    bool eats, hurts, stays;
  };
  const Case cases[] = {
      {"griefing", {}, false, true, true, true},
      {"griefing off", {{"mobs_griefing", "false"}}, false, false, true, true},
      {"protected", {}, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackWorld w(c.settings);
    ASSERT_TRUE(w.ok());
    int64_t now = 1000;
    // The clock reads `now` by reference, so the jump of 9 below passes the roar's eight seconds
    // without simulating them.
    w.s().clock().set_wall_clock([&now] { return now; });
    if (c.protect)
      w.s().interact().set_protection_check([](v3i, const std::string&) { return true; });
    w.set({3, 0, 0}, kStone);
    engine::ObjectRef llama = w.spawn("zuva_da:llama", {3.5, -0.49, 0});
    w.step();
    const double health = llama->health();
    engine::ObjectRef roar = w.spawn("zuva_da:roar_of_the_dragon2", {3, 0, 0});
    w.step();
    EXPECT_EQ(w.at({3, 0, 0}) == "air", c.eats);
    EXPECT_EQ(llama->health() < health, c.hurts);
    // On protected ground the roar is gone after its first step, with the stone and the llama
    // unharmed.
    EXPECT_EQ(roar->is_valid(), c.stays);
    now += 9;
    w.step(2);
    EXPECT_FALSE(roar->is_valid());
  }
}

}  // namespace
}  // namespace survival
