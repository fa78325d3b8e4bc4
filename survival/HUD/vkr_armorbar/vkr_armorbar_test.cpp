/*
 * Dresses one player in successive sets of armor and checks the bar's value and visibility after a
 * redraw. The steps share that player and build on each other: the last one expects a hidden bar
 * that still holds the 50 of the step before, so their order matters.
 */
#include "survival/HUD/vkr_armorbar/vkr_armorbar.h"

#include <gtest/gtest.h>

#include "engine/players/inventories.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/game.h"

namespace survival {
namespace {

TEST(ArmorBar, ShowsTheDurabilityLeftAndHidesWithoutArmor) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  Zq& zq = *w.game().zq;
  const Hudbar* bar = zq.get_hudtable("armor");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->label, "Armor");
  EXPECT_EQ(bar->format_string, "%s: %d%%");
  EXPECT_EQ(zq.get_hudbar_position_index("armor"), 2);
  engine::Player& p = w.join("ana");
  std::optional<HudbarState> st = zq.get_hudbar_state(&p, "armor");
  ASSERT_TRUE(st);
  EXPECT_TRUE(st->hidden);
  EXPECT_EQ(st->max, 100);

  struct Step {
    const char* what;
    std::vector<std::string> pieces;  // slots 2 ... ("" empty)
    int losses;                       // health losses before looking
    bool hidden;
    double value;
  };
  const Step steps[] = {
      {"one fresh piece", {"gearward:helmet_iron"}, 0, false, 25},
      {"a full fresh set", armor_test::full_set("iron"), 0, false, 100},
      {"a full set worn 131 times (half of 65535 each)", armor_test::full_set("iron"), 131, false,
       50},
      {"nothing", {}, 0, true, 50},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Armor lies both in a standalone inventory and in the player's own, and both are emptied so
    // that no piece carries over to the next step.
    engine::Inventory& mirror = *s.inventories().standalone_inventory("ana_armor");
    for (int i = 0; i < 6; ++i) {
      mirror.set_stack("armor", i, {});
      p.inventory().set_stack("armor", i, {});
    }
    for (size_t i = 0; i < step.pieces.size(); ++i)
      ASSERT_TRUE(armor_test::put_on(s, p, step.pieces[i], int(i) + 2));
    // The last step puts nothing on, so this call is what brings the record in line with the
    // emptied slots.
    w.game().armor->set_player_armor(p);
    for (int i = 0; i < step.losses; ++i) {
      // Refilling below 5 keeps the player alive through 131 losses of one point each.
      if (p.health() < 5) p.set_health(20);
      p.set_health(p.health() - 1);
    }
    // Longer than the bar's 0.1 s interval, so at least one redraw has happened.
    w.step_seconds(0.15);
    st = zq.get_hudbar_state(&p, "armor");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->hidden, step.hidden);
    EXPECT_EQ(st->value, step.value);
  }
}

}  // namespace
}  // namespace survival
