/*
 * Checks the general help once it is registered in a running world, and the text parser on its
 * own. The fixture builds a fresh world and joins one player for each of its tests, which then
 * read categories and entries through doc() and open pages as that player. The galleries are
 * compared with fixed lists in both directions, so adding or removing a picture means changing the
 * tables here. The parser test needs no world: it feeds lines and a logger straight to
 * parse_texts.
 */
#include "survival/HELP/vkr_doc_basics/vkr_doc_basics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/players/form_state.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// The help core and the general help; a player "ana" has just joined.
class BasicHelp : public ::testing::Test {
 protected:
  // A world that failed to start ends the set-up here with its start error. GoogleTest then skips
  // the test body, so no test runs with a null player.
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    player = &w.join("ana");
  }
  Doc& doc() { return *w.game().doc; }
  // Gives the picture names of an entry in gallery order. An unknown entry gives the same empty
  // list as one without pictures; the tables below expect at least one picture for each entry they
  // name, so a missing entry still fails there.
  std::vector<std::string> pictures(const std::string& cid, const std::string& eid) {
    std::vector<std::string> out;
    const Doc::EntryDef* e = doc().get_entry_definition(cid, eid);
    if (!e) return out;
    for (const DocGalleryImage& image : gallery_images(e->data.get("images")))
      out.push_back(image.image);
    return out;
  }
  // Counts the elements of one kind in the form that "ana" has open at this moment. Without an
  // open form the count is 0.
  size_t shown(const std::string& kind) {
    size_t n = 0;
    if (const engine::OpenForm* f = w.server().screens().open_form("ana"))
      for (const engine::FormElement& e : f->elements)
        if (e.kind == kind) ++n;
    return n;
  }

  // The world must outlive the player pointer, which is taken from join() and not deleted here.
  testing::SurvivalWorld w{testing::up_to("vkr_doc_basics")};
  engine::Player* player = nullptr;
};

TEST_F(BasicHelp, EntriesAreListedInTheirFixedOrderAndAllVisibleFromTheStart) {
  struct Case {
    const char* category;
    const char* name;
    const char* first_title;
    const char* last_title;
  };
  const Case cases[] = {{"basics", "Basics", "Quick start", "Terrivox"},
                        {"advanced", "Advanced usage", "Creative Mode", "Online help"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    const Doc::CategoryDef* def = doc().get_category_definition(c.category);
    // Fatal on failure, because def is dereferenced from here on.
    ASSERT_TRUE(def);
    EXPECT_EQ(def->name, c.name);
    EXPECT_FALSE(def->hide_entries_by_default);
    // The window's order is the fixed list, which names every entry of the category once.
    const std::vector<std::string> order = doc().get_sorted_entry_names(c.category);
    EXPECT_EQ(order, def->sorting_data);
    std::vector<std::string> registered;
    // The ids are collected in the iteration order of the entries and compared with a sorted copy
    // of the fixed list, so this relies on the entries being kept in ascending order of id.
    for (const auto& [eid, entry] : doc().category(c.category)->entries) registered.push_back(eid);
    std::vector<std::string> listed = def->sorting_data;
    std::sort(listed.begin(), listed.end());
    // Equality catches three mistakes at once: an entry missing from the fixed list, a listed id
    // that was never registered, and an id listed twice, which would make the list longer than the
    // set of entries.
    EXPECT_EQ(registered, listed);
    // front() and back() below are undefined on an empty list, so the test must stop here.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(doc().get_entry_definition(c.category, order.front())->name, c.first_title);
    EXPECT_EQ(doc().get_entry_definition(c.category, order.back())->name, c.last_title);
    for (const std::string& eid : order) {
      // Nothing has been revealed to the player by the test, so each entry has to be visible right
      // after joining.
      EXPECT_TRUE(doc().entry_revealed("ana", c.category, eid)) << eid;
      EXPECT_FALSE(
          doc().get_entry_definition(c.category, eid)->data.get("text").as_string().empty())
          << eid;
    }
    EXPECT_EQ(doc().get_hidden_count("ana", c.category), 0);
  }
  // The general help stands first and last among the categories.
  EXPECT_EQ(doc().category_order().front(), "basics");
  EXPECT_EQ(doc().category_order().back(), "advanced");
}

TEST_F(BasicHelp, GalleriesKeepTheirPicturesInOrder) {
  struct Case {
    const char* entry;
    std::vector<std::string> pictures;
  };
  const Case cases[] = {
      {"point", {"doc_basics_pointing.png"}},
      {"items", {"doc_basics_inventory_detail.png", "doc_basics_items_dropped.png"}},
      {"inventory", {"doc_basics_inventory.png"}},
      {"hotbar", {"doc_basics_hotbar.png", "doc_basics_hotbar_relations.png"}},
      {"tools", {"doc_basics_tools.png", "doc_basics_tools_mining.png"}},
      {"nodes", {"doc_basics_nodes.png"}},
      {"build", {"doc_basics_build.png"}},
      {"craft",
       {"doc_basics_craft_grid.png", "doc_basics_craft_shaped.png",
        "doc_basics_craft_shapeless_1.png", "doc_basics_craft_shapeless_2.png",
        "doc_basics_craft_repair.png", "doc_basics_craft_groups_1.png",
        "doc_basics_craft_groups_2.png", "doc_basics_craft_groups_3.png"}},
      {"minimap",
       {"doc_basics_minimap_map.png", "doc_basics_minimap_radar.png",
        "doc_basics_minimap_round.png"}},
      {"cam",
       {"doc_basics_camera_ego.png", "doc_basics_camera_behind.png",
        "doc_basics_camera_front.png"}},
      {"sneak", {"doc_basics_sneak.png"}},
      {"liquids",
       {"doc_basics_liquids_types.png", "doc_basics_liquids_renewable_1.png",
        "doc_basics_liquids_renewable_2.png", "doc_basics_liquids_nonrenewable.png",
        "doc_basics_liquids_range.png"}},
      {"light", {"doc_basics_light_torch.png", "doc_basics_light_test.png"}},
  };
  // The vectors are compared whole, so a swapped, missing or extra picture fails. All these
  // entries belong to "basics".
  for (const Case& c : cases) EXPECT_EQ(pictures("basics", c.entry), c.pictures) << c.entry;
  // Pictures whose names are ours: a fixed beginning and count.
  struct Prefixed {
    const char* entry;
    const char* prefix;
    size_t count;
  };
  for (const Prefixed& c : {Prefixed{"players", "doc_basics_players_", 3},
                            Prefixed{"terrivox", "doc_basics_gameplay_", 9}}) {
    const std::vector<std::string> got = pictures("basics", c.entry);
    EXPECT_EQ(got.size(), c.count) << c.entry;
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the name starts with the prefix.
    for (const std::string& p : got) EXPECT_EQ(p.rfind(c.prefix, 0), 0u) << p;
  }
  EXPECT_EQ(pictures("basics", "players").front(), "doc_basics_players_flat.png");
  // Every other entry has no gallery and gives its page to the text.
  for (const char* cid : {"basics", "advanced"})
    for (const auto& [eid, entry] : doc().category(cid)->entries) {
      // The reverse check: an entry with pictures that no table above names fails, and so does a
      // named entry without pictures.
      const bool gallery = !pictures(cid, eid).empty();
      bool listed = eid == "players" || eid == "terrivox";
      // One side is made a std::string because comparing two plain character pointers would
      // compare addresses, not text.
      for (const Case& c : cases)
        listed = listed || (cid == std::string("basics") && eid == c.entry);
      EXPECT_EQ(gallery, listed) << cid << "/" << eid;
    }
}

// The craft entry has eight pictures, so at three a page the first two pages are full and a third
// would hold two.
TEST_F(BasicHelp, TheCraftingPageShowsThreePicturesAPage) {
  doc().show_entry("ana", "basics", "craft");
  EXPECT_EQ(shown("image"), 3u);
  // Presses the "next" button of the entry form as the player. It has to be accepted, or the count
  // below would still be that of the first page.
  ASSERT_TRUE(
      w.server().screens().submit_form(*player, "doc:entry", {{"doc_button_gallery_next", ">"}}));
  EXPECT_EQ(shown("image"), 3u);
  // A page without pictures has none.
  doc().show_entry("ana", "basics", "quick_start");
  EXPECT_EQ(shown("image"), 0u);
}

// Six entries begin in these lines and four of them are broken, each in its own way: no id, no
// title, no text, an unknown line. The sound ones stand first and last, which shows that parsing
// goes on after a bad entry.
TEST(BasicHelpTexts, MalformedEntriesAreLoggedAndLeftOut) {
  engine::Logger log;
  const std::vector<std::string> lines = {
      "# a comment",
      "stray text",
      "=== basics good",
      "title: Good",
      "image: a.png",
      "text:",
      "First line.",
      "",
      "=== basics",
      "title: No id",
      "text:",
      "x",
      "=== basics untitled",
      "text:",
      "x",
      "=== basics textless",
      "title: No text",
      "=== basics odd",
      "title: Odd",
      "colour: red",
      "text:",
      "x",
      "=== advanced last",
      "title: Last",
      "text:",
      "One.",
      "• Two.",
      "",
      "",
  };
  const std::vector<vkr_doc_basics::TextEntry> got =
      vkr_doc_basics::parse_texts(lines, "t.txt", log);
  // Fatal, since got[0] and got[1] are read next.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].entry_id, "good");
  EXPECT_EQ(got[0].images, std::vector<std::string>{"a.png"});
  // The empty line before the next "===" is not part of the text. The last entry below ends in two
  // empty lines, and both are dropped as well.
  EXPECT_EQ(got[0].lines, std::vector<std::string>{"First line."});
  EXPECT_EQ(got[1].category_id, "advanced");
  EXPECT_EQ(got[1].lines, (std::vector<std::string>{"One.", "• Two."}));
  // Line numbers count from 1 and include comments and empty lines. A missing title or text is
  // reported at the line where the entry begins (13 and 16), an unknown line at its own place
  // (20).
  for (const char* line : {"t.txt:2: text outside an entry", "t.txt:9: an entry begins with",
                           "t.txt:13: no title", "t.txt:16: no text", "t.txt:20: unknown line"})
    EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
}  // namespace survival
