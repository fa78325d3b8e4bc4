/*
 * Drives the creative screen the way a client does: a player joins a test world, form fields are
 * submitted, and the outcome is compared. Most tests look at the same state from several sides,
 * namely the player's record (page, offset, filter), the contents of the creative list and the
 * elements of the built form, because on_fields has to keep them in step. Some tests write the
 * recorded offset directly, to start from a chosen page or to detect a rebuild. Expected lists
 * come from the inventory's own tab lists and search, apart from a few literal item names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_inventory/creative_test_support.h"

namespace survival {
namespace {

using namespace creative_test;
using namespace inventory_test;

constexpr int kPage = CreativeInventory::kPageSlots;

// Each test gets a new world and a new join of "ana", so no page, offset or filter carries over
// from one test to another.
class CreativeFields : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &w.join("ana");
  }
  // The empty default form name stands for the inventory screen, the only one that on_fields
  // handles.
  bool submit(const engine::Fields& fields, const std::string& form = "") {
    return w.server().screens().submit_form(*p, form, fields);
  }
  // Needs the join done in SetUp, as there is no record before it. Returns a reference so that
  // tests can also set the offset.
  CreativeRecord& rec() { return *creative_of(w).record("ana"); }
  Elements screen() { return inventory_elements(w.server(), *p); }
  std::vector<std::string> shown_list() { return creative_list(w, "ana"); }
  const std::vector<std::string>& list(const std::string& id) { return creative_of(w).list(id); }
  // Calls the same search as the screen does, so a comparison with it checks that the hits reach
  // the list, not that the matching is right.
  std::vector<std::string> hits(const std::string& text) {
    return creative_of(w).search(w.server().registry(), text);
  }

  testing::SurvivalWorld w{creative_options()};
  engine::Player* p = nullptr;
};

TEST_F(CreativeFields, JoinShowsTheSearchPageWithEveryItem) {
  EXPECT_EQ(rec().page, "nix");
  EXPECT_EQ(rec().start_i, 0);
  EXPECT_EQ(rec().filter, "");
  EXPECT_EQ(shown_list(), list("all"));
  const Elements e = screen();
  EXPECT_EQ(e.front().arg(0), "10,9.3");
  // An empty string means the field is there but blank; on the other tabs search_text gives no
  // value at all.
  EXPECT_EQ(search_text(e), "");
  EXPECT_EQ(shown_start(e, "ana"), 0);
  EXPECT_TRUE(has_label(e, "Search Items"));
  EXPECT_TRUE(find_element(e, "enterclose", 0, "suche"));
  EXPECT_EQ(find_element(e, "enterclose", 0, "suche")->arg(1), "false");
  EXPECT_EQ(find_element(e, "bgimage", 2, "crafting_inventory_creative.png").has_value(), true);
  const Elements rings = of_kind(e, "ring");
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(rings[0].arg(0), "standalone:creative_ana");
  EXPECT_EQ(rings[1].arg(0), "current_player");
  EXPECT_EQ(rings[2].arg(0), "standalone:trash");
}

TEST_F(CreativeFields, AnotherTabFillsTheListAndBecomesThePage) {
  // The ten tabs that share one branch of on_fields; "nix" and "inv" have their own. Each differs
  // from the page before it, so none is skipped as the current tab.
  const char* tabs[] = {"blocks", "deco",  "redstone", "rail", "misc",
                        "food",   "tools", "combat",   "mobs", "matr"};
  for (const char* tab : tabs) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(submit({{tab, ""}}));
    EXPECT_EQ(rec().page, tab);
    EXPECT_EQ(shown_list(), list(tab));
    const Elements e = screen();
    EXPECT_EQ(shown_start(e, "ana"), 0);
    EXPECT_FALSE(search_text(e)) << "only the search page has the search field";
    int active = 0;
    // Compares only the start of the texture name, so an active tab still counts when something
    // follows the name.
    for (const engine::FormElement& img : of_kind(e, "image"))
      if (img.arg(2).rfind("crafting_creative_active.png", 0) == 0) ++active;
    EXPECT_EQ(active, 1);
  }
}

// The current tab of the first five of either row again: no rebuild, nothing changes.
TEST_F(CreativeFields, TheCurrentTabAgainChangesNothing) {
  const char* tabs[] = {"blocks", "deco",  "redstone", "rail", "misc",
                        "food",   "tools", "combat",   "mobs", "matr"};
  for (const char* tab : tabs) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(submit({{tab, ""}}));
    rec().start_i = 7;  // a rebuild would start from the first item again
    const std::string before = w.server().screens().inventory_form(*p);
    ASSERT_TRUE(submit({{tab, ""}}));
    EXPECT_EQ(rec().start_i, 7);
    EXPECT_EQ(w.server().screens().inventory_form(*p), before);
    EXPECT_EQ(shown_list(), list(tab));
  }
  // The survival page too.
  ASSERT_TRUE(submit({{"inv", ""}}));
  EXPECT_EQ(rec().page, "inv");
  // If the screen were rebuilt, the survival page's item count of 0 would turn the offset into 0 -
  // 45 and then 0, so a 3 that survives proves the early return.
  rec().start_i = 3;
  ASSERT_TRUE(submit({{"inv", ""}}));
  EXPECT_EQ(rec().start_i, 3);
}

// The search tab always starts over with every item and an empty search field; the
// record keeps the last search text.
TEST_F(CreativeFields, TheSearchTabResetsTheListAndTheField) {
  ASSERT_TRUE(submit({{"suche", "stone"}, {"key_enter", "true"}, {"enter_field", "suche"}}));
  EXPECT_EQ(shown_list(), hits("stone"));
  EXPECT_EQ(search_text(screen()), "stone");
  EXPECT_EQ(rec().filter, "stone");
  // Both fields arrive together and the tab wins: the list is refilled with everything and the
  // shown filter stays empty. The record keeps "stone" because only a non-empty search writes it.
  ASSERT_TRUE(submit({{"nix", ""}, {"suche", "stone"}}));
  EXPECT_EQ(rec().page, "nix");
  EXPECT_EQ(shown_list(), list("all"));
  EXPECT_EQ(search_text(screen()), "");
  EXPECT_EQ(rec().filter, "stone");
}

TEST_F(CreativeFields, SearchSubmissions) {
  struct Row {
    const char* text;
    std::vector<std::string> want;
  };
  // "(" and "%" must match as plain characters, and "STONE" must find what "stone" does. The row
  // without hits has to stay last, because the checks after the loop read the screen it leaves.
  const Row rows[] = {
      {"stone", hits("stone")}, {"STONE", hits("stone")}, {"(", {"test:paren"}},
      {"%", {"test:percent"}},  {"", list("all")},        {"no such thing anywhere", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_TRUE(submit({{"blocks", ""}}));  // from another page
    // The search field is on the search page only.
    ASSERT_TRUE(submit({{"nix", ""}}));
    // Starts on a second page so that an offset wrongly kept by the search would show.
    rec().start_i = 45;
    ASSERT_TRUE(submit({{"suche", r.text}}));
    EXPECT_EQ(rec().page, "nix");
    EXPECT_EQ(shown_list(), r.want);
    EXPECT_EQ(rec().start_i, 0);
    const Elements e = screen();
    EXPECT_EQ(shown_start(e, "ana"), 0);
    EXPECT_EQ(search_text(e), r.text);
  }
  // A search without hits: page 1 of one page, an empty list.
  const Elements e = screen();
  // With no items there is still one page, so the thumb fills the whole track: height 4.5 at the
  // top position 2.23.
  std::optional<engine::FormElement> thumb =
      find_element(e, "image", 2, "vkr_inventory_slider.png");
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->arg(0), "9.033,2.23");
  EXPECT_EQ(thumb->arg(1), "0.78,4.5");
}

// Scrolling before the first page or past the last keeps the page.
TEST_F(CreativeFields, ScrollingStaysWithinThePages) {
  ASSERT_TRUE(submit({{"blocks", ""}}));
  const int n = static_cast<int>(list("blocks").size());
  ASSERT_GT(n, kPage);
  // Offset of the last page that holds an item: 100 items give 99 / 45 = 2, so 90, while exactly
  // 90 items give 45 and not an empty third page.
  const int last = (n - 1) / kPage * kPage;
  struct Row {
    int from;
    const char* button;
    int to;
  };
  // With 100 items, going back from 0 gives -45, corrected to 0, and going on from 90 gives 135,
  // corrected to 90.
  const Row rows[] = {
      {0, "creative_prev", 0},
      {0, "creative_next", kPage},
      {last, "creative_next", last},
      {kPage, "creative_prev", 0},
      {last, "creative_prev", last - kPage},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.button) + " from " + std::to_string(r.from));
    rec().start_i = r.from;
    ASSERT_TRUE(submit({{r.button, ""}}));
    EXPECT_EQ(rec().start_i, r.to);
    EXPECT_EQ(rec().page, "blocks");
    const Elements e = screen();
    EXPECT_EQ(shown_start(e, "ana"), r.to);
    // For 100 items there are 3 pages, so the thumb is 4.5 / 3 = 1.5 high, and at offset 45 its
    // top is 1.5 x 1 x 0.8713125 + 2.23, about 3.537.
    const int pages = (n - 1) / kPage + 1;
    const double height = 4.5 / pages;
    const double top = height * (r.to / kPage) * 0.8713125 + 2.23;
    std::optional<engine::FormElement> thumb =
        find_element(e, "image", 2, "vkr_inventory_slider.png");
    ASSERT_TRUE(thumb);
    EXPECT_NEAR(*thumb->number(0, 1), top, 1e-9);
    EXPECT_NEAR(*thumb->number(1, 1), height, 1e-9);
  }
}

// Scrolling on the search page keeps the search result and the search text.
TEST_F(CreativeFields, ScrollingKeepsTheSearch) {
  ASSERT_TRUE(submit({{"suche", "test"}}));
  const std::vector<std::string> found = shown_list();
  ASSERT_GT(static_cast<int>(found.size()), kPage);
  // The search text comes along with the button. The button stops it from starting a new search,
  // which would go back to offset 0, but the shown filter is still taken from it.
  ASSERT_TRUE(submit({{"creative_next", ""}, {"suche", "test"}}));
  EXPECT_EQ(shown_list(), found);
  EXPECT_EQ(rec().start_i, kPage);
  EXPECT_EQ(search_text(screen()), "test");
}

// Both submissions are accepted, yet on_fields returns before it reads the tab: first because of
// "quit", then because the form name is not empty.
TEST_F(CreativeFields, SubmissionsOutsideTheInventoryScreenAreIgnored) {
  ASSERT_TRUE(submit({{"blocks", ""}}));
  // Closing the inventory screen.
  ASSERT_TRUE(submit({{"food", ""}, {"quit", "true"}}));
  EXPECT_EQ(rec().page, "blocks");
  // Another form that happens to carry a tab's field.
  ASSERT_TRUE(w.server().screens().show_form("ana", "other", "size[2,2]button[0,0;1,1;food;Food]"));
  ASSERT_TRUE(submit({{"food", ""}}, "other"));
  EXPECT_EQ(rec().page, "blocks");
  EXPECT_EQ(shown_list(), list("blocks"));
}

}  // namespace
}  // namespace survival
