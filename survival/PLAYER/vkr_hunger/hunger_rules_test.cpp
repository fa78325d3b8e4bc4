/*
 * Checks the rules that change hunger over time or in answer to events: healing and starving on a
 * timer, exhaustion from digging, punching and lost health, and the reset at respawn. The timed
 * rule is tested with several players in one world, so that a single run of the clock covers its
 * cases. The event rules share a fixture with one joined player and read the stored exhaustion
 * after each action. Starting values are written straight into metadata, while health is set
 * through the player and may itself add exhaustion.
 */
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

// Stores the numbers as given, without the limits of the setters and without updating the bars.
void store(engine::Player& p, double hunger, double saturation, double exhaustion) {
  p.meta().set_string(VkrHunger::kHungerKey, engine::fmt_plain(hunger));
  p.meta().set_string(VkrHunger::kSaturationKey, engine::fmt_plain(saturation));
  p.meta().set_string(VkrHunger::kExhaustionKey, engine::fmt_plain(exhaustion));
}

// One player stands for each row. The table lists the values before and after a single check, and
// the later steps follow the healing and the starving player through a second one.
TEST(HungerRules, WellFedPlayersHealAndStarvingOnesDropToOneEveryFourSeconds) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  VkrHunger& h = *w.game().vkr_hunger;
  struct Case {
    double hunger, saturation, hp;
    double hp_after, saturation_after, exhaustion_after;
    bool starved;
  };
  const Case cases[] = {
      {18, 5, 19, 20, 4, 0, false},  // healed; the 6000 of the healing take one point
      {20, 5, 20, 20, 5, 0, false},  // full health: nothing
      {0, 0, 2, 1, 0, 100, true},    // starving; the loss adds its exhaustion
      {0, 0, 1, 1, 0, 0, false},     // the last point is never taken
      {17, 5, 10, 10, 5, 0, false},  // neither fed enough nor starving
      {1, 5, 10, 10, 5, 0, false},  {20, 5, 15, 16, 4, 0, false},  // healed once per check
  };
  std::vector<engine::Player*> players;
  // The first player joins through the helper that sets up the floor; the others join directly,
  // one block apart.
  testing::join_on_floor(w, "p0");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "p" + std::to_string(i);
    engine::Player& p = i == 0 ? *w.server().players().player(name)
                               : w.join(name, {static_cast<double>(i), 0.5, 2});
    store(p, cases[i].hunger, cases[i].saturation, 0);
    p.set_health(cases[i].hp);
    // Setting health below its starting value counts as a loss and adds exhaustion, so the values
    // are written a second time.
    store(p, cases[i].hunger, cases[i].saturation, 0);  // setting up took no exhaustion
    players.push_back(&p);
  }

  w.step_seconds(3.5);
  EXPECT_EQ(players[0]->health(), 19) << "no check before about 4 s";
  // 4.5 seconds in total, late enough for the first check and too early for the second.
  w.step_seconds(1.0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    engine::Player& p = *players[i];
    EXPECT_EQ(p.health(), c.hp_after) << p.name();
    EXPECT_EQ(h.get_saturation(p), c.saturation_after) << p.name();
    EXPECT_EQ(h.get_exhaustion(p), c.exhaustion_after) << p.name();
    std::optional<std::string> pending = w.game().vkr_death_messages->pending_message(p.name());
    EXPECT_EQ(pending.has_value(), c.starved) << p.name();
    if (c.starved && pending) {
      EXPECT_EQ(*pending, p.name() + " starved to death.");
    }
  }
  w.step_seconds(3.0);
  EXPECT_EQ(players[6]->health(), 16) << "the next check is about 4 s later";
  // 9 seconds in total, past the second check at about 8. The healing player gains one more point,
  // while the starving one stays at 1.
  w.step_seconds(1.5);
  EXPECT_EQ(players[6]->health(), 17);
  EXPECT_EQ(players[2]->health(), 1);
}

class HungerHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    ana = &testing::join_on_floor(w, "ana");
  }
  double exhaustion(engine::Player& p) { return w.game().vkr_hunger->get_exhaustion(p); }

  SurvivalWorld w;
  engine::Player* ana = nullptr;
};

TEST_F(HungerHooks, DiggingAddsFiveOnlyForAPlayer) {
  testing::wield(*ana, engine::ItemStack("vkr_tools:pick_diamond"));
  testing::DigOutcome dig = testing::dig_as_player(w, *ana, {1, 0, 1});
  ASSERT_TRUE(dig.dug);
  EXPECT_EQ(exhaustion(*ana), VkrHunger::EXHAUST_DIG);
  // The same world dig without a player behind it; the unchanged total shows that it is charged to
  // no one.
  ASSERT_TRUE(w.server().interact().dig_block({2, 0, 2}));  // dug by nobody
  EXPECT_EQ(exhaustion(*ana), VkrHunger::EXHAUST_DIG);
}

TEST_F(HungerHooks, PunchingAPlayerTiresThePuncherAndAnyLossTiresTheVictim) {
  engine::Player& bob = w.join("bob", {0, 0.5, 1.5});
  ASSERT_TRUE(
      w.server().interact().primary(*ana, engine::PointedThing::obj(bob.shared_from_this())));
  // The victim's exhaustion below depends on the punch having really taken health.
  ASSERT_LT(bob.health(), 20);
  EXPECT_EQ(exhaustion(*ana), VkrHunger::EXHAUST_ATTACK);
  EXPECT_EQ(exhaustion(bob), VkrHunger::EXHAUST_DAMAGE);

  // Once per loss, whatever its size; healing adds nothing.
  bob.set_health(12);
  EXPECT_EQ(exhaustion(bob), 2 * VkrHunger::EXHAUST_DAMAGE);
  bob.set_health(20);
  EXPECT_EQ(exhaustion(bob), 2 * VkrHunger::EXHAUST_DAMAGE);
}

TEST_F(HungerHooks, RespawnRestoresTheValuesAndEndsPoisoning) {
  VkrHunger& h = *w.game().vkr_hunger;
  Zq& zq = *w.game().zq;
  store(*ana, 6, 1, 2500);
  // Goes through the setter so that the bar also shows 6; otherwise the check for 20 after the
  // respawn could pass without a redraw.
  ASSERT_TRUE(h.set_hunger(*ana, 6));
  // Set by hand with no tick running, so the zeros expected later must come from the respawn
  // itself.
  h.poison_damage["ana"] = 1;
  h.poison_hunger["ana"] = 2;
  HudbarLooks poisoned;
  poisoned.icon = "vkr_hunger_icon_foodpoison.png";
  zq.change_hudbar(ana, "hunger", std::nullopt, std::nullopt, poisoned);
  poisoned.icon = "poisoned_health.png";
  zq.change_hudbar(ana, "health", std::nullopt, std::nullopt, poisoned);
  h.last_eat["ana"] = 1234;

  ana->set_health(0);
  ASSERT_TRUE(w.server().players().respawn(*ana));
  EXPECT_EQ(ana->meta().get_string(VkrHunger::kHungerKey), "20");
  EXPECT_EQ(ana->meta().get_string(VkrHunger::kSaturationKey), "5");
  EXPECT_EQ(ana->meta().get_string(VkrHunger::kExhaustionKey), "0");
  EXPECT_EQ(zq.get_hudbar_state(ana, "hunger")->value, 20);
  EXPECT_EQ(h.poison_damage["ana"], 0);
  EXPECT_EQ(h.poison_hunger["ana"], 0);
  // -1 is the mark for no meal yet, so the player can eat at once after respawning.
  EXPECT_EQ(h.last_eat["ana"], -1);
  // Reads the element under the bar id. No progress-bar setting is given here, and this element
  // then carries the icon image.
  auto image = [&](const std::string& bar) {
    return w.server().screens().hud_read(*ana, *zq.get_hudtable(bar)->hudids.at("ana").bar)->text;
  };
  EXPECT_EQ(image("hunger"), VkrHunger::kHungerIcon);
  EXPECT_EQ(image("health"), "pellusk_icon_health.png");
}

}  // namespace
}  // namespace survival
