/*
 * Checks the tabs of the creative screen, the sorting of items into tab lists and the item search.
 * One test joins a player and reads the tabs from the form; the others ask CreativeInventory
 * directly, as its lists are built at load and need no player. Made-up "test:" items cover the
 * edge cases of the grouping rules, beside real items from the game's packages. A last test loads
 * a world outside creative mode and expects no creative inventory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_inventory/creative_test_support.h"

namespace survival {
namespace {

using namespace creative_test;
using namespace inventory_test;

// The order in which add_tabs draws the buttons, so the first six are the upper row and the last
// six the lower one.
constexpr const char* kTabIds[] = {"blocks", "deco",  "redstone", "rail", "misc", "nix",
                                   "food",   "tools", "combat",   "mobs", "matr", "inv"};
// The tabs that items are sorted into. "nix" and "inv" get no items of their own, and "all" is
// checked separately, since it holds every listed item.
constexpr const char* kLists[] = {"blocks", "deco",  "redstone", "rail", "misc",
                                  "food",   "tools", "combat",   "mobs", "matr"};

class CreativeTabs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  bool in_list(const std::string& list, const std::string& item) {
    const std::vector<std::string>& l = creative_of(w).list(list);
    return std::find(l.begin(), l.end(), item) != l.end();
  }
  // Returns a set, so a row can name the expected lists in any order.
  std::set<std::string> lists_holding(const std::string& item) {
    std::set<std::string> out;
    for (const char* l : kLists)
      if (in_list(l, item)) out.insert(l);
    return out;
  }
  testing::SurvivalWorld w{creative_options()};
};

TEST_F(CreativeTabs, TwelveTabsInScreenOrder) {
  engine::Player& p = w.join("ana");
  const Elements e = inventory_elements(w.server(), p);
  std::vector<std::string> tabs;
  // The fourth part of an item button is its field name, here the tab id.
  for (const engine::FormElement& b : of_kind(e, "itembutton")) tabs.push_back(b.arg(3));
  EXPECT_EQ(tabs, std::vector<std::string>(std::begin(kTabIds), std::end(kTabIds)));
  struct Row {
    const char* id;
    const char* title;
    const char* icon;
    const char* place;  // of the tab picture
  };
  // The places follow from column and row: "misc" is in column 4, at -0.24 + 4 * 1.25 = 4.76, and
  // "tools" in column 1, at 1.01.
  const Row rows[] = {
      {"blocks", "Building Blocks", "vkr_core:brick_block", "-0.24,-0.25"},
      {"misc", "Miscellaneous", "vkr_buckets:bucket_lava", "4.76,-0.25"},
      {"nix", "Search Items", "vkr_compass:compass", "8.94,-0.25"},
      {"food", "Foodstuffs", "vkr_core:apple", "-0.24,8.12"},
      {"tools", "Tools", "vkr_core:axe_iron", "1.01,8.12"},
      {"combat", "Combat", "vkr_core:sword_gold", "2.26,8.12"},
      {"inv", "Survival Inventory", "vkr_chests:chest", "8.94,8.12"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    std::optional<engine::FormElement> b = find_element(e, "itembutton", 3, r.id);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->arg(2), r.icon);
    EXPECT_EQ(tooltip_of(e, r.id), r.title);
    // Tab pictures carry no name, so they are found by position. The marker over the icon is inset
    // by 0.125 and cannot be mistaken for one.
    std::optional<engine::FormElement> pic = find_element(e, "image", 0, r.place);
    ASSERT_TRUE(pic);
    const bool lower = std::string(r.place).find("8.12") != std::string::npos;
    // A join opens the search page, so "nix" is the one active tab.
    const std::string base = std::string(r.id) == "nix" ? "crafting_creative_active.png"
                                                        : "crafting_creative_inactive.png";
    EXPECT_EQ(pic->arg(2), lower ? base + "^[transformFY" : base);
  }
  // The icons of the tools and combat tabs are the iron axe and the golden sword.
  EXPECT_EQ(w.server().registry().make_stack("vkr_core:axe_iron").get_name(), "vkr_tools:axe_iron");
  EXPECT_EQ(w.server().registry().make_stack("vkr_core:sword_gold").get_name(),
            "vkr_tools:sword_gold");
}

// Covers each sorting rule with at least one item, and the exclusions with items that have to end
// up in "misc" or in no list.
TEST_F(CreativeTabs, EachItemJoinsTheListsItsGroupsName) {
  struct Row {
    const char* item;
    std::set<std::string> lists;
  };
  const Row rows[] = {
      {"test:brew_food", {"misc"}},  // food, but a brewing item
      {"test:brew_eatable", {"food"}},
      {"test:plain_food", {"food"}},
      {"test:dig_only", {"tools"}},  // a tool profile without hit damage
      {"test:hitter", {"misc"}},
      {"test:egg", {"mobs"}},
      {"test:egg_two", {"misc"}},  // spawn_egg counts only as 1
      {"test:cap", {"combat"}},
      {"test:mask", {"misc"}},  // non-combat armor
      {"test:saddle", {"combat"}},
      {"test:arrowish", {"combat"}},
      {"test:both", {"blocks", "deco"}},
      {"test:plain", {"misc"}},
      {"test:signal", {"redstone"}},
      {"test:wire", {"redstone"}},
      {"test:cart", {"rail"}},
      {"test:dust", {"matr"}},
      {"test:hidden", {}},
      {"test:nameless", {}},
      {"vkr_core:stone", {"blocks"}},
      {"vkr_crafting_table:crafting_table", {"deco"}},
      {"vkr_tools:pick_iron", {"tools"}},
      {"vkr_tools:sword_iron", {"combat"}},
      {"vkr_core:apple", {"food"}},
      {"vkr_core:stick", {"matr"}},
      {"gearward:helmet_iron", {"combat"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    // Without this, a misspelt or unregistered item would pass the rows that expect no list at
    // all.
    ASSERT_NE(w.server().registry().item(r.item), nullptr);
    EXPECT_EQ(lists_holding(r.item), r.lists);
    // A listed item falls back to "misc", so it is in at least one list; being in none therefore
    // means it must be missing from "all" too.
    EXPECT_EQ(in_list("all", r.item), !r.lists.empty());
  }
}

TEST_F(CreativeTabs, ListsAreSortedAndHoldOnlyListedItems) {
  const engine::Registry& reg = w.server().registry();
  // Counted from the registry, so the size check below notices a listed item that "all" lacks.
  size_t listed = 0;
  for (const engine::ItemDef* def : reg.registered_items())
    if (CreativeInventory::listed(*def)) ++listed;
  EXPECT_EQ(creative_of(w).list("all").size(), listed);
  // These names have no ':' and are turned away by listed() whatever their groups or description.
  for (const char* reserved : {"air", "ignore", "unknown", ""})
    EXPECT_FALSE(in_list("all", reserved)) << reserved;
  for (const char* id : {"all", "blocks", "deco", "redstone", "rail", "misc", "food", "tools",
                         "combat", "mobs", "matr"}) {
    SCOPED_TRACE(id);
    const std::vector<std::string>& l = creative_of(w).list(id);
    EXPECT_TRUE(std::is_sorted(l.begin(), l.end()));
    // In a sorted list equal names are neighbours, so this finds any duplicate.
    EXPECT_EQ(std::adjacent_find(l.begin(), l.end()), l.end()) << "no item twice";
    for (const std::string& item : l) {
      const engine::ItemDef* def = reg.item(item);
      ASSERT_NE(def, nullptr) << item;
      EXPECT_FALSE(def->description.empty()) << item;
      EXPECT_EQ(def->group("not_in_creative_inventory"), 0) << item;
    }
  }
}

// Compares each search with a result worked out here item by item, and also names some hits that
// must be among them.
TEST_F(CreativeTabs, SearchMatchesNamesAndDescriptionsLiterally) {
  const engine::Registry& reg = w.server().registry();
  // A lowercase of the test's own, so that a mistake in the one search uses is not repeated in the
  // expected result.
  auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t;
  };
  struct Row {
    const char* text;
    // Guards against the search and the expected list both missing an item. The rows for "." and
    // "[a-z]*" name none and rest on the exact comparison alone.
    std::vector<std::string> must;  // among the hits
  };
  const Row rows[] = {
      {"stone", {"vkr_core:stone", "vkr_core:cobble", "test:shouting"}},  // "Cobblestone", "STONE"
      {"StOnE", {"vkr_core:stone", "test:shouting"}},
      {"(", {"test:paren"}},
      {"%", {"test:percent"}},
      {"(round)", {"test:paren"}},
      {".", {}},
      {"[a-z]*", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const std::vector<std::string> hits = creative_of(w).search(reg, r.text);
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end()));
    for (const std::string& m : r.must)
      EXPECT_NE(std::find(hits.begin(), hits.end(), m), hits.end()) << m;
    // Exactly the listed items holding the text.
    const std::string want = lower(r.text);
    // Built by walking "all", which is sorted, so the comparison below checks the order of the
    // hits as well.
    std::vector<std::string> expected;
    for (const std::string& item : creative_of(w).list("all"))
      if (lower(item).find(want) != std::string::npos ||
          lower(engine::strip_colors(reg.item(item)->description)).find(want) != std::string::npos)
        expected.push_back(item);
    EXPECT_EQ(hits, expected);
  }
  // The golden apple's coloured description holds "(" only in its invisible colour escape.
  EXPECT_EQ(creative_of(w).search(reg, "("), std::vector<std::string>{"test:paren"});
  // The item name holds no "golden apple", so this hit comes from the description, with the space
  // matched as typed.
  EXPECT_EQ(creative_of(w).search(reg, "golden apple"),
            std::vector<std::string>{"vkr_core:apple_gold"});
  EXPECT_TRUE(creative_of(w).search(reg, "no such thing anywhere").empty());
}

// Outside creative mode the package has no creative inventory at all.
TEST(CreativeInventoryLoad, OnlyInCreativeMode) {
  // The argument switches creative mode off for this world, which is why the test does not use the
  // fixture.
  testing::SurvivalWorld w(creative_options(false));
  ASSERT_TRUE(w.ok());
  // Both the creative inventory and the trash are set up by load_creative_inventory, so finding
  // neither shows that it did not run.
  EXPECT_EQ(w.game().vkr_inventory->creative(), nullptr);
  EXPECT_EQ(w.server().inventories().standalone_inventory("trash"), nullptr);
}

}  // namespace
}  // namespace survival
