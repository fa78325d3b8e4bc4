/*
 * Exercises the survival inventory screen and the return of craft grid items inside a running game
 * world. The tests join a player, change lists or submit forms through the server, then parse the
 * form text again or count items to see the result. Elements are a snapshot of the form, so a test
 * that changes something has to read the screen anew. Item totals are compared before and after
 * closing, leaving, restarting and rebuilding, because the grid is resized and emptied in all
 * these paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_achievements/vkr_achievements.h"
#include "survival/PLAYER/vkr_inventory/inventory_test_support.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using namespace inventory_test;

// Spelled out here instead of taken from the screen's own table, so that a changed picture name
// fails the test. The order is head, torso, legs, feet, and index j belongs to armor slot index j
// + 1.
constexpr const char* kEmptyPictures[] = {
    "vkr_inventory_empty_armor_slot_helmet.png",
    "vkr_inventory_empty_armor_slot_chestplate.png",
    "vkr_inventory_empty_armor_slot_leggings.png",
    "vkr_inventory_empty_armor_slot_boots.png",
};

// Each test gets its own fixture object and with it a new world, so lists, forms and dropped items
// do not carry over from one test to the next.
class SurvivalScreen : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on a world that
  // did not start.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  engine::Server& s() { return w.server(); }
  Elements screen(const engine::Player& p) { return inventory_elements(s(), p); }
  testing::SurvivalWorld w;
};

// Checks what joining alone sets up, before any form is submitted. The first elements are compared
// by position, because the order of size, prefix, background and header is part of what is tested.
TEST_F(SurvivalScreen, JoinSetsTheListsHotbarPrefixAndScreen) {
  engine::Player& p = testing::join_on_floor(w);
  const engine::Inventory& inv = p.inventory();
  // 36 slots are four rows of nine: the screen draws indices 9 to 35 as the upper three rows and 0
  // to 8 as the separate bottom row.
  EXPECT_EQ(inv.get_size("main"), 36);
  EXPECT_EQ(inv.get_width("main"), 9);
  EXPECT_EQ(inv.get_size("craft"), 4);
  EXPECT_EQ(inv.get_width("craft"), 2);
  EXPECT_EQ(p.hotbar_size(), 9);
  EXPECT_EQ(s().screens().hotbar_background(p), "vkr_inventory_hotbar.png");
  EXPECT_EQ(s().screens().hotbar_selection(p), "vkr_inventory_hotbar_selected.png");
  EXPECT_EQ(s().screens().form_prefix(p), w.game().vkr_vars->gui_nonbg);

  const Elements e = screen(p);
  // Stops here on an empty form, since front() on an empty vector is undefined.
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front().kind, "size");
  EXPECT_EQ(e.front().arg(0), "9,8.75");
  // The prefix (the slot colours) follows the size; the background and header follow.
  EXPECT_EQ(e[1].kind, "slotcolors");
  EXPECT_EQ(e[2].kind, "bgimage");
  EXPECT_EQ(e[2].arg(2), "crafting_formspec_bg.png");
  EXPECT_EQ(e[3].kind, "backdrop");
  EXPECT_TRUE(has_label(e, "Crafting"));
  EXPECT_TRUE(has_label(e, "Inventory"));
  // The argument is compared whole, so "craft" does not match the "craftpreview" list.
  std::optional<engine::FormElement> grid = find_element(e, "list", 1, "craft");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->arg(2), "4,1");
  EXPECT_EQ(grid->arg(3), "2,2");
  std::optional<engine::FormElement> upper = find_element(e, "list", 2, "0,4.5");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->arg(4), "9");  // slots 10 to 36
  EXPECT_TRUE(find_element(e, "list", 1, "craftpreview"));
}

// Covers both halves of a button: how it is drawn, and whether its field gets through when
// submitted.
TEST_F(SurvivalScreen, TheFourButtonsSubmitTheirFields) {
  struct Row {
    const char* field;
    const char* picture;
    const char* tooltip;
    const char* place;
  };
  // Rows are looked up by field name, so their order need not follow the screen's. The place is
  // the button's column on row 3, written as the form prints it: 4.5 becomes "4.5,3".
  const Row rows[] = {
      {VkrSkins::kButton, "vkr_skins_button.png", "Select player skin", "3,3"},
      {vkr_craftguide::kInventoryButton, "craftguide_book.png", "Recipe book", "4.5,3"},
      {vkr_achievements::kButton, "vkr_achievements_button.png", "Achievements", "7,3"},
      {doc::kInventoryButton, "doc_button_icon_lores.png", "Help", "8,3"},
  };
  engine::Player& p = testing::join_on_floor(w);
  const Elements e = screen(p);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    std::optional<engine::FormElement> b = find_element(e, "imagebutton", 3, r.field);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->arg(0), r.place);
    EXPECT_EQ(b->arg(2), r.picture);
    EXPECT_EQ(tooltip_of(e, r.field), r.tooltip);
    // The empty form name addresses the inventory screen itself, which needs no show_form call
    // first.
    ASSERT_TRUE(s().screens().submit_form(p, "", {{r.field, ""}}));
    // The last submission (the button's answer may show a form after it).
    const auto& log = s().screens().form_log().items();
    // Searching from the back finds the newest submission, so entries of the buttons tried earlier
    // in the loop are not mistaken for this one.
    auto last = std::find_if(log.rbegin(), log.rend(), [](const engine::FormEvent& ev) {
      return ev.kind == engine::FormEvent::Kind::Submitted;
    });
    // Guards the dereference below: with no submission in the log, last would be the end iterator.
    ASSERT_NE(last, log.rend());
    EXPECT_EQ(last->fields.count(r.field), 1u) << "the field passed the platform's checks";
  }
}

// The ring entries are compared in sequence, because their order is what links one list to the
// next; main appears twice so that it stands both before and after the craft grid.
TEST_F(SurvivalScreen, ShiftClickRingAndArmorSlots) {
  engine::Player& p = testing::join_on_floor(w);
  const Elements rings = of_kind(screen(p), "ring");
  const std::string mirror = "standalone:" + armor_mirror_name("ana");
  // The exact size keeps the indexing below in range and also rejects extra ring entries.
  ASSERT_EQ(rings.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> want = {{"current_player", "main"},
                                                                 {"current_player", "craft"},
                                                                 {"current_player", "main"},
                                                                 {mirror, "armor"}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rings[i].arg(0), want[i].first);
    EXPECT_EQ(rings[i].arg(1), want[i].second);
  }
  // Armor slots 2 to 5 (start indices 1 to 4) down column 0.
  int slot = 1;
  // Lists of other locations are skipped. The first mirror list must be at "0,0" with start index
  // 1, the next at "0,1" with 2, and so on.
  for (const engine::FormElement& l : of_kind(screen(p), "list")) {
    if (l.arg(0) != mirror) continue;
    EXPECT_EQ(l.arg(2), "0," + std::to_string(slot - 1));
    EXPECT_EQ(l.arg(4), std::to_string(slot));
    ++slot;
  }
  // Four matching lists raise the counter from 1 to 5, so a missing or additional armor slot shows
  // up here even if those found were right.
  EXPECT_EQ(slot, 5);
}

// Wearing a piece through the armor slots hides its empty-slot picture at once; taking
// it off shows the picture again. The player picture carries the piece's overlay.
TEST_F(SurvivalScreen, EmptyArmorPicturesShowOnlyForEmptySlots) {
  // Same order as the pictures, so piece i goes into armor index i + 1 and should hide picture i.
  const char* pieces[] = {"gearward:helmet_iron", "gearward:chestplate_iron",
                          "gearward:leggings_iron", "gearward:boots_iron"};
  engine::Player& p = testing::join_on_floor(w);
  for (const char* picture : kEmptyPictures) EXPECT_TRUE(has_image(screen(p), picture)) << picture;
  const std::string mirror = "standalone:" + armor_mirror_name("ana");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(pieces[i]);
    ASSERT_NE(s().registry().item(pieces[i]), nullptr);
    // Slot 20 is only a staging place: the piece has to lie in the main list so that it can be
    // moved as a player would move it.
    p.inventory().set_stack("main", 20, engine::ItemStack(pieces[i]));
    ASSERT_TRUE(
        s().inventories().inventory_move(p, "current_player", "main", 20, mirror, "armor", i + 1));
    const Elements e = screen(p);
    // Pieces worn in earlier rounds stay on. After i = 1 the helmet and chestplate pictures are
    // gone, while those for legs and feet (j = 2 and 3) remain.
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(has_image(e, kEmptyPictures[j]), j > i) << kEmptyPictures[j];
  }
  // The picture: the player's preview with the worn pieces' overlays after it.
  std::optional<engine::FormElement> picture = find_element(screen(p), "image", 0, "1.1,0.2");
  // The search position also tests the layout: the picture stands at x 1.1 only when the armor
  // package has a record for the player, and at 0.6 otherwise.
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->arg(1), "2,4");
  const std::string preview = picture->arg(2);
  // rfind with start 0 can match only at the beginning, so this is a prefix test: the player's own
  // preview is the bottom layer.
  EXPECT_EQ(preview.rfind(w.game().vkr_player->player_get_preview(p), 0), 0u) << preview;
  EXPECT_NE(preview.find("^gearward_helmet_iron_preview.png"), std::string::npos) << preview;
  // The default preview that begins the armor package's string must have been cut off; left in, it
  // would be drawn over the player's own picture.
  EXPECT_EQ(preview.find("character_preview.png"), std::string::npos) << preview;

  ASSERT_TRUE(
      s().inventories().inventory_move(p, mirror, "armor", 1, "current_player", "main", 20));
  const Elements e = screen(p);
  EXPECT_TRUE(has_image(e, kEmptyPictures[0]));
  for (int j = 1; j < 4; ++j) EXPECT_FALSE(has_image(e, kEmptyPictures[j]));
}

// Closing any form, whatever its name, empties the craft grid into the main list.
TEST_F(SurvivalScreen, ClosingAnyFormGivesTheCraftGridBack) {
  const char* forms[] = {"", "main", "vkr_chests:chest"};
  engine::Player& p = testing::join_on_floor(w);
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    // Emptied in each round, as otherwise the second form would find 6 cobble instead of 3.
    p.inventory().set_list("main", std::vector<engine::ItemStack>(36));
    // Indices 0 and 3 are the first and last slot of the 2x2 grid, so a loop that misses either
    // end is noticed.
    p.inventory().set_stack("craft", 0, engine::ItemStack("vkr_core:cobble", 3));
    p.inventory().set_stack("craft", 3, engine::ItemStack("vkr_core:stick", 2));
    // A named form is opened before it is closed; the empty name stands for the inventory screen
    // and is skipped.
    if (*form) {
      ASSERT_TRUE(s().screens().show_form("ana", form, "size[2,2]"));
    }
    ASSERT_TRUE(close_form(s(), p, form));
    EXPECT_TRUE(p.inventory().is_empty("craft"));
    EXPECT_EQ(count_of(p, "main", "vkr_core:cobble"), 3);
    EXPECT_EQ(count_of(p, "main", "vkr_core:stick"), 2);
  }
  // Without the close field nothing moves.
  p.inventory().set_stack("craft", 1, engine::ItemStack("vkr_core:cobble"));
  ASSERT_TRUE(s().screens().submit_form(p, "", {{doc::kInventoryButton, ""}}));
  EXPECT_EQ(p.inventory().get_stack("craft", 1).get_name(), "vkr_core:cobble");
}

// A main list without room for a whole stack throws that stack out in front of the
// player, not to be picked up during its first second.
TEST_F(SurvivalScreen, StacksThatDoNotFitFlyOutWithAPickupDelay) {
  engine::Player& p = testing::join_on_floor(w);
  // Clears the ground first, because the count of exactly one item below includes whatever lies
  // near the player.
  testing::clear_dropped_items(w);
  // With a tool in every main slot there is neither a free slot nor a cobble stack to top up, so
  // the five cobble have to be thrown.
  fill_main(p);
  p.inventory().set_stack("craft", 2, engine::ItemStack("vkr_core:cobble", 5));
  ASSERT_TRUE(close_form(s(), p, ""));
  EXPECT_TRUE(p.inventory().is_empty("craft"));
  // The default radius of 3 is wide enough: the farthest spawn offset is 0.6, 1.2 and 0.6, about
  // 1.47 away.
  std::vector<engine::ObjectRef> items = dropped_near(s(), p);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(itemstring_of(items[0]), "vkr_core:cobble 5");
  // Checks that a boolean was really stored, so that the false on the next line is a set value and
  // not just the reading of an absent one.
  EXPECT_TRUE(vkr_item_entity::kInstaCollect.value(*items[0]->entity()).is_bool());
  EXPECT_FALSE(vkr_item_entity::kInstaCollect.get(*items[0]->entity()));
  // Velocity and position are read without stepping the world in between, so they can be compared
  // with the exact starting values.
  const engine::v3f v = items[0]->get_velocity();
  const engine::v3f look = p.look_dir();
  EXPECT_NEAR(v.x, 4 * look.x, 1e-9);
  EXPECT_NEAR(v.z, 4 * look.z, 1e-9);
  EXPECT_NEAR(v.y, 4 * look.y + 2, 1e-9);
  const engine::v3f at = items[0]->get_pos();
  EXPECT_NEAR(at.y, p.get_pos().y + 1.2, 1e-9);
  // The sideways offsets are 0.2 times a random whole number from 1 to 3, drawn separately for x
  // and z, so each must equal one of three values and need not equal the other.
  for (double d : {at.x - p.get_pos().x, at.z - p.get_pos().z}) {
    EXPECT_TRUE(std::abs(d - 0.2) < 1e-9 || std::abs(d - 0.4) < 1e-9 || std::abs(d - 0.6) < 1e-9)
        << d;
  }
}

// Looks at the lists only after the second join, so it tests the outcome of leaving and joining
// together, not which of the two moved the items.
TEST_F(SurvivalScreen, LeavingAndRejoiningGiveTheCraftGridBack) {
  engine::Player& p = testing::join_on_floor(w);
  p.inventory().set_stack("craft", 1, engine::ItemStack("vkr_core:cobble", 7));
  ASSERT_TRUE(s().players().leave("ana"));
  w.world().step();
  // The player is taken anew from the join; the earlier reference belongs to the session that
  // ended.
  engine::Player& again = w.join("ana", {0, 0.5, 0});
  EXPECT_TRUE(again.inventory().is_empty("craft"));
  EXPECT_EQ(count_of(again, "main", "vkr_core:cobble"), 7);
}

// A server that stopped without the player leaving left items in the grid: the next
// join gives them back, all nine slots of a 3x3 grid included.
TEST_F(SurvivalScreen, JoinGivesBackWhatAStoppedServerLeftInTheGrid) {
  // The join has already made the grid 2x2, so it is widened by hand to the crafting table's 3x3
  // before it is filled.
  engine::Player& p = testing::join_on_floor(w);
  p.inventory().set_width("craft", 3);
  p.inventory().set_size("craft", 9);
  for (int i = 0; i < 9; ++i)
    p.inventory().set_stack("craft", i, engine::ItemStack("vkr_core:cobble", i + 1));
  // Saves while the player is still in the game, so the stored grid holds all nine stacks;
  // reopening without a shutdown then skips the leaving that could have emptied it.
  ASSERT_TRUE(s().save());
  ASSERT_TRUE(w.world().reopen_without_shutdown());
  engine::Player& again = testing::join_on_floor(w);
  EXPECT_TRUE(again.inventory().is_empty("craft"));
  EXPECT_EQ(again.inventory().get_size("craft"), 4);
  // The stacks of 1 to 9 add up to 45. Shrinking to four slots before giving back would keep only
  // 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(count_of(again, "main", "vkr_core:cobble"), 45);
}

// A rebuild of the screen while the crafting table's 3x3 grid is in use (here an armor
// change) gives back what lies in slots 5 to 9 before the grid shrinks: nothing is lost,
// whether it fits into the main list or flies out.
TEST_F(SurvivalScreen, ARebuildDuringA3x3GridLosesNothing) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "main list full" : "room in the main list");
    // Each pass builds its own world instead of using the fixture's, so the second does not start
    // with the first one's items or armor.
    testing::SurvivalWorld world;
    ASSERT_TRUE(world.ok());
    engine::Server& srv = world.server();
    engine::Player& p = testing::join_on_floor(world);
    testing::clear_dropped_items(world);
    p.inventory().set_width("craft", 3);
    p.inventory().set_size("craft", 9);
    for (int i = 0; i < 9; ++i)
      p.inventory().set_stack("craft", i, engine::ItemStack("vkr_core:cobble", i + 1));
    // Placed before fill_main, which fills only empty slots and therefore leaves the helmet where
    // the move expects it.
    p.inventory().set_stack("main", 0, engine::ItemStack("gearward:helmet_iron"));
    if (full) fill_main(p);
    // Putting on the helmet is what triggers the rebuild while the grid still has nine slots.
    ASSERT_TRUE(srv.inventories().inventory_move(
        p, "current_player", "main", 0, "standalone:" + armor_mirror_name("ana"), "armor", 1));
    // The grid shrinks only when every stack past the fourth slot was given back, so size 4 also
    // shows that none was refused.
    EXPECT_EQ(p.inventory().get_size("craft"), 4);
    int total = count_of(p, "craft", "vkr_core:cobble") + count_of(p, "main", "vkr_core:cobble");
    // Dropped stacks are turned back from their item strings to get their counts. Adding grid,
    // main list and drops makes the check independent of where a stack ended up: 10 from slots 1
    // to 4 and 35 from slots 5 to 9.
    for (const engine::ObjectRef& o : dropped_near(srv, p))
      total += srv.registry().make_stack(itemstring_of(o)).get_count();
    EXPECT_EQ(total, 45);
    // Slots 1 to 4 stay in the grid.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.inventory().get_stack("craft", i).get_count(), i + 1);
  }
}

}  // namespace
}  // namespace survival
