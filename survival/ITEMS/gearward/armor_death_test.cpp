/*
 * Kills a player in a full diamond set under different armor.conf contents and compares what is
 * left in the armor lists with what lies on the ground. Each case starts its own world, writes the
 * settings and restarts, because the death hook is registered at load and only if the settings ask
 * for it. The player's list and its mirror must agree in every case.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/game.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

struct Case {
  const char* what;
  const char* conf;  // the world's armor.conf
  bool keep_inventory;
  bool emptied;  // the armor lists are emptied at death
  bool dropped;  // the pieces lie where the player died
};

// No time is stepped after the death, so the dropped case relies on pieces falling at once when no
// grave block is registered, without the ARMOR_BONES_DELAY wait.
TEST(ArmorDeath, TheDeathHookDropsDestroysOrKeepsThePieces) {
  const Case cases[] = {
      {"no death hook by default", "", false, false, false},
      {"ARMOR_DROP: dropped at the death position", "ARMOR_DROP = true,", false, true, true},
      {"ARMOR_DESTROY: gone", "ARMOR_DESTROY = true,", false, true, false},
      {"both: destroyed", "ARMOR_DROP = true, ARMOR_DESTROY = true,", false, true, false},
      {"ARMOR_DROP with vkr_keepInventory: the hook does nothing", "ARMOR_DROP = true,", true,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld w(armor_test::armor_options_without_skins(
        {{"vkr_keepInventory", c.keep_inventory ? "true" : "false"}}));
    ASSERT_TRUE(w.ok());
    armor_test::write_world_conf(w, c.conf);
    ASSERT_TRUE(w.restart());
    engine::Server& s = w.server();
    engine::Player& p = testing::join_on_floor(w, "ana");
    armor_test::put_on_set(s, p, armor_test::full_set("diamond"));
    // Clears the ground first, so that whatever is found after the death came from it.
    testing::clear_dropped_items(w);
    const engine::v3i at = engine::cell_of(p.get_pos());
    // The loss is cancelled only when the heal sum is above the draw, and 60 is not above 100.
    armor_test::seed_for_draw(s, 100);  // the heal sum 60 does not save the player
    p.set_health(0);
    ASSERT_TRUE(p.is_dead());
    engine::Inventory& mirror = *s.inventories().standalone_inventory("ana_armor");
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(p.inventory().get_stack("armor", i).is_empty(), c.emptied) << i;
      EXPECT_EQ(mirror.get_stack("armor", i).is_empty(), c.emptied) << i;
    }
    EXPECT_EQ(p.armor_group("fleshy"), c.emptied ? 100 : 1);
    std::vector<std::string> lying = testing::dropped_items(w, at, 1.5);
    // The pieces may be found in any order, so both lists are sorted before they are compared.
    std::sort(lying.begin(), lying.end());
    std::vector<std::string> expected;
    if (c.dropped) {
      expected = armor_test::full_set("diamond");
      // Each piece wore once, on the killing loss (20 points, within the wearing losses).
      for (std::string& e : expected) e += " 1 750";
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(lying, expected);
  }
}

}  // namespace
}  // namespace survival
