/*
 * Plays the creative package from a player's side: a fixture loads a tutorial world with extra
 * test items, joins the player "ana" and lets the tests press screen buttons, move stacks, punch,
 * dig and place. The outcome is read back from places that can differ, chiefly the screen's parsed
 * text, the standalone list and the stored record. The mode must be set before the world loads,
 * because the hand, the place hook and the drop handling are registered at load, while the guards
 * of the list and the trash read it at each call.
 */
#include "tutorial/creative/creative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/forms/form.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/screens.h"
#include "engine/world/entities.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

// Inventory locations as the moves and the screen write them; standalone_inventory() takes the
// same name without the prefix. The list's name ends in the player's, so the fixture has to join
// "ana".
constexpr const char* kList = "standalone:creative_ana";
constexpr const char* kTrash = "standalone:creative_trash";

// Items to page through and to find: 50 and 48 entries of two families, items shown and
// hidden by their group, one without a description, and a block that drops three pieces.
engine::PackageSpec test_items() {
  return engine::testing::test_package("ct", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    auto craft = [&reg](std::string name, std::string description, engine::Groups groups = {}) {
      engine::ItemDef def;
      def.name = std::move(name);
      def.description = std::move(description);
      def.groups = std::move(groups);
      reg.register_craft_item(std::move(def));
    };
    // Numbering from 100 keeps three digits, so the sort by name is also the numeric order. With
    // 24 to a page, 50 entries fill two pages and leave 2 on a third, while 48 end exactly on a
    // page boundary.
    for (int i = 0; i < 50; ++i) craft("ct:fifty_" + std::to_string(100 + i), "page entry");
    for (int i = 0; i < 48; ++i) craft("ct:fortyeight_" + std::to_string(100 + i), "page entry");
    craft("ct:hidden", "hidden thing", {{"not_in_creative_inventory", 1}});
    craft("ct:shown", "shown thing", {{"not_in_creative_inventory", 2}});
    craft("ct:nameless", "");
    craft("ct:slab", "Big STONE Slab");
    engine::NodeDef wooden = engine::testing::test_block("ct:crate", {{"creative_breakable", 1}});
    wooden.description = "wooden crate";
    reg.register_block(std::move(wooden));
    engine::NodeDef ore = engine::testing::test_block("ct:ore", {{"crumbly", 3}});
    ore.description = "ore";
    ore.drop = std::string("ct:slab 3");
    reg.register_block(std::move(ore));
    // Eighteen blocks, six groups by three ratings, each in a single dig group, so that digging
    // one proves the hand's ability for exactly that group and rating.
    for (const char* g :
         {"crumbly", "cracky", "snappy", "choppy", "oddly_breakable_by_hand", "creative_breakable"})
      for (int rating = 1; rating <= 3; ++rating) {
        engine::NodeDef def = engine::testing::test_block(
            "ct:" + std::string(g) + "_" + std::to_string(rating), {{g, rating}});
        def.description = "dig test";
        reg.register_block(std::move(def));
      }
  });
}

testing::TutorialWorldOptions options(bool creative) {
  testing::TutorialWorldOptions o;
  o.settings = {{"creative_mode", creative ? "true" : "false"}};
  o.extra = {test_items()};
  return o;
}

// What the creative screen shows: the list's start, the page indicator, the tab and the
// search field's text.
struct Shown {
  // Stays -1 when the screen holds no creative list, as on the crafting screen; 0 is a real first
  // page.
  int start = -1;
  std::string page, pages;
  int tab = 0;
  std::string field;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "start " << s.start << ", page " << s.page << " " << s.pages << ", tab " << s.tab
            << ", field \"" << s.field << "\"";
}

class CreativeInventory : public ::testing::Test {
 protected:
  void SetUp() override { start(true); }
  // May be called again within a test: the new world replaces the one from SetUp, and p then
  // points at the new world's player.
  void start(bool creative) {
    w = std::make_unique<testing::TutorialWorld>(options(creative));
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w, "ana");
  }
  engine::Server& s() { return w->server(); }
  engine::Inventories& inv() { return s().inventories(); }
  Creative& creative() { return *w->game().creative; }
  // The empty form name means the inventory screen, the one on_form_submit answers. True does not
  // show that the creative package acted on the submission: it is also returned outside creative
  // mode, where the handler leaves at once.
  bool submit(engine::Fields fields) { return s().screens().submit_form(*p, "", fields); }
  // Presses the search button; its value is ignored, as the handler checks just for the field's
  // presence.
  void search(const std::string& text) {
    ASSERT_TRUE(submit({{"creative_search", "?"}, {"creative_filter", text}}));
  }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    if (engine::Inventory* list = inv().standalone_inventory("creative_ana"))
      for (const engine::ItemStack& st : list->get_list("main")) out.push_back(st.get_name());
    return out;
  }
  bool listed(const std::string& item) {
    const std::vector<std::string> e = entries();
    return std::find(e.begin(), e.end(), item) != e.end();
  }
  // A missing item fails the test and yields the list's size, one past the last slot.
  int slot_of(const std::string& item) {
    const std::vector<std::string> e = entries();
    auto it = std::find(e.begin(), e.end(), item);
    EXPECT_NE(it, e.end()) << item << " is not listed";
    return static_cast<int>(it - e.begin());
  }
  std::string screen() { return s().screens().inventory_form(*p); }
  // Rebuilds the visible state from the form text, so it checks what the player sees rather than
  // what the record holds. Elements that are absent leave their defaults.
  Shown shown() {
    Shown out;
    for (const engine::FormElement& e : engine::parse_form(screen())) {
      if (e.kind == "list" && e.arg(0) == kList) out.start = static_cast<int>(*e.integer(4));
      if (e.kind == "table" && e.arg(2) == "pagenum") {
        // The indicator is a table whose cells 1 and 3 hold the page number and the total, the
        // latter with its slash, as in "/ 3".
        const std::vector<std::string> cells = e.items(3);
        out.page = cells.at(1);
        out.pages = cells.at(3);
      }
      if (e.kind == "tabs") out.tab = static_cast<int>(*e.integer(3));
      if (e.kind == "field" && e.arg(2) == "creative_filter") out.field = e.arg(4);
    }
    return out;
  }

  std::unique_ptr<testing::TutorialWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(CreativeInventory, PageButtonsWrapAroundTheList) {
  struct Press {
    const char* button;
    Shown after;
  };
  struct Row {
    const char* filter;
    std::vector<Press> presses;
  };
  // Presses build on one another within a row. With 50 entries, back from 0 wraps to 48 (48 / 24 +
  // 1 = page 3), and forward from there would reach 72, past the end, so it returns to 0. With 48
  // entries, back from 0 must land on 24, since a page starting at 48 would be empty. An empty
  // list stays at 0 and shows page 1 of 0.
  const Row rows[] = {
      {"ct:fifty",
       {{"creative_prev", {48, "3", "/ 3", 2, "ct:fifty"}},
        {"creative_next", {0, "1", "/ 3", 2, "ct:fifty"}},
        {"creative_next", {24, "2", "/ 3", 2, "ct:fifty"}},
        {"creative_prev", {0, "1", "/ 3", 2, "ct:fifty"}}}},
      {"ct:fortyeight",
       {{"creative_prev", {24, "2", "/ 2", 2, "ct:fortyeight"}},
        {"creative_next", {0, "1", "/ 2", 2, "ct:fortyeight"}}}},
      {"matches nothing",
       {{"creative_prev", {0, "1", "/ 0", 2, "matches nothing"}},
        {"creative_next", {0, "1", "/ 0", 2, "matches nothing"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    search(row.filter);
    EXPECT_EQ(shown().start, 0);
    for (const Press& press : row.presses) {
      SCOPED_TRACE(press.button);
      ASSERT_TRUE(submit({{press.button, "x"}}));
      EXPECT_EQ(shown(), press.after);
    }
  }
}

TEST_F(CreativeInventory, SearchMatchesNamesAndLowerCasedDescriptions) {
  search("Stone");
  EXPECT_EQ(creative().record("ana")->filter, "stone");
  EXPECT_EQ(shown().field, "stone");
  EXPECT_TRUE(listed("default:stone"));   // by its name
  EXPECT_TRUE(listed("default:cobble"));  // "cobblestone"
  EXPECT_TRUE(listed("ct:slab"));         // "Big STONE Slab"
  EXPECT_FALSE(listed("default:dirt"));
  for (const std::string& item : entries()) {
    const engine::ItemDef* def = s().registry().item(item);
    std::string description = def->description;
    for (char& c : description) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(item.find("stone") != std::string::npos ||
                description.find("stone") != std::string::npos)
        << item;
  }
  // The group hides only at rating 1; an item without a description is never listed.
  ASSERT_TRUE(submit({{"creative_clear", "X"}}));
  // Clearing stores an empty search, which differs from the absent filter of a fresh join.
  EXPECT_EQ(creative().record("ana")->filter, "");
  EXPECT_TRUE(listed("ct:shown"));
  EXPECT_FALSE(listed("ct:hidden"));
  EXPECT_FALSE(listed("ct:nameless"));
  EXPECT_FALSE(listed("air"));
  EXPECT_FALSE(listed(""));
}

TEST_F(CreativeInventory, TabsFilterWithTheLeadingWordOfTheSearchField) {
  // The search button uses the whole text, blank included, and "wooden crate" does not contain
  // "wooden bars".
  search("wooden bars");
  EXPECT_FALSE(listed("ct:crate"));
  // Tab 3 lists blocks matching "wooden" only: the field's text is read back up to the blank.
  ASSERT_TRUE(submit({{"creative_tabs", "3"}}));
  // The list now follows "wooden" while the field keeps "wooden bars": a tab change passes the
  // read-back word to the list but leaves the stored filter alone, and the field shows the stored
  // one.
  EXPECT_EQ(shown(), (Shown{0, "1", "/ 1", 3, "wooden bars"}));
  EXPECT_TRUE(listed("ct:crate"));
  EXPECT_TRUE(listed("default:wood"));        // "wooden planks"
  EXPECT_FALSE(listed("default:pick_wood"));  // a tool, not a block
  // Tools, items and all: each tab its kind.
  ASSERT_TRUE(submit({{"creative_tabs", "4"}}));
  EXPECT_TRUE(listed("default:pick_wood"));  // "wooden pickaxe"
  EXPECT_FALSE(listed("ct:crate"));
  // The crafting tab has no search field: leaving it lists the tab without a filter while
  // the field shows the stored search again.
  ASSERT_TRUE(submit({{"creative_tabs", "1"}}));
  EXPECT_EQ(shown().tab, 1);
  EXPECT_EQ(shown().start, -1);  // no creative list on the crafting screen
  ASSERT_TRUE(submit({{"creative_tabs", "5"}}));
  // The page total depends on how many items are registered, so the screen's own value is filled
  // in and the comparison leaves it open.
  EXPECT_EQ(shown(), (Shown{0, "1", shown().pages, 5, "wooden bars"}));
  EXPECT_TRUE(listed("ct:slab"));
  EXPECT_TRUE(listed("default:book"));
  EXPECT_FALSE(listed("default:stone"));
}

TEST_F(CreativeInventory, ClosingAppliesNoSearchAndKeepsTheCraftingScreen) {
  search("dirt");
  const std::vector<std::string> before = entries();
  // Enter in the search field closes the screen: only the search button searches.
  ASSERT_TRUE(submit({{"creative_filter", "stone"}, {"key_enter", "true"}, {"quit", "true"}}));
  // The handler looks at "quit" before the other fields and returns, so the typed "stone" reaches
  // neither the list nor the record.
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(creative().record("ana")->filter, "dirt");
  // Closing the crafting screen sets it again.
  ASSERT_TRUE(submit({{"creative_tabs", "1"}}));
  ASSERT_TRUE(submit({{"quit", "true"}}));
  EXPECT_EQ(shown().tab, 1);
}

TEST_F(CreativeInventory, TheScreenReadsBackWhatItShows) {
  struct Row {
    const char* typed;
    int start;
    int tab;
    CreativeScreenState read;
  };
  // The filter is read as the leading run of letters, digits, _ and :, so "a;b,c[d]" gives "a" and
  // a leading blank gives nothing. Start and tab must still be read correctly with such
  // punctuation in the field.
  const Row rows[] = {
      {"stone", 24, 3, {"stone", 24, 3}},
      {"wooden bars", 0, 2, {"wooden", 0, 2}},
      {"default:stone_with_coal", 48, 5, {"default:stone_with_coal", 48, 5}},
      {"a;b,c[d]", 0, 4, {"a", 0, 4}},
      {" leading blank", 0, 2, {"", 0, 2}},
      {"", 0, 2, {"", 0, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    search(row.typed);
    // Start and tab are set directly, whatever the length of the list; the filter has no parameter
    // here and comes from the search just stored. The page number follows from the start: 48 / 24
    // + 1 = 3.
    creative().set_creative_formspec(*p, row.start, row.start / 24 + 1, row.tab);
    EXPECT_EQ(Creative::read_back(screen(), "ana"), row.read);
  }
  creative().set_crafting_formspec(*p);
  EXPECT_EQ(Creative::read_back(screen(), "ana"), (CreativeScreenState{"", 0, 1}));
  // Without a tab header, as in an empty text, the tab is absent rather than 0.
  EXPECT_EQ(Creative::read_back("", "ana"), (CreativeScreenState{"", 0, std::nullopt}));
}

TEST_F(CreativeInventory, TakingIsEndlessAndTheTrashDestroys) {
  const int i = slot_of("default:stone");
  s().log().clear();
  ASSERT_TRUE(inv().inventory_move(*p, kList, "main", i, "current_player", "main", 3));
  ASSERT_TRUE(inv().inventory_move(*p, kList, "main", i, "current_player", "main", 4));
  // allow_take answers -1, so the slot still holds the stone after two takes.
  EXPECT_EQ(entries()[static_cast<size_t>(i)], "default:stone");
  EXPECT_EQ(p->inventory().get_stack("main", 4).to_string(), "default:stone");
  EXPECT_EQ(w->world().log_count("ana takes \"default:stone\" from creative inventory",
                                 engine::LogLevel::Action),
            2u);
  // Nothing goes into the list, by a move or a shift-click.
  EXPECT_FALSE(inv().inventory_move(*p, "current_player", "main", 3, kList, "main", i));
  EXPECT_FALSE(inv().inventory_move(*p, "current_player", "main", 3, kList, "main", 0));
  EXPECT_EQ(p->inventory().get_stack("main", 3).to_string(), "default:stone");
  // The trash destroys a stack.
  p->inventory().set_stack("main", 5, engine::ItemStack("default:dirt", 30));
  ASSERT_TRUE(inv().inventory_move(*p, "current_player", "main", 5, kTrash, "main", 0));
  EXPECT_TRUE(p->inventory().get_stack("main", 5).is_empty());
  EXPECT_TRUE(inv().standalone_inventory("creative_trash")->is_empty("main"));
  // The guards read the mode each time.
  s().settings().set("creative_mode", "false");
  EXPECT_FALSE(inv().inventory_move(*p, kList, "main", i, "current_player", "main", 6));
  EXPECT_FALSE(inv().inventory_move(*p, kList, "main", 0, kList, "main", 1));
  EXPECT_FALSE(inv().inventory_move(*p, "current_player", "main", 3, kTrash, "main", 0));
  EXPECT_EQ(p->inventory().get_stack("main", 3).to_string(), "default:stone");
  // Another player's creative list is out of reach.
  s().settings().set("creative_mode", "true");
  engine::Player& bo = w->join("bo", {1, 0.5, 1});
  EXPECT_FALSE(inv().inventory_move(bo, kList, "main", i, "current_player", "main", 0));
}

TEST_F(CreativeInventory, TheHandDigsEveryGroupAtOnceFromTen) {
  for (const char* g :
       {"crumbly", "cracky", "snappy", "choppy", "oddly_breakable_by_hand", "creative_breakable"})
    for (int rating = 1; rating <= 3; ++rating) {
      const std::string name = "ct:" + std::string(g) + "_" + std::to_string(rating);
      SCOPED_TRACE(name);
      s().map().set_block({2, 1, 2}, {name, 0, 0});
      const testing::DigOutcome dig = testing::dig_as_player(*w, *p, {2, 1, 2});
      EXPECT_TRUE(dig.dug);
      EXPECT_EQ(dig.time, 0);
    }
  // Reach 10: a block 9 away.
  s().map().set_block({0, 1, 9}, {"default:dirt", 0, 0});
  EXPECT_TRUE(testing::dig_as_player(*w, *p, {0, 1, 9}).dug);
}

TEST_F(CreativeInventory, TheHandHitsTenForAFullPunchOfHalfASecond) {
  engine::Player& bo = w->join("bo", {1.5, 0.5, 0});
  engine::ObjectRef bo_ref = bo.weak_from_this().lock();
  struct Row {
    double wait;
    double health_after;
  };
  // Damage grows with the time since the last punch, up to the full 10 at 0.5 seconds: no wait
  // gives 0, and 0.25 gives 10 * 0.25 / 0.5 = 5. The rows share bo's health, so the last one takes
  // the remaining 5 and stops at 0.
  const Row rows[] = {{0, 10}, {0.25, 5}, {0.5, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.wait);
    w->step_seconds(row.wait);
    ASSERT_TRUE(s().interact().primary(*p, engine::PointedThing::obj(bo_ref)));
    EXPECT_EQ(bo.health(), row.health_after);
  }
}

TEST_F(CreativeInventory, PlacingKeepsTheStack) {
  testing::wield(*p, engine::ItemStack("default:dirt", 5));
  testing::look_at(*p, {2, 0.5, 2});
  ASSERT_TRUE(s().interact().secondary(*p, s().interact().pointed_from_player(*p)));
  // Checks that the block was really placed; otherwise the unchanged stack below would prove
  // nothing.
  EXPECT_EQ(s().map().get_block({2, 1, 2}).name, "default:dirt");
  EXPECT_EQ(p->wielded().to_string(), "default:dirt 5");
}

TEST_F(CreativeInventory, DigsAddOneOfEachDropTheMainListLacks) {
  struct Row {
    const char* block;
    std::vector<engine::ItemStack> held;
    std::string drop;
    int count_after;
  };
  // The name decides, not the size of the held stack: with 40 cobble in the main list the dig adds
  // none, and with an empty list it adds one.
  const Row rows[] = {
      {"default:stone", {}, "default:cobble", 1},
      {"default:stone", {engine::ItemStack("default:cobble", 40)}, "default:cobble", 40},
      {"ct:ore", {}, "ct:slab", 1},  // drops three, adds one
      {"ct:ore", {engine::ItemStack("ct:slab", 2)}, "ct:slab", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.block + std::string(" ") + std::to_string(row.held.size()));
    // Empties the 32 slots, so that nothing added in an earlier row counts as already held.
    p->inventory().set_list("main", std::vector<engine::ItemStack>(32));
    for (size_t i = 0; i < row.held.size(); ++i)
      p->inventory().set_stack("main", static_cast<int>(i) + 10, row.held[i]);
    s().map().set_block({2, 1, 2}, {row.block, 0, 0});
    ASSERT_TRUE(testing::dig_as_player(*w, *p, {2, 1, 2}).dug);
    int count = 0;
    for (const engine::ItemStack& st : p->inventory().get_list("main"))
      if (st.get_name() == row.drop) count += st.get_count();
    EXPECT_EQ(count, row.count_after);
  }
  // A full main list loses the drop; a dig by nobody yields nothing; nothing lies in the world.
  p->inventory().set_list(
      "main", std::vector<engine::ItemStack>(32, engine::ItemStack("default:dirt", 99)));
  s().map().set_block({2, 1, 2}, {"ct:ore", 0, 0});
  ASSERT_TRUE(testing::dig_as_player(*w, *p, {2, 1, 2}).dug);
  s().map().set_block({3, 1, 2}, {"ct:ore", 0, 0});
  // No digger is passed, so the drop handler finds no player and returns; the block is still
  // removed.
  ASSERT_TRUE(s().interact().dig_block({3, 1, 2}));
  EXPECT_EQ(s().map().get_block({3, 1, 2}).name, "air");
  w->step();
  // A drop left in the world would show up here as an object that is no player.
  for (const engine::ObjectRef& o : s().entities().all_objects()) EXPECT_TRUE(o->is_player());
}

TEST_F(CreativeInventory, AJoinStartsOverOnAll) {
  search("dirt");
  ASSERT_TRUE(submit({{"creative_tabs", "3"}}));
  ASSERT_TRUE(s().players().leave("ana"));
  // Rejoining in the same world runs the join hook again, which replaces the record and builds the
  // list for tab 2. p has to be set anew to the player of this join.
  p = &w->join("ana", {0, 0.5, 0});
  EXPECT_EQ(creative().record("ana")->filter, std::nullopt);
  EXPECT_EQ(shown(), (Shown{0, "1", shown().pages, 2, ""}));
  EXPECT_TRUE(listed("default:dirt"));
  EXPECT_TRUE(listed("default:pick_wood"));
  EXPECT_TRUE(listed("default:book"));
  // The stored size drives the page turns, so it has to match the list that was built.
  EXPECT_EQ(creative().record("ana")->size, static_cast<int>(entries().size()));
}

TEST_F(CreativeInventory, OutsideCreativeModeOnlyTheRefusingTrashIsThere) {
  start(false);
  EXPECT_EQ(creative().record("ana"), nullptr);
  EXPECT_EQ(inv().standalone_inventory("creative_ana"), nullptr);
  // The join hook returns early outside creative mode, so the base screen stays.
  EXPECT_EQ(screen(), w->game().default_->gui_suvival_form);
  ASSERT_NE(inv().standalone_inventory("creative_trash"), nullptr);
  p->inventory().set_stack("main", 5, engine::ItemStack("default:dirt", 30));
  EXPECT_FALSE(inv().inventory_move(*p, "current_player", "main", 5, kTrash, "main", 0));
  // The buttons of the base screen are not this package's.
  ASSERT_TRUE(submit({{"teleport", "Teleport"}}));
  EXPECT_EQ(screen(), w->game().default_->gui_suvival_form);
  // The base hand: creative_breakable blocks stay, others take their time.
  s().map().set_block({2, 1, 2}, {"ct:creative_breakable_3", 0, 0});
  EXPECT_FALSE(testing::dig_as_player(*w, *p, {2, 1, 2}).started);
  s().map().set_block({2, 1, 2}, {"ct:ore", 0, 0});
  const testing::DigOutcome dig = testing::dig_as_player(*w, *p, {2, 1, 2});
  EXPECT_DOUBLE_EQ(dig.time, 0.7);
  ASSERT_TRUE(dig.dug);
  // Without the creative drop handling the digger gets the whole drop of three.
  EXPECT_EQ(p->inventory().get_stack("main", 0).to_string(), "ct:slab 3");
  // Placing uses the stack up.
  testing::wield(*p, engine::ItemStack("default:dirt", 5));
  testing::look_at(*p, {-2, 0.5, 2});
  ASSERT_TRUE(s().interact().secondary(*p, s().interact().pointed_from_player(*p)));
  // No hook keeps the stack in this mode, so placing one block turns 5 into 4.
  EXPECT_EQ(p->wielded().get_count(), 4);
}

}  // namespace
}  // namespace tutorial
