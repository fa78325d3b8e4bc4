/*
 * Checks when the minimap is allowed and how empty maps turn into filled ones, with one joined
 * player in a running world. Maps are placed straight into inventories or used through the
 * interact layer, and the results are read from the display switches, the wielded stack and the
 * dropped items. The base fixture takes world settings, which lets a derived one run the same
 * setup in creative mode.
 */
#include "survival/ITEMS/vkr_maps/vkr_maps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using vkr_maps::kEmptyMap;
using vkr_maps::kFilledMap;

class Maps : public ::testing::Test {
 protected:
  // The settings have to arrive through the constructor because the world is built in the
  // initializer list, before SetUp or a test body could change them.
  explicit Maps(std::map<std::string, std::string> settings = {})
      : w(testing::with_standins(std::move(settings))) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  engine::DisplaySwitches switches() { return s().screens().display_switches(*p); }
  bool minimap() { return switches().minimap; }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

TEST_F(Maps, AFilledMapInTheHotbarAllowsTheMinimapWithoutRadarWithinATenthOfASecond) {
  EXPECT_FALSE(minimap());
  const engine::v3i chest{2, 1, 0};
  s().map().set_block(chest, engine::Node{"vkr_chests:chest", 0, 0});
  struct Case {
    const char* where;
    const char* location;  // "" for the player's own lists
    const char* list;
    int slot;
    bool allowed;
  };
  // Slots are counted from 0, so \"hotbar slot 4\" is index 3 and the last hotbar slot is 8.
  // Refused places follow allowed ones, which also shows that the minimap is switched off again.
  const Case cases[] = {
      {"hotbar slot 4", "", "main", 3, true},     {"main slot 15", "", "main", 14, false},
      {"last hotbar slot", "", "main", 8, true},  {"craft grid", "", "craft", 0, false},
      {"hand slot", "", "hand", 0, false},        {"a chest", "chest", "main", 0, false},
      {"first hotbar slot", "", "main", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Every place a case can use is emptied first; a map left over from the case before could keep
    // the minimap allowed.
    p->inventory().set_list("main", std::vector<engine::ItemStack>(36));
    p->inventory().set_list("craft", std::vector<engine::ItemStack>(9));
    p->inventory().set_stack("hand", 0, engine::ItemStack());
    engine::Inventory& chest_inv = s().map().meta(chest)->inventory();
    chest_inv.set_stack("main", 0, engine::ItemStack());
    engine::Inventory& inv = std::string(c.location).empty() ? p->inventory() : chest_inv;
    // Fatal, since a map that was never stored would let the cases that expect no minimap pass for
    // the wrong reason.
    ASSERT_TRUE(inv.set_stack(c.list, c.slot, engine::ItemStack(kFilledMap)));
    // Equals the check interval, so the periodic check has a chance to see the new inventory.
    w.step_seconds(0.1);
    EXPECT_EQ(minimap(), c.allowed);
    EXPECT_FALSE(switches().radar);
  }
}

TEST_F(Maps, UsingOneOfTenEmptyMapsLeavesNineAndPutsAMapIntoTheMainList) {
  testing::wield(*p, engine::ItemStack(kEmptyMap, 10));
  // A default pointed thing points at nothing, so this goes through the secondary-use callback;
  // the chest test below covers the one for placing.
  s().interact().secondary(*p, engine::PointedThing());
  EXPECT_EQ(p->wielded(), engine::ItemStack(kEmptyMap, 9));
  const engine::ItemStack map(kFilledMap);
  EXPECT_TRUE(p->inventory().contains_item("main", map));
  // The last empty map becomes the map in hand.
  testing::wield(*p, engine::ItemStack(kEmptyMap));
  s().interact().secondary(*p, engine::PointedThing());
  EXPECT_EQ(p->wielded(), map);
}

TEST_F(Maps, WithAFullMainListTheMapFallsAtThePlayersFeet) {
  p->inventory().set_list(
      "main", std::vector<engine::ItemStack>(36, engine::ItemStack("vkr_core:dirt", 99)));
  // Wielding replaces one of the 36 dirt stacks. With three empty maps, two remain in that slot
  // after the use, so no slot comes free and the filled map has to fall.
  testing::wield(*p, engine::ItemStack(kEmptyMap, 3));
  s().interact().secondary(*p, engine::PointedThing());
  EXPECT_EQ(p->wielded(), engine::ItemStack(kEmptyMap, 2));
  EXPECT_EQ(testing::dropped_items(w, engine::cell_of(p->get_pos()), 0.5),
            std::vector<std::string>{kFilledMap});
}

TEST_F(Maps, AnEmptyMapUsedOnAChestTurnsIntoAMapInsteadOfOpeningIt) {
  const engine::v3i chest{2, 1, 0};
  s().map().set_block(chest, engine::Node{"vkr_chests:chest", 0, 0});
  testing::wield(*p, engine::ItemStack(kEmptyMap));
  s().interact().secondary(*p, engine::PointedThing::node(chest, chest + engine::v3i{0, 1, 0}));
  EXPECT_EQ(p->wielded(), engine::ItemStack(kFilledMap));
  // An empty form name means that no form is open: the chest's own click handler was not run.
  EXPECT_EQ(engine::testing::form_name_of(s(), "ana"), "");
}

TEST_F(Maps, EightPaperAroundAnyCompassMakeAMap) {
  const engine::ItemStack paper("vkr_core:paper");
  // Two different compass items stand in the centre, which shows that the recipe accepts the
  // compass group and not one fixed item.
  for (const char* compass : {"vkr_compass:18", "vkr_compass:3"}) {
    const auto [result, rest] = s().crafting().craft_result(
        engine::CraftMethod::Normal, 3,
        {paper, paper, paper, paper, engine::ItemStack(compass), paper, paper, paper, paper});
    EXPECT_EQ(result.item, engine::ItemStack(kFilledMap)) << compass;
  }
  EXPECT_EQ(s().registry().item(kFilledMap)->stack_max, 1);
  EXPECT_EQ(s().registry().item(kEmptyMap)->group("not_in_creative_inventory"), 1);
}

class CreativeMaps : public Maps {
 protected:
  // Creative mode is set before the world starts, because loading the mod decides then whether to
  // register the periodic check.
  CreativeMaps() : Maps({{"creative_mode", "true"}}) {}
};

TEST_F(CreativeMaps, MinimapAndRadarAreOnFromJoiningWithOrWithoutAMap) {
  EXPECT_TRUE(switches().minimap);
  EXPECT_TRUE(switches().radar);
  p->inventory().set_stack("main", 0, engine::ItemStack(kFilledMap));
  // A full second passes after the map is put in and again after it is taken out, far longer than
  // the check interval, so a check that still followed the hotbar would show up here.
  w.step_seconds(1);
  p->inventory().set_stack("main", 0, engine::ItemStack());
  w.step_seconds(1);
  EXPECT_TRUE(switches().minimap);
  EXPECT_TRUE(switches().radar);
}

}  // namespace
}  // namespace survival
