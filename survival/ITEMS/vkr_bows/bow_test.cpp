/*
 * Runs the bow in a whole game world and checks it from outside: the wielded item, the speed
 * factor in the player's metadata, and the arrow entities a release leaves behind. The tests turn
 * on two separate notions of time. World steps carry the key state to the bow, while the charge
 * length comes from now_us, which moves only when a test changes it. A charge therefore needs one
 * step for the press and one for the first hold before the clock is advanced, and the release
 * takes effect on the step after the key goes up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/players/inventories.h"
#include "engine/testing/fixtures.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/vkr_bows/bows_testing.h"

namespace survival {
namespace {

using namespace bows_testing;
using vkr_bows::kArrow;
using vkr_bows::kBow;
using vkr_bows::kBowStages;

// The fixtures further down derive from BowScene directly, so they have neither this look
// direction nor arm() and set up their own inventory.
class Bow : public BowScene {
 protected:
  void SetUp() override {
    BowScene::SetUp();
    // Looking level, a little off the axes, so that arrows keep their flight.
    s().players().set_look(*ana, 0.4, 0);
  }
  // The bow in hotbar slot 1 and arrows in slot 5.
  void arm(int arrows = 10, uint16_t wear = 0) {
    // Overwriting the slot resets the wear, so repeated calls in a loop start from the same bow.
    // With arrows at 0, slot 5 is left as it was, not cleared.
    ana->inventory().set_stack("main", 0, ItemStack(kBow, 1, wear));
    if (arrows > 0) ana->inventory().set_stack("main", 4, ItemStack(kArrow, arrows));
    s().players().select_slot(*ana, 0);
  }
};

// Speed grows in proportion to the charge up to 26 at one second: 0.3 s gives 26 * 0.3 = 7.8. A
// charge of 0.1 s would give 2.6, but the speed does not go below 4. At 0.999 s the damage is
// still 8; the 9 or 10 needs the full second.
TEST_F(Bow, ReleaseGivesSpeedAndDamageByTheChargeTime) {
  struct Case {
    uint64_t us;
    double speed;
    std::vector<double> damage;  // one of these
  };
  const Case cases[] = {
      {100000, 4, {1}},      {300000, 7.8, {2}},     {500000, 13, {4}},
      {999000, 25.974, {8}}, {1000000, 26, {9, 10}}, {2500000, 26, {9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us);
    arm();
    const std::vector<engine::ObjectRef> shot = shoot(*ana, c.us);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_NEAR(horizontal_speed(shot[0]), c.speed, 1e-9);
    const double damage = number(shot[0], vkr_bows::kDamage);
    EXPECT_NE(std::find(c.damage.begin(), c.damage.end(), damage), c.damage.end()) << damage;
    // The player is the shooter, by object id.
    EXPECT_EQ(number(shot[0], vkr_bows::kShooter.name), ana->id());
    // shoot() returns every arrow in the world, so one left over would make the next size check
    // see two.
    remove_arrows();
  }
}

// At one in five, 100 shots give 20 criticals on average with a standard deviation of 4. The
// accepted range of 9 to 34 leaves room for chance and still rules out "never" and "every second
// shot".
TEST_F(Bow, AFullChargeHitsCriticallyInOneShotOfFive) {
  constexpr int kShots = 100;
  int critical = 0;
  for (int i = 0; i < kShots; ++i) {
    arm();
    const std::vector<engine::ObjectRef> shot = shoot(*ana, 1000000);
    ASSERT_EQ(shot.size(), 1u);
    const double damage = number(shot[0], vkr_bows::kDamage);
    ASSERT_TRUE(damage == 9 || damage == 10) << damage;
    if (damage == 10) ++critical;
    remove_arrows();
  }
  EXPECT_GT(critical, 8);
  EXPECT_LT(critical, 35);
}

// Each stage is checked on both sides of its threshold, one microsecond before and exactly on it.
TEST_F(Bow, TheStagesFollowTheChargeTimeAndTheWalkSlowsWhileCharging) {
  arm();
  EXPECT_EQ(bow_factor(*ana), -1);
  press(*ana, true);
  w.step(1, kDt);  // the press alone starts nothing
  EXPECT_EQ(ana->wielded().get_name(), kBow);
  struct Stage {
    uint64_t after_us;  // since the first hold step
    const char* wielded;
  };
  const Stage stages[] = {{0, kBowStages[0]},       {499999, kBowStages[0]},
                          {500000, kBowStages[1]},  {999999, kBowStages[1]},
                          {1000000, kBowStages[2]}, {3000000, kBowStages[2]}};
  // The clock has stood still since the press, so the loop's first step, at offset 0, is the first
  // hold and records this time as the start of the charge.
  const uint64_t start = now_us;
  for (const Stage& st : stages) {
    SCOPED_TRACE(st.after_us);
    now_us = start + st.after_us;
    w.step(1, kDt);
    // The item in the hand itself is swapped from stage to stage, which is why other code has to
    // turn it back into the plain bow.
    EXPECT_EQ(ana->wielded().get_name(), st.wielded);
    EXPECT_DOUBLE_EQ(bow_factor(*ana), 1.35 / 4.0);
    EXPECT_DOUBLE_EQ(ana->movement_multipliers().speed, 0.3375);
  }
  release(*ana);
  EXPECT_EQ(ana->wielded().get_name(), kBow);
  // -1 means that the factor is gone from the metadata, not that it was set back to 1.
  EXPECT_EQ(bow_factor(*ana), -1);
  EXPECT_DOUBLE_EQ(ana->movement_multipliers().speed, 1);
  EXPECT_EQ(bows().charge("ana"), nullptr);
}

class BowSettings : public BowScene {
 protected:
  // The settings have to go in through the constructor, because VkrBows reads them once when the
  // game is built.
  BowSettings() : BowScene({{"movement_speed_crouch", "1"}, {"movement_speed_walk", "5"}}) {}
};

TEST_F(BowSettings, TheWalkingFactorIsCrouchOverWalkSpeed) {
  ana->inventory().set_stack("main", 0, ItemStack(kBow));
  ana->inventory().set_stack("main", 1, ItemStack(kArrow));
  start_charge(*ana);
  EXPECT_DOUBLE_EQ(bow_factor(*ana), 0.2);
}

TEST_F(Bow, WithoutAnArrowNoChargeStartsInSurvival) {
  arm(0);
  start_charge(*ana);
  w.step(3, kDt);
  EXPECT_EQ(ana->wielded().get_name(), kBow);
  EXPECT_EQ(bow_factor(*ana), -1);
  EXPECT_EQ(bows().charge("ana"), nullptr);
  // A full second passes, so a charge started by mistake would show up as a strong shot.
  now_us += 1000000;
  release(*ana);
  EXPECT_TRUE(arrows().empty());
  EXPECT_EQ(ana->wielded(), ItemStack(kBow));
}

class CreativeBow : public BowScene {
 protected:
  CreativeBow() : BowScene({{"creative_mode", "true"}}) {}
};

TEST_F(CreativeBow, ShootsPlainArrowsWithAnEmptyInventoryAndNeverWears) {
  s().players().set_look(*ana, 0.4, 0);
  ana->inventory().set_stack("main", 0, ItemStack(kBow));
  for (int i = 0; i < 3; ++i) {
    const std::vector<engine::ObjectRef> shot = shoot(*ana, 400000);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0]->kind_name(), vkr_bows::kArrowEntity);
    remove_arrows();
  }
  // Comparing whole stacks covers the wear too: three shots leave it at 0.
  EXPECT_EQ(ana->wielded(), ItemStack(kBow));
  EXPECT_EQ(count_in_main(*ana, kArrow), 0);
}

TEST_F(Bow, ASlotChangeEndsTheChargeWithinOneStepAndShootsNothing) {
  arm();
  ana->inventory().set_stack("main", 1, ItemStack("vkr_core:stone"));
  start_charge(*ana);
  now_us += 600000;
  w.step(1, kDt);
  ASSERT_EQ(ana->wielded().get_name(), kBowStages[1]);
  // The place key stays down here, so it is the change of slot and not a release that ends the
  // charge.
  s().players().select_slot(*ana, 1);
  w.step(1, kDt);
  EXPECT_EQ(ana->inventory().get_stack("main", 0), ItemStack(kBow));
  EXPECT_EQ(bows().charge("ana"), nullptr);
  EXPECT_EQ(bow_factor(*ana), -1);
  // Letting go of the key afterwards, with stone in the hand, must not fire the old charge.
  release(*ana);
  EXPECT_TRUE(arrows().empty());
  EXPECT_EQ(count_in_main(*ana, kArrow), 10);
}

// Each shot adds 65535 / 385 wear, so 385 shots reach 65535, the largest value a 16-bit wear can
// hold, and shot 386 breaks the bow.
TEST_F(Bow, ABowSurvivesItsDurabilityAndTheNextShotBreaksIt) {
  arm(64);
  int shots = 0;
  // The loop ends when the broken bow leaves the slot empty; the limit of 400 stops it if the bow
  // never breaks.
  while (ana->inventory().get_stack("main", 0).get_name() == kBow && shots < 400) {
    if (count_in_main(*ana, kArrow) == 0)
      ana->inventory().set_stack("main", 4, ItemStack(kArrow, 64));
    ASSERT_EQ(shoot(*ana, 200000).size(), 1u) << shots;
    ++shots;
    remove_arrows();
  }
  EXPECT_EQ(shots, VkrBows::kDurability + 1);
  EXPECT_TRUE(ana->inventory().get_stack("main", 0).is_empty());
}

TEST_F(Bow, DroppingAChargingBowDropsAPlainBowAndEndsTheSlowdown) {
  arm();
  start_charge(*ana);
  now_us += 700000;
  w.step(1, kDt);
  ASSERT_EQ(ana->wielded().get_name(), kBowStages[1]);
  ASSERT_TRUE(s().inventories().inventory_drop(*ana, "current_player", "main", 0));
  EXPECT_TRUE(ana->inventory().get_stack("main", 0).is_empty());
  EXPECT_EQ(bow_factor(*ana), -1);
  EXPECT_EQ(bows().charge("ana"), nullptr);
  const std::vector<engine::ObjectRef> items = objects(VkrItemEntity::kKind);
  ASSERT_EQ(items.size(), 1u);
  // The dropped item string is the bare name of the plain bow, so the charging stage does not get
  // out into the world.
  EXPECT_EQ(items[0]->entity()->field("itemstring").as_string(), kBow);
  release(*ana);
  EXPECT_TRUE(arrows().empty());
}

TEST_F(Bow, TheArrowLeavesAboveTheFeetAndTheFirstArrowOfTheListIsUsed) {
  arm(0);
  ana->inventory().set_stack("main", 3, ItemStack(kArrow, 5));
  ana->inventory().set_stack("main", 20, ItemStack(kArrow, 7));
  // Feet at y = 0.5 and a start at y = 2 put the launch point 1.5 above the player's position.
  ana->set_pos({2, 0.5, 3});
  const std::vector<engine::ObjectRef> shot = shoot(*ana, 300000);
  ASSERT_EQ(shot.size(), 1u);
  const engine::Value& start = shot[0]->entity()->field(vkr_bows::kStartPos);
  EXPECT_EQ(
      (v3f{start.get("x").as_number(), start.get("y").as_number(), start.get("z").as_number()}),
      (v3f{2, 2, 3}));
  // Index 3 comes before index 20, so only the first stack shrinks, from 5 to 4.
  EXPECT_EQ(ana->inventory().get_stack("main", 3), ItemStack(kArrow, 4));
  EXPECT_EQ(ana->inventory().get_stack("main", 20), ItemStack(kArrow, 7));
  EXPECT_GT(ana->inventory().get_stack("main", 0).get_wear(), 0);
}

// Charges live in memory only, while the stage item is saved in the inventory. The item alone
// gives no power: even the last stage shoots at speed 4 and damage 1 when no start time is known.
TEST_F(Bow, AReleaseWithoutARecordedChargeShootsAtTheLeastCharge) {
  arm();
  // A charging bow that no charge started (as after a restart): press and release at once.
  ana->inventory().set_stack("main", 0, ItemStack(kBowStages[2]));
  // A single step delivers the press without a hold, so no charge gets recorded.
  press(*ana, true);
  w.step(1, kDt);
  release(*ana);
  const std::vector<engine::ObjectRef> shot = arrows();
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_NEAR(horizontal_speed(shot[0]), 4, 1e-9);
  EXPECT_EQ(number(shot[0], vkr_bows::kDamage), 1);
  EXPECT_TRUE(w.w->world().logged("[vkr_bows] Player ana fires arrow with non-numeric bow_load!",
                                  engine::LogLevel::Warning));
  EXPECT_EQ(ana->wielded().get_name(), kBow);
}

// Both a wielded and an unwielded slot are checked, since the whole main list is converted. The
// wear of 300 has to survive the change of item.
TEST_F(Bow, ALeavingOrJoiningPlayersChargingBowsArePlainAgain) {
  ana->inventory().set_stack("main", 0, ItemStack(kBowStages[1], 1, 300));
  ana->inventory().set_stack("main", 7, ItemStack(kBowStages[2]));
  s().players().leave("ana");
  w.step(1, kDt);
  engine::Player& back = engine::testing::join_at(w.w->world(), "ana", {0, 0.5, 0});
  EXPECT_EQ(back.inventory().get_stack("main", 0), ItemStack(kBow, 1, 300));
  EXPECT_EQ(back.inventory().get_stack("main", 7), ItemStack(kBow));
}

}  // namespace
}  // namespace survival
