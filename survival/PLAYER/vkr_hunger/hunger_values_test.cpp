/*
 * Checks how the three hunger numbers are stored, read, limited and shown. Each test opens its own
 * world, with settings where it needs them, and joins one player; starting numbers are then
 * written into metadata and changed through the hunger methods. Results are read back through the
 * getters, the raw metadata text and the HUD bars, since these can differ when a redraw is skipped
 * or hunger is off.
 */
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/players/player.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

struct Values {
  double hunger, saturation, exhaustion;
};

// Skips the setters, so a test can begin from combinations they would not store, and the bars keep
// their old values until a setter redraws them.
void store(engine::Player& p, Values v) {
  p.meta().set_string(VkrHunger::kHungerKey, engine::fmt_plain(v.hunger));
  p.meta().set_string(VkrHunger::kSaturationKey, engine::fmt_plain(v.saturation));
  p.meta().set_string(VkrHunger::kExhaustionKey, engine::fmt_plain(v.exhaustion));
}

class Hunger : public ::testing::Test {
 protected:
  // Has to be called first in a test, since the world and the player pointer are null before it.
  // It is not part of SetUp because the settings differ between tests.
  void open(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<SurvivalWorld>(std::move(settings));
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w, "ana");
  }
  VkrHunger& h() { return *w->game().vkr_hunger; }
  Values values() { return {h().get_hunger(*p), h().get_saturation(*p), h().get_exhaustion(*p)}; }
  double bar(const std::string& id) {
    // A bar without a state yields the value of a default HudbarState instead of an error.
    return w->game().zq->get_hudbar_state(p, id).value_or(HudbarState{}).value;
  }

  std::unique_ptr<SurvivalWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(Hunger, NewPlayersStartFedAndReturningPlayersKeepTheirValues) {
  open();
  EXPECT_EQ(p->meta().get_string("vkr_hunger:hunger"), "20");
  EXPECT_EQ(p->meta().get_string("vkr_hunger:saturation"), "5");
  EXPECT_EQ(p->meta().get_string("vkr_hunger:exhaustion"), "0");
  EXPECT_EQ(bar("hunger"), 20);

  store(*p, {12, 3.5, 250});
  ASSERT_TRUE(w->restart());
  // The pointer from before the restart is not used again; it is replaced by the newly joined
  // player.
  p = &w->join("ana");
  EXPECT_EQ(values().hunger, 12);
  EXPECT_EQ(values().saturation, 3.5);
  EXPECT_EQ(values().exhaustion, 250);
  EXPECT_EQ(bar("hunger"), 12);  // the bar is made from the stored value
}

TEST_F(Hunger, UnreadableTextsReadAsNewPlayerValuesAndEmptyOnesAreFilledAtJoin) {
  open();
  p->meta().set_string(VkrHunger::kHungerKey, "lots");
  // The text "nan" counts as unreadable, so the getter falls back to 5 and no NaN enters the
  // arithmetic.
  p->meta().set_string(VkrHunger::kSaturationKey, "nan");
  p->meta().set_string(VkrHunger::kExhaustionKey, "");
  EXPECT_EQ(values().hunger, 20);
  EXPECT_EQ(values().saturation, 5);
  EXPECT_EQ(values().exhaustion, 0);
  h().init_player(*p);
  EXPECT_EQ(p->meta().get_string(VkrHunger::kHungerKey), "lots");  // only empty keys are filled
  EXPECT_EQ(p->meta().get_string(VkrHunger::kExhaustionKey), "0");
}

TEST_F(Hunger, ExhaustionTakesOnePointAtTheThreshold) {
  open();
  struct Case {
    Values before;
    double increase;
    Values after;
  };
  const Case cases[] = {
      {{20, 5, 3999}, 1, {20, 4, 0}},    // the threshold takes a saturation point
      {{20, 5, 0}, 6000, {20, 4, 0}},    // one point and no more: the excess is lost
      {{20, 0, 3999}, 1, {19, 0, 0}},    // no saturation left: a food point
      {{20, 0.5, 3999}, 2, {20, 0, 0}},  // half a point of saturation is used up
      {{0, 0, 3990}, 100, {0, 0, 0}},    // nothing left to take
      {{20, 5, 100}, 50, {20, 5, 150}},  // below the threshold
      {{20, 5, 10}, -50, {20, 5, 0}},    // never below 0
  };
  for (const Case& c : cases) {
    store(*p, c.before);
    ASSERT_TRUE(h().exhaust("ana", c.increase));
    Values v = values();
    EXPECT_EQ(v.hunger, c.after.hunger) << c.before.exhaustion << " + " << c.increase;
    EXPECT_EQ(v.saturation, c.after.saturation) << c.before.exhaustion << " + " << c.increase;
    EXPECT_EQ(v.exhaustion, c.after.exhaustion) << c.before.exhaustion << " + " << c.increase;
  }
  EXPECT_FALSE(h().exhaust("nobody", 100));
}

TEST_F(Hunger, SaturationIsUsedUpBeforeTheFoodLevelDrops) {
  open();
  store(*p, {20, 3, 0});
  // Each call adds a full threshold and so costs exactly one point: three use up the saturation,
  // and the fourth below takes hunger from 20 to 19.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(h().exhaust("ana", VkrHunger::EXHAUST_LVL));
  EXPECT_EQ(values().saturation, 0);
  EXPECT_EQ(values().hunger, 20);
  ASSERT_TRUE(h().exhaust("ana", VkrHunger::EXHAUST_LVL));
  EXPECT_EQ(values().hunger, 19);
  EXPECT_EQ(bar("hunger"), 19);
  // Whole numbers are stored without a decimal part.
  EXPECT_EQ(p->meta().get_string(VkrHunger::kHungerKey), "19");
}

TEST_F(Hunger, SettersLimitTheirValues) {
  open();
  store(*p, {10, 2, 0});
  EXPECT_TRUE(h().set_saturation(*p, 15));
  EXPECT_EQ(values().saturation, 10);  // at most the hunger
  EXPECT_TRUE(h().set_hunger(*p, 4));
  EXPECT_EQ(values().saturation, 10);  // not lowered with the hunger
  EXPECT_EQ(bar("hunger"), 4);
  EXPECT_TRUE(h().set_hunger(*p, 25));
  EXPECT_EQ(values().hunger, 20);
  EXPECT_TRUE(h().set_hunger(*p, -3, false));
  EXPECT_EQ(values().hunger, 0);
  // The bar still shows the 20 from the call before, because this one asked for no redraw.
  EXPECT_EQ(bar("hunger"), 20);  // not redrawn
  EXPECT_TRUE(h().set_exhaustion(*p, 9000));
  EXPECT_EQ(values().exhaustion, 4000);
  store(*p, {15, 14, 0});
  // 14 plus 3 would be 17 and is held at the hunger of 15.
  EXPECT_TRUE(h().saturate("ana", 3));
  EXPECT_EQ(values().saturation, 15);
  EXPECT_FALSE(h().saturate("nobody", 3));
}

TEST_F(Hunger, DebugModeShowsSaturationAndExhaustionBars) {
  open({{"vkr_hunger_debug", "true"}});
  ASSERT_TRUE(h().debug);
  Zq& zq = *w->game().zq;
  ASSERT_TRUE(zq.get_hudtable("saturation") && zq.get_hudtable("exhaustion"));
  EXPECT_TRUE(zq.registered_slots.count(4) && zq.registered_slots.count(5));
  EXPECT_EQ(zq.get_hudtable("exhaustion")->offset, (engine::HudVec{-265, -146}));
  EXPECT_EQ(zq.get_hudtable("saturation")->offset, (engine::HudVec{25, -146}));
  EXPECT_EQ(zq.get_hudtable("saturation")->format_string, "%s: %.1f/%d");
  EXPECT_EQ(zq.get_hudbar_state(p, "saturation")->max, 20);  // the hunger

  ASSERT_TRUE(h().exhaust("ana", 300));
  EXPECT_EQ(bar("exhaustion"), 300);
  // One more point reaches the threshold: saturation falls from 2.5 to 1.5 and the exhaustion bar
  // returns to 0.
  store(*p, {20, 2.5, 3999});
  ASSERT_TRUE(h().exhaust("ana", 1));
  EXPECT_EQ(bar("saturation"), 1.5);
  EXPECT_EQ(bar("exhaustion"), 0);
  // Changing the hunger alone must also move the maximum of the saturation bar.
  ASSERT_TRUE(h().set_hunger(*p, 12));
  EXPECT_EQ(zq.get_hudbar_state(p, "saturation")->max, 12);
}

// With damage disabled the getters return fixed values whatever is stored, and the writing methods
// return false without touching the metadata.
TEST_F(Hunger, WithoutDamageHungerIsOff) {
  open({{"enable_damage", "false"}});
  EXPECT_FALSE(h().active);
  EXPECT_FALSE(w->game().zq->get_hudtable("hunger"));
  EXPECT_EQ(p->meta().get_string(VkrHunger::kHungerKey), "20");  // still given to new players
  // Differs from the fixed values in all three numbers, so a getter that read the metadata would
  // be noticed.
  store(*p, {3, 1, 100});
  EXPECT_EQ(values().hunger, 20);
  EXPECT_EQ(values().saturation, 5);
  EXPECT_EQ(values().exhaustion, 0);
  EXPECT_FALSE(h().exhaust("ana", 100));
  EXPECT_FALSE(h().set_hunger(*p, 10));
  EXPECT_FALSE(h().set_saturation(*p, 1));
  EXPECT_FALSE(h().set_exhaustion(*p, 1));
  EXPECT_FALSE(h().saturate("ana", 1));
  EXPECT_EQ(p->meta().get_string(VkrHunger::kHungerKey), "3");
  // The entry for the last meal is created at join even while hunger is off.
  EXPECT_EQ(h().last_eat.at("ana"), -1);
}

}  // namespace
}  // namespace survival
