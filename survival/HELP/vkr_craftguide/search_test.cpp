#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Items = std::vector<std::string>;

// Registers an item under its name with a colon in front; the colon is not part of the final name,
// since the tests look the items up without it.
void item(engine::Server& s, const std::string& name, const std::string& description,
          engine::Groups groups = {}) {
  engine::ItemDef def;
  def.name = ":" + name;
  def.description = description;
  def.groups = std::move(groups);
  s.registry().register_craft_item(def);
}

// "srch:" has 5 characters and the tail 59, which makes exactly kMaxQueryChars; a longer query
// beginning with this name is cut down to the name itself.
const std::string kLongName = "srch:" + std::string(59, 'a');  // 64 characters

// Items made to tell the matching rules apart; the searches run over these alone.
const Items kSearched = {"srch:wood_block", "srch:thing", "srch:abcwo", "srch:planks",
                         "srch:planks_oak", "srch:board", "srch:stone", "srch:plus",
                         "srch:star",       kLongName};

testing::SurvivalWorldOptions search_world() {
  testing::SurvivalWorldOptions o;
  // Progressive mode would register a recipe filter, and with a recipe filter present search
  // results are not cached, so the cache tests need it off.
  o.settings[vkr_craftguide::kProgressiveSetting] = "false";
  o.game_packages = {{"srch", [](Game& game) {
                        engine::Server& s = game.server();
                        item(s, "srch:wood_block", "Block");
                        item(s, "srch:thing", "Dark Wood");
                        item(s, "srch:abcwo", "Od thing");  // "wood" across the junction
                        item(s, "srch:planks", "Planks", {{"wood", 1}});
                        item(s, "srch:planks_oak", "Planks of oak", {{"wood", 1}});
                        item(s, "srch:board", "Oak Board", {{"wood", 1}, {"flammable", 1}});
                        item(s, "srch:stone", "Stone", {{"stone", 1}});
                        item(s, "srch:plus", "+groups= sign");
                        item(s, "srch:star", "W.od");
                        item(s, kLongName, "Long");
                      }}};
  return o;
}

class RecipeBookSearch : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so book() is not used on a world that
  // failed to start.
  void SetUp() override { ASSERT_TRUE(w.ok()) << w.server().start_error(); }
  VkrCraftguide& book() { return *w.game().vkr_craftguide; }
  // Each call starts from a new record, so only the book's cache can link one search to the next.
  Items search(const std::string& query, const Items& raw = kSearched) {
    BookRecord record;
    record.filter = query;
    record.items_raw = raw;
    book().search(record);
    return record.items;
  }
  testing::SurvivalWorld w{search_world()};
};

TEST_F(RecipeBookSearch, TextAndFilterTerms) {
  struct Case {
    std::string query;
    Items found;
  };
  // Results are compared in order, so the expected items follow kSearched. "wood" does not find
  // the planks, whose group is not part of the searched text. "planks " with its blank matches
  // only "srch:planks_oakplanks of oak", because "srch:planksplanks" has no blank. A term naming
  // an unregistered filter finds nothing, and a term without values is searched as plain text.
  const Case cases[] = {
      // The item name, the lower-cased description, and across their junction.
      {"wood", {"srch:wood_block", "srch:thing", "srch:abcwo"}},
      {"+groups=wood", {"srch:planks", "srch:planks_oak", "srch:board"}},
      {"+groups=wood,flammable", {"srch:board"}},
      {"planks+groups=wood", {"srch:planks", "srch:planks_oak"}},
      // The text part keeps its blank.
      {"planks +groups=wood", {"srch:planks_oak"}},
      // A later term of the same filter replaces the earlier one.
      {"+groups=wood +groups=stone", {"srch:stone"}},
      {"+colour=red", {}},
      {"+groups=", {"srch:plus"}},
      // Plain substrings: no pattern characters.
      {"w.od", {"srch:star"}},
      {"wo*d", {}},
      {"", kSearched},
      // Only the first 64 characters of a query are searched.
      {kLongName + "zzzz", {kLongName}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.query), c.found) << c.query;
}

TEST_F(RecipeBookSearch, RepeatedTextsComeFromTheCacheOnlyWithoutRecipeFilters) {
  using State = VkrCraftguide::CacheState;
  // The first search only marks the text as seen; the second stores its result, and the third is
  // answered from it even though its raw list is empty.
  EXPECT_EQ(search("wood").size(), 3u);
  EXPECT_EQ(book().search_cache_state("wood"), State::Seen);
  EXPECT_EQ(search("wood").size(), 3u);
  EXPECT_EQ(book().search_cache_state("wood"), State::Stored);
  // From the cache: the stored list, whatever the raw list is now.
  EXPECT_EQ(search("wood", {}), (Items{"srch:wood_block", "srch:thing", "srch:abcwo"}));

  // This filter lets everything through, so its mere presence is what keeps results out of the
  // cache. Three searches would otherwise be enough to store one.
  book().add_recipe_filter("keep", [](const BookRecipes& r, const std::string&) { return r; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(search("planks").size(), 2u);
  EXPECT_EQ(book().search_cache_state("planks"), State::Absent);
}

TEST_F(RecipeBookSearch, TheCacheKeepsTheMostRecentlyUsedTexts) {
  using State = VkrCraftguide::CacheState;
  const size_t limit = vkr_craftguide::kMaxCachedSearches;
  search("keep");
  search("keep");
  // With "keep" already in the cache, these limit - 1 texts fill it exactly: for a limit of 256
  // they are q1 to q255. Nothing is dropped yet.
  for (size_t i = 1; i < limit; ++i) search("q" + std::to_string(i));
  search("keep");  // used again: now the most recent
  // One text too many drops the least recently used. Without the repeated search that would be
  // "keep"; now it is q1, and q2 remains.
  search("one more");
  EXPECT_EQ(book().search_cache_state("keep"), State::Stored);
  EXPECT_EQ(book().search_cache_state("q1"), State::Absent);
  EXPECT_EQ(book().search_cache_state("q2"), State::Seen);
  EXPECT_EQ(book().search_cache_state("one more"), State::Seen);
  // Only the first 64 characters are the key.
  const std::string long_text(200, 'x');
  search(long_text);
  EXPECT_EQ(book().search_cache_state(long_text.substr(0, 64)), State::Seen);
}

// Example items of group ingredients, with stand-ins of the compass and stairs packages
// (the game's clock and compass left out).
testing::SurvivalWorldOptions group_world(bool compass) {
  testing::SurvivalWorldOptions o;
  o.without = {"vkr_clock", "vkr_compass", "vkr_stairs", "vkrx_stairs"};
  o.insert_before = "vkr_craftguide";
  if (compass)
    o.inserted.push_back(engine::testing::test_package("vkr_compass", [](engine::Server& s) {
      item(s, "vkr_compass:5", "Compass", {{"compass", 1}});
      item(s, "vkr_compass:18", "Compass", {{"compass", 1}});
    }));
  else
    o.inserted.push_back(engine::testing::test_package("test_frames", [](engine::Server& s) {
      item(s, "vkr_compass:5", "Compass", {{"compass", 1}});
      item(s, "vkr_compass:18", "Compass", {{"compass", 1}});
    }));
  o.inserted.push_back(engine::testing::test_package("vkr_stairs", [](engine::Server& s) {
    // Registered first, so that only the table makes the oak stair the example.
    item(s, "vkr_stairs:stair_birch", "Birch Stairs", {{"wood_stairs", 1}});
    item(s, "vkr_stairs:stair_wood", "Oak Stairs", {{"wood_stairs", 1}});
  }));
  o.inserted.push_back(engine::testing::test_package("test", [](engine::Server& s) {
    item(s, "test:blue_dye", "Blue Dye", {{"dye", 1}});
    item(s, "test:both", "Both", {{"gx", 1}, {"gy", 1}});
  }));
  return o;
}

TEST(RecipeBookGroups, ExampleItems) {
  testing::SurvivalWorldOptions o = group_world(true);
  // Leaves "test:blue_dye" to stand for the dye group.
  o.without.push_back("vkr_dye");  // the table's dye stays unregistered
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const VkrCraftguide& book = *w.game().vkr_craftguide;
  struct Case {
    Items groups;
    const char* example;
  };
  const Case cases[] = {
      {{"stick"}, "vkr_core:stick"},
      {{"tree"}, "vkr_core:tree"},
      {{"wood"}, "vkr_core:wood"},
      {{"wood_stairs"}, "vkr_stairs:stair_wood"},
      {{"compass"}, "vkr_compass:18"},
      // The table's dye is not registered: any item of the group.
      {{"dye"}, "test:blue_dye"},
      {{"gx", "gy"}, "test:both"},
      {{"wood", "no_such_group"}, ""},
      {{"clock"}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(book.groups_to_item(c.groups), c.example) << c.groups.front();
  EXPECT_EQ(book.group_name("wood"), "Any wood planks");
  EXPECT_EQ(book.group_name("wood_stairs"), "Any wooden stairs");
  EXPECT_EQ(book.group_name("stone"), "");
}

TEST(RecipeBookGroups, WithoutTheCompassPackageAnyFrameStandsForTheGroup) {
  testing::SurvivalWorld w(group_world(false));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  // Frame 5 is registered before frame 18 and is taken here; with the compass package loaded the
  // same pair gives 18.
  EXPECT_EQ(w.game().vkr_craftguide->groups_to_item({"compass"}), "vkr_compass:5");
}

}  // namespace
}  // namespace survival
