/*
 * Drives the anvil through the same server calls a player's actions take: opening it, moving
 * stacks between inventories and submitting the name field. The tests then read the slots, block
 * metadata, map, sound log and dropped items. They share a fixture that builds a world with one
 * player and one anvil, and replaces the anvil's random draw with a fixed number. Table tests
 * reuse that world from case to case, so what a case must not inherit is reset at the top of the
 * loop.
 */
#include "survival/ITEMS/vkr_anvils/vkr_anvils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/support.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kPick = "vkr_tools:pick_iron";
constexpr const char* kIngot = "vkr_core:iron_ingot";
constexpr const char* kBook = "vkr_books:written_book";
constexpr const char* kBanner = "vkr_banners:banner_item_white";

class Anvil : public ::testing::Test {
 protected:
  // The world is built here, but its start is checked in SetUp, where a failed assertion can end
  // the test before the player or anvil is touched.
  Anvil() : w(testing::with_standins()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
    place(kAnvil);
    no_damage();
  }
  // Sets a fresh block of the given level. The metadata check matters because inv() dereferences
  // the metadata without testing it.
  void place(const char* name) {
    map().set_block(pos, engine::Node{name, 0, 0});
    ASSERT_TRUE(map().find_meta(pos));
  }
  // A draw of 100 is above the chance for a use, so taking results leaves the anvil whole. It
  // would not protect against a long fall, as the 20-block case shows.
  void no_damage() { draw(100); }
  // Every later draw returns `n`, whatever range is asked for, until this is called again.
  void draw(int64_t n) {
    w.game().vkr_anvils->random = [n](int64_t, int64_t) { return n; };
  }
  engine::Map& map() { return w.server().map(); }
  engine::Inventory& inv() { return map().meta(pos)->inventory(); }
  std::string slot(const char* list, int i = 0) { return inv().get_stack(list, i).to_string(); }
  // Points at the anvil's top face and uses it. The helpers that move stacks or submit a name call
  // this first, so each acts on a freshly opened anvil.
  void open() {
    w.server().interact().secondary(*p,
                                    engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
  }
  // The player opens the anvil and moves a stack from a main slot into an input slot.
  bool put(int input, const std::string& item) {
    // Main slots 10 and 11 serve inputs 0 and 1, clear of slot 0, where take() puts the result.
    const int from = 10 + input;
    p->inventory().set_stack("main", from, w.server().registry().make_stack(item));
    open();
    return w.server().inventories().inventory_move(*p, "current_player", "main", from, loc, "input",
                                                   input);
  }
  bool type_name(const std::string& name) {
    open();
    return w.server().screens().submit_form(*p, "", {{"name", name}});
  }
  // Takes `count` (0: all) of the output into the main list's first slot.
  bool take(int count = 0) {
    open();
    // Emptied first, so that what a test finds in this slot came from this take and not from an
    // earlier case.
    p->inventory().set_stack("main", 0, engine::ItemStack());
    return w.server().inventories().inventory_move(*p, loc, "output", 0, "current_player", "main",
                                                   0, count);
  }
  engine::ItemStack output() { return inv().get_stack("output", 0); }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
  const engine::v3i pos{3, 1, 0};
  // The inventory location spells out the coordinates of `pos`; the two must change together.
  const std::string loc = "block:(3,1,0)";
};

TEST_F(Anvil, RepairsByMaterialOrASecondTool) {
  struct Case {
    const char* what;
    std::string a, b;
    std::string out;  // "" for nothing
    // What stays in the inputs after the result is taken, or the untouched inputs when there is no
    // result.
    std::string a_left, b_left;
  };
  const std::string pick = kPick, ingot = kIngot;
  // Wear 40000 needs three ingots, since two take off only 32768; five ingots therefore leave two.
  // At wear 60000 two ingots leave 60000 - 32768 = 27232. No name is typed in this test, so the
  // outputs carry no name.
  const Case cases[] = {
      {"three ingots mend 40000", pick + " 1 40000", ingot + " 3", pick, "", ""},
      {"five ingots: three used", pick + " 1 40000", ingot + " 5", pick, "", ingot + " 2"},
      {"material first", ingot + " 5", pick + " 1 40000", pick, ingot + " 2", ""},
      {"one ingot mends 10000", pick + " 1 10000", ingot + " 1", pick, "", ""},
      {"a partial stack goes as far as it can", pick + " 1 60000", ingot + " 2", pick + " 1 27232",
       "", ""},
      {"two pickaxes", pick + " 1 50000", pick + " 1 30000", pick + " 1 6600", "", ""},
      {"two undamaged pickaxes", pick, pick, "", pick, pick},
      {"an undamaged pickaxe and its material", pick, ingot + " 3", "", pick, ingot + " 3"},
      {"a wrong material", pick + " 1 40000", "vkr_core:gold_ingot 3", "", pick + " 1 40000",
       "vkr_core:gold_ingot 3"},
      {"two different tools", pick + " 1 40000", "vkr_tools:pick_stone 1 40000", "",
       pick + " 1 40000", "vkr_tools:pick_stone 1 40000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The slots are cleared directly, because cases without a result leave their inputs behind.
    inv().set_list("input", {engine::ItemStack(), engine::ItemStack()});
    ASSERT_TRUE(put(0, c.a));
    ASSERT_TRUE(put(1, c.b));
    EXPECT_EQ(output().to_string(), c.out);
    // Nothing is taken where no output is expected, so the slot checks below also prove that a
    // refused combination uses up nothing.
    if (!c.out.empty()) {
      ASSERT_TRUE(take());
      EXPECT_EQ(p->inventory().get_stack("main", 0).to_string(), c.out);
    }
    EXPECT_EQ(slot("input", 0), c.a_left);
    EXPECT_EQ(slot("input", 1), c.b_left);
  }
}

TEST_F(Anvil, RenamesWithAColouredDescription) {
  ASSERT_TRUE(put(0, "vkr_core:dirt 64"));
  ASSERT_TRUE(type_name("Treasure"));
  engine::ItemStack out = output();
  EXPECT_EQ(out.get_count(), 64);
  EXPECT_EQ(out.meta().get_string("name"), "Treasure");
  EXPECT_EQ(out.meta().get_string("description"), engine::colorize("#FFFF4C", "Treasure"));
  // Renaming costs one input item for each one taken: 64 less 10 leaves 54. The output is worked
  // out again from the rest, still with the typed name.
  ASSERT_TRUE(take(10));
  EXPECT_EQ(p->inventory().get_stack("main", 0).get_count(), 10);
  EXPECT_EQ(inv().get_stack("input", 0).get_count(), 54);
  EXPECT_EQ(output().get_count(), 54);
  EXPECT_EQ(output().meta().get_string("name"), "Treasure");
}

TEST_F(Anvil, TypedNamesAreCutToThirtyBytesOnACharacterBoundary) {
  struct Case {
    std::string typed, kept;
  };
  const std::string a29(29, 'a');
  // The limit counts bytes, not characters. With 29 letters before it, the two-byte é would end at
  // byte 31, so it is dropped whole and 29 bytes remain. The three-byte € leaves room for 27 of
  // the 28 letters.
  const Case cases[] = {
      {std::string(40, 'x'), std::string(30, 'x')},
      {a29 + "\xC3\xA9", a29},  // é would be split after its first byte
      {a29 + "b\xC3\xA9", a29 + "b"},
      {"\xE2\x82\xAC" + std::string(28, 'c'), "\xE2\x82\xAC" + std::string(27, 'c')},
  };
  // The dirt is never taken, so one stack serves each case, and its own empty name differs from
  // each typed one.
  ASSERT_TRUE(put(0, "vkr_core:dirt 3"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(type_name(c.typed));
    EXPECT_EQ(map().find_meta(pos)->get_string("set_name"), c.kept);
    EXPECT_EQ(output().meta().get_string("name"), c.kept);
    // The form text kept in the metadata must show the cut name too, not the one typed.
    EXPECT_NE(map().find_meta(pos)->get_string("formspec").find(c.kept), std::string::npos);
  }
}

TEST_F(Anvil, ClearingOrRepeatingANameAndItemsThatKeepTheirs) {
  const engine::ItemDef* banner = w.server().registry().item(kBanner);
  ASSERT_TRUE(banner);
  const vkr_anvils::GenerateDescription* generate = vkr_anvils::kGenerateDescription.get(*banner);
  ASSERT_TRUE(generate && *generate);
  // Builds a stack as the anvil would have left it, with both the name and its coloured
  // description, and returns it as an item string that put() accepts.
  auto named = [this](const std::string& item, const std::string& name) {
    engine::ItemStack s = w.server().registry().make_stack(item);
    s.meta().set_string("name", name);
    s.meta().set_string("description", engine::colorize("#FFFF4C", name));
    return s.to_string();
  };
  // The expected description comes from running the banner's own generator on the same named
  // stack, so the test does not depend on its wording.
  engine::ItemStack rebuilt = w.server().registry().make_stack(named(kBanner, "Flag"));
  (*generate)(rebuilt);

  struct Case {
    const char* what;
    std::string item, typed;
    bool output;
    std::string description;
  };
  const Case cases[] = {
      {"a written book keeps its name", kBook, "Diary", false, ""},
      {"a banner's name cleared", named(kBanner, "Flag"), "", true,
       rebuilt.meta().get_string("description")},
      {"dirt's name cleared", named("vkr_core:dirt 2", "Soil"), "", true, ""},
      {"the same name again", named("vkr_core:dirt 2", "Soil"), "Soil", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inv().set_list("input", {engine::ItemStack(), engine::ItemStack()});
    // The second slot is used with the first left empty, which covers renaming from either input.
    ASSERT_TRUE(put(1, c.item));
    // An empty name has to be submitted as well, because the anvil still holds the name typed in
    // the case before.
    ASSERT_TRUE(type_name(c.typed));
    EXPECT_EQ(output().is_empty(), !c.output) << output().to_string();
    if (!c.output) continue;
    EXPECT_EQ(output().meta().get_string("name"), "");
    EXPECT_EQ(output().meta().get_string("description"), c.description);
  }
}

TEST_F(Anvil, MovingTheResultIntoTheEmptyInputUsesUpTheOther) {
  ASSERT_TRUE(put(0, "vkr_core:dirt 64"));
  ASSERT_TRUE(type_name("Heap"));
  ASSERT_EQ(output().get_count(), 64);
  // Set only after the inputs and name are in place, so that the move below is what damages the
  // anvil.
  draw(12);  // the use damages the anvil
  open();
  // The output goes into the anvil's own free input. The 64 dirt in input 0 are used up, and the
  // named stack then counts as an input with nothing left to change.
  ASSERT_TRUE(w.server().inventories().inventory_move(*p, loc, "output", 0, loc, "input", 1));
  EXPECT_EQ(slot("input", 0), "");
  EXPECT_EQ(inv().get_stack("input", 1).meta().get_string("name"), "Heap");
  EXPECT_EQ(inv().get_stack("input", 1).get_count(), 64);
  EXPECT_TRUE(output().is_empty()) << "the named stack has the name already";
  EXPECT_EQ(map().get_block(pos).name, kAnvilDamage1);
  // Into a filled input slot, or into the output, nothing moves.
  inv().set_list("input", {engine::ItemStack(), engine::ItemStack()});
  ASSERT_TRUE(put(0, std::string(kPick) + " 1 40000"));
  ASSERT_TRUE(put(1, std::string(kIngot) + " 3"));
  // An output must be there, or the refusals below could be put down to an empty source slot.
  ASSERT_FALSE(output().is_empty());
  EXPECT_FALSE(w.server().inventories().inventory_move(*p, loc, "output", 0, loc, "input", 1));
  EXPECT_FALSE(w.server().inventories().inventory_move(*p, loc, "input", 0, loc, "output", 0));
  EXPECT_EQ(slot("input", 1), std::string(kIngot) + " 3");
}

TEST_F(Anvil, EachResultTakenMayDamageTheAnvil) {
  struct Case {
    const char* level;
    int64_t draw;
    const char* after;  // "air" when destroyed
    const char* sound;
  };
  // A draw of 12 is the highest that damages and 13 the lowest that spares. Each hit moves the
  // anvil one level, and a hit on the last level destroys it.
  const Case cases[] = {
      {kAnvil, 12, kAnvilDamage1, "default_dig_metal"},
      {kAnvil, 13, kAnvil, ""},
      {kAnvilDamage1, 1, kAnvilDamage2, "default_dig_metal"},
      {kAnvilDamage2, 12, "air", "default_dug_metal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " drawing " + std::to_string(c.draw));
    // Items thrown out near the anvil in an earlier case would otherwise be counted with this
    // one's.
    testing::clear_dropped_items(w);
    place(c.level);
    inv().set_list("input", {engine::ItemStack(), engine::ItemStack()});
    ASSERT_TRUE(put(0, std::string(kPick) + " 1 40000"));
    ASSERT_TRUE(put(1, std::string(kIngot) + " 5"));
    ASSERT_TRUE(type_name("Mended"));
    // The log runs on through the whole test, so only entries past this length belong to the take.
    const size_t sounds = w.server().screens().sound_log().items().size();
    draw(c.draw);
    ASSERT_TRUE(take());
    no_damage();
    EXPECT_EQ(map().get_block(pos).name, c.after);
    std::vector<std::string> heard;
    const auto& log = w.server().screens().sound_log().items();
    for (size_t i = sounds; i < log.size(); ++i)
      if (log[i].spec.name == "default_dig_metal" || log[i].spec.name == "default_dug_metal") {
        heard.push_back(log[i].spec.name);
        EXPECT_DOUBLE_EQ(log[i].spec.gain, 1.0);
        EXPECT_DOUBLE_EQ(log[i].distance, 16);
      }
    EXPECT_EQ(heard, *c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    if (std::string(c.after) == "air") {
      // The ingots left over are thrown out and the screen is closed.
      EXPECT_EQ(testing::dropped_items(w, pos, 2),
                std::vector<std::string>{std::string(kIngot) + " 2"});
      EXPECT_FALSE(w.server().screens().open_form("ana"));
    } else {
      // A damaged anvil keeps its remaining input and typed name.
      EXPECT_EQ(slot("input", 1), std::string(kIngot) + " 2");
      EXPECT_EQ(map().find_meta(pos)->get_string("set_name"), "Mended");
    }
  }
}

TEST_F(Anvil, LongFallsMayDamageIt) {
  struct Case {
    int depth;
    int64_t draw;
    const char* landed;
  };
  // The pairs fix the edge at five in a hundred for each block fallen: two blocks damage at 10 but
  // not 11, three at 15 but not 16. One block does no damage even at a draw of 1, and 20 blocks
  // damage even at 100, yet by one level only.
  const Case cases[] = {
      {1, 1, kAnvil},         {2, 10, kAnvilDamage1}, {2, 11, kAnvil},
      {3, 15, kAnvilDamage1}, {3, 16, kAnvil},        {20, 100, kAnvilDamage1},
  };
  const engine::v3i col{-3, 0, 3};
  // The active column reaches 24 blocks up, above the highest start at 21.
  w.world().activate_area(col, col + engine::v3i{0, 24, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " blocks drawing " + std::to_string(c.draw));
    // The anvil that landed in the last case is removed, or the next would come to rest on top of
    // it.
    map().remove_block(col + engine::v3i{0, 1, 0});
    // The anvil lands at height 1, so starting at 1 + depth makes it fall exactly `depth` blocks.
    const engine::v3i top = col + engine::v3i{0, 1 + c.depth, 0};
    map().set_block(top, {kAnvil});
    // A stack in the input shows that the inventory travels with the falling block and survives a
    // change of level.
    map().meta(top)->inventory().set_stack("input", 0, engine::ItemStack("vkr_core:dirt", 3));
    draw(c.draw);
    ASSERT_TRUE(w.server().support().check_single_support(top));
    // The time has to be enough for the longest fall, 20 blocks.
    w.step_seconds(3);
    EXPECT_EQ(map().get_block(col + (engine::v3i{0, 1, 0})).name, c.landed);
    EXPECT_EQ(map()
                  .find_meta(col + (engine::v3i{0, 1, 0}))
                  ->inventory()
                  .get_stack("input", 0)
                  .to_string(),
              "vkr_core:dirt 3");
  }
}

TEST_F(Anvil, DiggingDropsTheBlockOfItsLevelAndTheInputs) {
  place(kAnvilDamage1);
  ASSERT_TRUE(put(0, "vkr_core:dirt 7"));
  ASSERT_TRUE(type_name("Named"));
  // The output is filled on purpose: it is only a preview of the input, and dropping it too would
  // double the dirt.
  ASSERT_FALSE(output().is_empty());
  testing::wield(*p, engine::ItemStack(kPick));
  ASSERT_TRUE(testing::dig_as_player(w, *p, pos).dug);
  std::vector<std::string> drops = testing::dropped_items(w, pos, 2);
  // Sorted so that the comparison does not depend on the order in which items were dropped.
  std::sort(drops.begin(), drops.end());
  EXPECT_EQ(drops, (std::vector<std::string>{"vkr_anvils:anvil_damage_1", "vkr_core:dirt 7"}));
}

TEST_F(Anvil, ProtectedAnvilRefusesNamesAndSlots) {
  ASSERT_TRUE(put(0, "vkr_core:dirt 2"));
  struct Case {
    engine::Fields fields;
    bool stores;
    std::string name;
  };
  // The cases run in order on one anvil. Pressing the button with no name field stores an empty
  // name, while quitting leaves "Other" from the case before.
  const Case open_cases[] = {
      {{{"name", "Kept"}}, true, "Kept"},
      {{{"name_button", "Set Name"}}, true, ""},
      {{{"name", "Other"}, {"name_button", "Set Name"}}, true, "Other"},
      {{{"quit", "true"}}, false, "Other"},
  };
  for (const Case& c : open_cases) {
    open();
    ASSERT_TRUE(w.server().screens().submit_form(*p, "", c.fields));
    EXPECT_EQ(map().find_meta(pos)->get_string("set_name"), c.name);
  }
  // The check answers true for each position and player, which marks everything as protected.
  w.server().interact().set_protection_check([](engine::v3i, const std::string&) { return true; });
  const size_t violations = w.server().interact().protection_violations().size();
  open();
  w.server().screens().submit_form(*p, "", {{"name", "Stolen"}});
  EXPECT_EQ(map().find_meta(pos)->get_string("set_name"), "Other");
  // Exactly one violation is added, so opening a protected anvil records none and the refused name
  // records one.
  EXPECT_EQ(w.server().interact().protection_violations().size(), violations + 1);
  EXPECT_FALSE(put(1, "vkr_core:dirt 2"));
  EXPECT_EQ(slot("input", 1), "");
}

TEST_F(Anvil, HelpPageShowsBothCrushSentences) {
  DocItemsEntryData d;
  d.def = w.server().registry().item(kAnvil);
  ASSERT_TRUE(d.def);
  d.itemstring = kAnvil;
  d.usagehelp = doc_items::kUsagehelp.get(*d.def);
  DocItems& items = *w.game().doc->sub.items;
  // The page is joined from its parts in display order, so the search does not care which part
  // supplies the sentences.
  const std::string page = items.factoids_header(d, "nodes") + items.block_body(d) +
                           items.factoids_footer(d, "", "nodes");
  // By the formula a fall of 2 blocks deals 2 hit points, and the limit of 40 is reached at 21
  // blocks.
  EXPECT_NE(page.find("This block crushes any block it falls into.\nWhen this block falls deeper "
                      "than 1 block, it causes damage to any player it hits. The damage dealt is "
                      "B×2−2 hit points with B = number of blocks fallen. The damage can never be "
                      "more than 40 HP."),
            std::string::npos)
      << page;
  EXPECT_TRUE(w.game().doc->entry_exists("nodes", kAnvilDamage2));
}

}  // namespace
}  // namespace survival
