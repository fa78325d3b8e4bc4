/*
 * Drives the built-in health and breath bars through simulated worlds and compares what the `Zq`
 * library holds with what a player should see. The tests build their own world, because settings
 * are read once at load, then join a player and change health, breath or the wielded item. Health
 * is checked right after `set_health`, with no step in between, while breath is checked after a
 * step long enough for a redraw tick.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using Settings = std::map<std::string, std::string>;

bool registered(Zq& zq, const std::string& id) {
  std::vector<std::string> ids = zq.get_hudbar_identifiers();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// An absent state is turned into a default one (not hidden, value 0, maximum 0). A check that must
// tell "no bar" from "empty bar" therefore has to call `get_hudbar_state` itself.
HudbarState state(SurvivalWorld& w, engine::Player& p, const std::string& id) {
  return w.game().zq->get_hudbar_state(&p, id).value_or(HudbarState{});
}

// No time is stepped in this test, so every expectation has to be met by the join, health-change
// and respawn handling alone.
TEST(BuiltinBars, JoinSwitchesThePlatformBarsOffAndShowsHealth) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w, "ana");
  const engine::DisplaySwitches sw = w.server().screens().display_switches(p);
  EXPECT_FALSE(sw.health_bar);
  EXPECT_FALSE(sw.breath_bar);
  EXPECT_TRUE(sw.hotbar);
  HudbarState health = state(w, p, "health");
  EXPECT_FALSE(health.hidden);
  EXPECT_EQ(health.value, 20);
  EXPECT_EQ(health.max, 20);

  // Damage is drawn by the health-change hook at once, healing too.
  p.set_health(13);
  EXPECT_EQ(state(w, p, "health").value, 13);
  // The statbar is 20 units long and the maximum is 20, so length and value agree: 13 / 20 x 20 =
  // 13.
  EXPECT_EQ(state(w, p, "health").barlength, 13);
  p.set_health(16);
  EXPECT_EQ(state(w, p, "health").value, 16);

  // Death and respawn: full health drawn, breath hidden.
  p.set_health(0);
  EXPECT_EQ(state(w, p, "health").value, 0);
  ASSERT_TRUE(w.server().players().respawn(p));
  EXPECT_EQ(state(w, p, "health").value, 20);
  EXPECT_TRUE(state(w, p, "breath").hidden);
}

// Breath 11 and breath 10 both give the value 10, the bar's maximum, yet only 11 counts as full
// and hides the bar. With autohide off the bar stays visible even at 11.
TEST(BuiltinBars, BreathIsHiddenAtFullBreathAndShownBelowIt) {
  struct Case {
    const char* autohide;
    double breath;
    bool hidden;
    double value;
  };
  const Case cases[] = {{"true", 11, true, 10},
                        {"true", 10, false, 10},
                        {"true", 4, false, 4},
                        {"false", 11, false, 10}};
  for (const Case& c : cases) {
    SurvivalWorld w(Settings{{"pellusk_autohide_breath", c.autohide}});
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w, "ana");
    // A player joins with full breath, so the bar starts hidden exactly when autohide is on.
    EXPECT_TRUE(state(w, p, "breath").hidden == (std::string(c.autohide) == "true")) << "at join";
    p.set_breath(c.breath);
    w.step_seconds(0.15);  // one redraw tick; breath refills only every 0.5 s
    HudbarState s = state(w, p, "breath");
    EXPECT_EQ(s.hidden, c.hidden) << c.autohide << " " << c.breath;
    EXPECT_EQ(s.value, c.value) << c.autohide << " " << c.breath;
    EXPECT_EQ(s.max, 10);
    if (!c.hidden) {
      // The maximum is 10 on a bar of 20 units, so a point of breath is two units: breath 4 gives
      // 8.
      EXPECT_EQ(s.barlength, static_cast<int64_t>(c.value * 2));
    }
  }
}

// With damage off, the bars are still registered by default but stay hidden; with force-loading
// off as well, they are not registered at all.
TEST(BuiltinBars, WithoutDamageTheForceLoadSettingDecidesWhetherTheyExist) {
  {
    SurvivalWorld w(Settings{{"enable_damage", "false"}});
    ASSERT_TRUE(w.ok());
    Zq& zq = *w.game().zq;
    EXPECT_TRUE(registered(zq, "health"));
    EXPECT_TRUE(registered(zq, "breath"));
    engine::Player& p = testing::join_on_floor(w, "ana");
    EXPECT_TRUE(state(w, p, "health").hidden);
    EXPECT_TRUE(state(w, p, "breath").hidden);
    p.set_breath(5);
    // Runs many redraw ticks after breath has dropped to 5, the change that would reveal the bar
    // if damage were enabled.
    w.step_seconds(4.5);
    EXPECT_TRUE(state(w, p, "health").hidden);
    EXPECT_TRUE(state(w, p, "breath").hidden);
  }
  {
    SurvivalWorld w(
        Settings{{"enable_damage", "false"}, {"pellusk_forceload_default_pellusk", "false"}});
    ASSERT_TRUE(w.ok());
    Zq& zq = *w.game().zq;
    EXPECT_FALSE(registered(zq, "health"));
    EXPECT_FALSE(registered(zq, "breath"));
    engine::Player& p = testing::join_on_floor(w, "ana");
    // The platform's own health bar is off even here, where no replacement bar is registered.
    EXPECT_FALSE(w.server().screens().display_switches(p).health_bar);
    // Damage, death and respawn must all pass without an error in the log although there is no bar
    // to draw.
    p.set_health(5);
    p.set_health(0);
    ASSERT_TRUE(w.server().players().respawn(p));
    w.step_seconds(0.5);
    EXPECT_FALSE(zq.get_hudbar_state(&p, "health"));
    EXPECT_FALSE(w.world().logged("[pellusk]", engine::LogLevel::Error));
  }
}

TEST(BuiltinBars, LeavingPlayersAreNoLongerRedrawn) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  testing::join_on_floor(w, "ana");
  EXPECT_TRUE(w.game().zq->players.count("ana"));
  ASSERT_TRUE(w.server().players().leave("ana"));
  EXPECT_FALSE(w.game().zq->players.count("ana"));
  // Covers several 0.1 s ticks, so a name left behind in `players` would still take part in
  // redraws.
  w.step_seconds(0.3);
  EXPECT_FALSE(w.world().logged("[pellusk]", engine::LogLevel::Error));
}

TEST(BuiltinBars, TheWieldedItemNameStandsAboveTheBars) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w, "ana");
  testing::wield(p, engine::ItemStack("vkr_core:stick"));
  w.step_seconds(0.1);
  std::optional<int> id = w.server().screens().wield_name_hud(p);
  ASSERT_TRUE(id);
  // Two rows of bars in the zigzag (health, hunger, armor, breath): 90 + 2 x 28 pixels.
  EXPECT_EQ(w.server().screens().hud_read(p, *id)->offset.y, -146);
}

}  // namespace
}  // namespace survival
