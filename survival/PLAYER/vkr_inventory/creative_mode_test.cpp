/*
 * Runs a survival world in creative mode with one joined player, ana, and checks what the
 * inventory guards, the place hook and the drop handler do to stacks, and which page the creative
 * screen shows. The fixture builds the world and the player before each test. The tests then move,
 * shift-click, place, dig or submit a form through the engine, and read back slots, map blocks,
 * dropped items or form elements. A refused move is checked by its false result and, in several
 * cases, by the source stack staying as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_achievements/vkr_achievements.h"
#include "survival/PLAYER/vkr_inventory/creative_test_support.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using namespace creative_test;
using namespace inventory_test;

// The part after "standalone:" is what creative_list_name gives for ana: "creative_" + "ana". A
// change to that naming has to be repeated here.
constexpr const char* kCreativeList = "standalone:creative_ana";
constexpr const char* kTrash = "standalone:trash";

// gtest builds a new fixture object for each test, so a setting, block or slot changed by one test
// does not carry over to the next.
class CreativeMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, which would otherwise use p while it is
    // still null.
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w);
    // Some tests expect no dropped items near a dug block, so they have to start with none lying
    // about.
    testing::clear_dropped_items(w);
  }
  engine::Server& s() { return w.server(); }
  engine::Inventories& inv() { return s().inventories(); }
  // Finds the slot by name, because the index depends on which items are registered and how they
  // sort. A missing item is a non-fatal failure: the caller goes on with slot 0, but the test is
  // already marked as failed.
  int slot_of(const std::string& item) {
    const std::vector<std::string> l = creative_list(w, "ana");
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == item) return static_cast<int>(i);
    ADD_FAILURE() << item << " is not in the creative list";
    return 0;
  }
  // Points at the top of the floor block and uses the place key.
  bool place_on_floor(engine::v3i floor) {
    // Half a block above the centre is the top face: for floor {2, 0, 2} the aim is {2, 0.5, 2}.
    // The player has to look there first, since the pointed thing is then worked out from the
    // player.
    testing::look_at(*p, engine::v3f(floor) + engine::v3f{0, 0.5, 0});
    return s().interact().secondary(*p, s().interact().pointed_from_player(*p));
  }

  testing::SurvivalWorld w{creative_options()};
  engine::Player* p = nullptr;
};

// Two takes from one slot must both succeed. The list's allow_take answers -1 in creative mode,
// which hands out the stack without emptying the slot.
TEST_F(CreativeMode, TakingFromTheCreativeListLeavesItsSlot) {
  const int i = slot_of("vkr_core:stone");
  ASSERT_TRUE(inv().inventory_move(*p, kCreativeList, "main", i, "current_player", "main", 3));
  ASSERT_TRUE(inv().inventory_move(*p, kCreativeList, "main", i, "current_player", "main", 4));
  // fill makes each list stack from a bare item name, so the text that arrives is that name with
  // no count.
  EXPECT_EQ(p->inventory().get_stack("main", 3).to_string(), "vkr_core:stone");
  EXPECT_EQ(p->inventory().get_stack("main", 4).to_string(), "vkr_core:stone");
  EXPECT_EQ(creative_list(w, "ana")[static_cast<size_t>(i)], "vkr_core:stone");
  // Nothing goes into the creative list.
  EXPECT_FALSE(inv().inventory_move(*p, "current_player", "main", 3, kCreativeList, "main", i));
  EXPECT_EQ(p->inventory().get_stack("main", 3).to_string(), "vkr_core:stone");
  // Another player cannot reach this player's creative list.
  engine::Player& bo = w.join("bo", {1, 0.5, 1});
  // The list's callbacks ignore which player asks and creative mode is still on, so this refusal
  // rests on the owner name on_join passes when it creates the list.
  EXPECT_FALSE(inv().inventory_move(bo, kCreativeList, "main", i, "current_player", "main", 0));
}

// allow_put accepts the full count and on_put then empties the slot. Each later step of this test
// needs that, as the trash has a single slot.
TEST_F(CreativeMode, TheTrashDestroysWhatIsPutIntoIt) {
  p->inventory().set_stack("main", 5, engine::ItemStack("vkr_core:cobble", 30));
  ASSERT_TRUE(inv().inventory_move(*p, "current_player", "main", 5, kTrash, "main", 0));
  EXPECT_TRUE(p->inventory().get_stack("main", 5).is_empty());
  EXPECT_TRUE(inv().standalone_inventory("trash")->is_empty("main"));
  // Shift-click from the main list goes to the trash on the search page.
  p->inventory().set_stack("main", 6, engine::ItemStack("vkr_core:stick", 12));
  // The search page, shown since the join, names its ring as creative list, main list, trash, so
  // the entry after the main list is the trash.
  ASSERT_TRUE(inv().inventory_shift(*p, "current_player", "main", 6));
  EXPECT_TRUE(p->inventory().get_stack("main", 6).is_empty());
  EXPECT_TRUE(inv().standalone_inventory("trash")->is_empty("main"));
  // Straight from the creative list, too.
  ASSERT_TRUE(inv().inventory_move(*p, kCreativeList, "main", slot_of("vkr_core:stone"), kTrash,
                                   "main", 0));
  EXPECT_TRUE(inv().standalone_inventory("trash")->is_empty("main"));
}

// The guards read the mode each time: with creative mode switched off the creative list
// hands out nothing and the trash takes nothing.
TEST_F(CreativeMode, GuardsRefuseOutsideCreativeMode) {
  // The player joined in creative mode, so the list and the trash already exist. What changes is
  // the answer of creative_mode(), which the guards ask for on each call.
  s().settings().set("creative_mode", "false");
  EXPECT_FALSE(inv().inventory_move(*p, kCreativeList, "main", slot_of("vkr_core:stone"),
                                    "current_player", "main", 3));
  p->inventory().set_stack("main", 5, engine::ItemStack("vkr_core:cobble", 30));
  EXPECT_FALSE(inv().inventory_move(*p, "current_player", "main", 5, kTrash, "main", 0));
  EXPECT_EQ(p->inventory().get_stack("main", 5).get_count(), 30);
  // A move inside one inventory goes through allow_move, a guard of its own beside those for takes
  // and puts.
  EXPECT_FALSE(inv().inventory_move(*p, kCreativeList, "main", 0, kCreativeList, "main", 1));
}

// The place hook answers true for an item whose shulker_box rating is 0, and the stack stays at 5.
// For test:shulker it answers false, so one is used up: 5 - 1 = 4.
TEST_F(CreativeMode, PlacingKeepsTheStackExceptShulkerBoxes) {
  struct Row {
    const char* item;
    engine::v3i floor;
    int left;
  };
  // Each row has its own floor block, so no placed block is in the way of the next one.
  const Row rows[] = {{"test:plain", {2, 0, 2}, 5},
                      {"vkr_core:stone", {-2, 0, 2}, 5},
                      {"test:shulker", {2, 0, -2}, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    testing::wield(*p, engine::ItemStack(r.item, 5));
    ASSERT_TRUE(place_on_floor(r.floor));
    EXPECT_EQ(s().map().get_block(r.floor + engine::v3i{0, 1, 0}).name, r.item);
    EXPECT_EQ(p->wielded().get_count(), r.left);
  }
}

// A player's dig adds each drop to the main list, unless it already holds that many of
// the item with the same metadata; nothing lies in the world afterwards.
TEST_F(CreativeMode, DigDropsGoIntoTheMainListOnce) {
  // drop_handling asks contains_item to compare metadata as well, so this marked cobble does not
  // count as a plain one. The drop is added beside it, 1 + 1 = 2.
  engine::ItemStack marked("vkr_core:cobble");
  marked.meta().set_string("description", "Marked");
  struct Row {
    const char* name;
    std::vector<engine::ItemStack> before;
    int cobble_after;
  };
  const Row rows[] = {
      {"empty main list", {}, 1},
      {"one cobble held", {engine::ItemStack("vkr_core:cobble")}, 1},
      {"many held", {engine::ItemStack("vkr_core:cobble", 40)}, 40},
      {"held with other metadata", {marked}, 2},
  };
  const engine::v3i pos{1, 1, 1};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Clears what the row before left in the list; otherwise its cobble would be counted again.
    p->inventory().set_list("main", std::vector<engine::ItemStack>(36));
    // Held stacks start at slot 10, past the nine hotbar slots, so emptying the hand below does
    // not remove them.
    for (size_t i = 0; i < r.before.size(); ++i)
      p->inventory().set_stack("main", static_cast<int>(i) + 10, r.before[i]);
    s().map().set_block(pos, engine::Node{"vkr_core:stone", 0, 0});
    testing::wield(*p, engine::ItemStack());
    const testing::DigOutcome dig = testing::dig_as_player(w, *p, pos);
    ASSERT_TRUE(dig.dug);
    EXPECT_EQ(s().map().get_block(pos).name, "air");
    // Counted by name over the whole list: 40 held stays 40 because the drop is already contained,
    // while an empty list ends with 1.
    EXPECT_EQ(count_of(*p, "main", "vkr_core:cobble"), r.cobble_after);
    EXPECT_TRUE(testing::dropped_items(w, pos, 3).empty());
  }
}

// With no digger, player_of gives null and drop_handling returns before it reaches an inventory.
// As it is the drop handler in use, nothing is dropped into the world either.
TEST_F(CreativeMode, ADigWithoutAPlayerGivesNothing) {
  const engine::v3i pos{-1, 1, -1};
  s().map().set_block(pos, engine::Node{"vkr_core:stone", 0, 0});
  ASSERT_TRUE(s().interact().dig_block(pos));
  EXPECT_EQ(s().map().get_block(pos).name, "air");
  EXPECT_TRUE(testing::dropped_items(w, pos, 3).empty());
  EXPECT_EQ(count_of(*p, "main", "vkr_core:cobble"), 0);
}

// No survival screen in creative mode: the creative screen, whose survival page an
// armor change shows; the craft grid is still given back on every close.
TEST_F(CreativeMode, ArmorChangesShowTheSurvivalPage) {
  // Leaves the search page for another tab first, so that the "inv" page found below has to come
  // from the armor change.
  ASSERT_TRUE(s().screens().submit_form(*p, "", {{"blocks", ""}}));
  p->inventory().set_stack("main", 20, engine::ItemStack("gearward:helmet_iron"));
  const std::string mirror = "standalone:" + armor_mirror_name("ana");
  // Index 1 is the head slot. Filling it removes the empty-helmet picture, while the one for the
  // boots stays.
  ASSERT_TRUE(inv().inventory_move(*p, "current_player", "main", 20, mirror, "armor", 1));
  const Elements e = inventory_elements(s(), *p);
  EXPECT_EQ(creative_of(w).record("ana")->page, "inv");
  EXPECT_TRUE(find_element(e, "bgimage", 2, "crafting_inventory_creative_survival.png"));
  EXPECT_FALSE(find_element(e, "list", 1, "craft")) << "no craft grid on the creative screen";
  EXPECT_FALSE(shown_start(e, "ana"));
  EXPECT_FALSE(has_image(e, "vkr_inventory_empty_armor_slot_helmet.png"));
  EXPECT_TRUE(has_image(e, "vkr_inventory_empty_armor_slot_boots.png"));
  // The survival page draws its armor slots in the order of kArmorCells, so the first list on the
  // mirror is the head's, at 2.5,1.3.
  std::optional<engine::FormElement> head = find_element(e, "list", 0, mirror);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->arg(2), "2.5,1.3");
  for (const char* field : {vkr_craftguide::kInventoryButton, doc::kInventoryButton,
                            VkrSkins::kButton, vkr_achievements::kButton})
    EXPECT_TRUE(find_element(e, "imagebutton", 3, field)) << field;
  // Button i is drawn at y = 1 + i, so the first one is at 9,1 and the fourth at 9,4.
  EXPECT_EQ(find_element(e, "imagebutton", 3, vkr_craftguide::kInventoryButton)->arg(0), "9,1");
  EXPECT_EQ(find_element(e, "imagebutton", 3, vkr_achievements::kButton)->arg(0), "9,4");
  const Elements rings = of_kind(e, "ring");
  // Three rings are on every page; the survival page adds the armor mirror, at index 3, and the
  // main list once more.
  ASSERT_EQ(rings.size(), 5u);
  EXPECT_EQ(rings[3].arg(0), mirror);

  // Rebuilding through the one call keeps the recorded page.
  w.game().vkr_inventory->update_inventory_formspec(*p);
  EXPECT_TRUE(find_element(inventory_elements(s(), *p), "bgimage", 2,
                           "crafting_inventory_creative_survival.png"));

  // The creative screen shows no craft grid, but the list behind it can still hold items, and
  // closing must return all 3 to the main list.
  p->inventory().set_stack("craft", 0, engine::ItemStack("vkr_core:cobble", 3));
  ASSERT_TRUE(close_form(s(), *p, ""));
  EXPECT_TRUE(p->inventory().is_empty("craft"));
  EXPECT_EQ(count_of(*p, "main", "vkr_core:cobble"), 3);
  EXPECT_TRUE(find_element(inventory_elements(s(), *p), "bgimage", 2,
                           "crafting_inventory_creative_survival.png"))
      << "closing does not build the survival screen";
}

}  // namespace
}  // namespace survival
