/*
 * Checks the recipe book's index by starting a whole game world with one extra package and then
 * reading the finished index. Each package adds its items and recipes while it loads, so they are
 * in place when the all-loaded hook builds the index. The tests cover which items are listed, how
 * usages and group cells are formed, where custom recipes go, and which registrations must make
 * the start fail. Nothing is shared between the worlds, so a test's content cannot affect another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::CraftRecipe;

// The name is registered with a leading colon, while recipes and lookups use it without one. The
// default leaves the item without groups.
void item(engine::Server& s, const std::string& name, const std::string& description,
          engine::Groups groups = {}) {
  engine::ItemDef def;
  def.name = ":" + name;
  def.description = description;
  def.groups = std::move(groups);
  s.registry().register_craft_item(def);
}

// The survival game with one more package, loaded after the book, that adds content.
testing::SurvivalWorldOptions with_package(std::function<void(Game&)> content) {
  testing::SurvivalWorldOptions o;
  // Set explicitly so that the expected lists do not depend on the setting's default.
  o.settings[vkr_craftguide::kProgressiveSetting] = "false";
  o.game_packages = {{"test", std::move(content)}};
  return o;
}

// Reduces recipes to their outputs in order, so a whole list can be compared at once. A fuel usage
// shows up as "".
std::vector<std::string> outputs(const BookRecipes& recipes) {
  std::vector<std::string> out;
  for (const BookRecipe& r : recipes) out.push_back(r.output);
  return out;
}

// Hidden, description-less and fuel-only items, with an ore that goes into some of them.
void hiding_content(Game& game) {
  engine::Server& s = game.server();
  engine::Crafting& c = s.crafting();
  // Nothing makes the ore, so only its burning time brings it into the index.
  item(s, "test:ore", "Ore");
  c.register_craft(CraftRecipe::fuel("test:ore", 7));
  // This and the next item differ in the rating: 1 hides, 2 does not.
  item(s, "test:hidden1", "Hidden", {{"not_in_craft_guide", 1}});
  c.register_craft(CraftRecipe::shapeless("test:hidden1", {"test:ore"}));
  item(s, "test:shown2", "Shown", {{"not_in_craft_guide", 2}});
  // Holds the ore twice, to show that a recipe is still listed once as a usage.
  c.register_craft(CraftRecipe::shapeless("test:shown2", {"test:ore", "test:stone", "test:ore"}));
  item(s, "test:nci", "Not in creative", {{"not_in_creative_inventory", 1}});
  c.register_craft(CraftRecipe::shaped("test:nci", {{"test:ore"}}));
  // Burning does not bring a hidden item into the index, but its time must be kept.
  c.register_craft(CraftRecipe::fuel("test:nci", 3));
  item(s, "test:nodesc", "");
  c.register_craft(CraftRecipe::shaped("test:nodesc", {{"test:ore", "test:ore"}}));
  item(s, "test:log", "Log");
  c.register_craft(CraftRecipe::fuel("test:log", 15));
  // Registered after the index is built: it never reaches it.
  s.hooks().all_loaded.push_back([&game] {
    // Would give the log a recipe if the index were built after this hook. The tests rely on the
    // log having none.
    game.vkr_craftguide->register_craft(
        {.type = "late", .width = 1, .items = {{{0, "test:ore"}}}, .output = "test:log"});
  });
}

TEST(RecipeBookIndex, HiddenItemsFuelOnlyItemsAndTheirUsages) {
  testing::SurvivalWorld w(with_package(hiding_content));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const VkrCraftguide& book = *w.game().vkr_craftguide;

  struct Case {
    const char* item;
    bool indexed;
  };
  // Covers each reason to leave an item out (either hiding group, no description) and each reason
  // to take it in (a recipe, a burning time).
  const Case cases[] = {
      {"test:shown2", true},  {"test:hidden1", false}, {"test:nci", false},
      {"test:nodesc", false}, {"test:log", true},      {"test:ore", true},
  };
  for (const Case& c : cases) {
    // The list and indexed() are checked separately, as both must give the same answer.
    const auto& items = book.init_items();
    EXPECT_EQ(std::find(items.begin(), items.end(), c.item) != items.end(), c.indexed) << c.item;
    EXPECT_EQ(book.indexed(c.item), c.indexed) << c.item;
  }

  // The ore goes into four recipes, but only the indexed output's recipe is its usage (once,
  // though it holds the ore twice), followed by its fuel usage.
  const BookRecipes& ore = book.usages_of("test:ore");
  // The recipes for the two hidden items and the one without a description are missing here. The
  // empty string is the fuel usage, which comes after the real recipes.
  ASSERT_EQ(outputs(ore), (std::vector<std::string>{"test:shown2", ""}));
  EXPECT_EQ(ore[0].type, "shapeless");
  EXPECT_EQ(ore[1].type, "fuel");

  // A hidden item that burns still has its burning time.
  EXPECT_EQ(book.burning_time("test:nci"), 3);
  EXPECT_EQ(book.burning_time("test:hidden1"), std::nullopt);

  // Burns but nothing makes it: its only usage is the fuel usage, which a click shows.
  EXPECT_TRUE(book.recipes_of("test:log").empty());
  const BookRecipes& log = book.usages_of("test:log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].type, "fuel");
  EXPECT_EQ(log[0].width, 1);
  EXPECT_EQ(log[0].items, (std::map<int, std::string>{{0, "test:log"}}));
  // The record starts out showing recipes. As the log has none, get_recipes has to switch it to
  // usages.
  BookRecord record;
  auto shown = book.get_recipes("test:log", record, "ana");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), 1u);
  EXPECT_TRUE(record.show_usages);
  // Not indexed: nothing to show.
  BookRecord other;
  EXPECT_FALSE(book.get_recipes("test:hidden1", other, "ana"));
  // The lookup gives up before it changes the record.
  EXPECT_FALSE(other.show_usages);
}

TEST(RecipeBookIndex, SortedByNameAndBuiltOnceWhenEverythingHasLoaded) {
  testing::SurvivalWorld w(with_package(hiding_content));
  ASSERT_TRUE(w.ok());
  const auto& items = w.game().vkr_craftguide->init_items();
  // The checks below would also pass on an empty list, so this one must stop the test first.
  ASSERT_FALSE(items.empty());  // before any step: built by the all-loaded hook
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  // In a sorted list equal names stand side by side, so finding no equal neighbours proves that no
  // item is listed twice.
  EXPECT_EQ(std::adjacent_find(items.begin(), items.end()), items.end());
  // Shows that the game's own items are indexed along with those of the test package.
  EXPECT_NE(std::find(items.begin(), items.end(), "vkr_core:wood"), items.end());
  // The custom recipe registered by a later all-loaded hook is not in the index.
  EXPECT_TRUE(w.game().vkr_craftguide->recipes_of("test:log").empty());
}

// A usage is shown with the looked-up item in place of the group. That replacement must happen in
// a copy, since the same recipe is also shown on the page of its output.
TEST(RecipeBookIndex, GroupIngredientsBecomeTheItemInTheUsageCopy) {
  testing::SurvivalWorld w(with_package([](Game& game) {
    engine::Server& s = game.server();
    engine::Crafting& c = s.crafting();
    item(s, "test:plankrow", "Plank row");
    c.register_craft(
        CraftRecipe::shaped("test:plankrow", {{"group:wood", "group:wood", "group:wood"}}));
    // Both groups of the gadget's cells admit this item; the first cell's is `gy`.
    item(s, "test:both", "Both", {{"gx", 1}, {"gy", 1}});
    // No recipe makes this item, so without a burning time it would not be indexed and would have
    // no usages to check.
    c.register_craft(CraftRecipe::fuel("test:both", 2));
    item(s, "test:gadget", "Gadget");
    // The cells run row by row: 0 is gy, 1 is gx, 2 is gx and 3 is gy.
    c.register_craft(
        CraftRecipe::shaped("test:gadget", {{"group:gy", "group:gx"}, {"group:gx", "group:gy"}}));
  }));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const VkrCraftguide& book = *w.game().vkr_craftguide;

  // Wood may be used in many of the game's recipes, so only the rows of the test's output are
  // compared.
  std::vector<BookRecipe> rows;
  for (const BookRecipe& r : book.usages_of("vkr_core:wood"))
    if (r.output == "test:plankrow") rows.push_back(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].items, (std::map<int, std::string>{
                               {0, "vkr_core:wood"}, {1, "vkr_core:wood"}, {2, "vkr_core:wood"}}));
  // The recipe itself keeps its group cells.
  EXPECT_EQ(book.recipes_of("test:plankrow")[0].items.at(0), "group:wood");

  std::vector<BookRecipe> gadgets;
  for (const BookRecipe& r : book.usages_of("test:both"))
    if (r.output == "test:gadget") gadgets.push_back(r);
  // One row although two different groups admit the item: a recipe is not repeated for each group.
  ASSERT_EQ(gadgets.size(), 1u);
  // Cell 0 comes first and picks gy, so cells 0 and 3 become the item. Cells 1 and 2 keep gx
  // although the item belongs to that group too.
  EXPECT_EQ(gadgets[0].items,
            (std::map<int, std::string>{
                {0, "test:both"}, {1, "group:gx"}, {2, "group:gx"}, {3, "test:both"}}));
}

// The custom output carries a count, which must be ignored when the recipe is matched to its item
// and kept when it is shown.
TEST(RecipeBookIndex, CustomRecipeWithACountIsListedAfterThePlatformsRecipes) {
  testing::SurvivalWorld w(with_package([](Game& game) {
    game.vkr_craftguide->register_craft_type("sawing",
                                             {.description = "Sawing", .icon = "test_saw.png"});
    game.vkr_craftguide->register_craft({.type = "sawing",
                                         .width = 1,
                                         .items = {{{0, "vkr_core:tree"}}},
                                         .output = "vkr_core:wood 4"});
  }));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const VkrCraftguide& book = *w.game().vkr_craftguide;
  const BookRecipes& wood = book.recipes_of("vkr_core:wood");
  // Read from the crafting system itself, so the test holds however many recipes the game has for
  // wood.
  const std::vector<engine::RecipeInfo> platform =
      w.server().crafting().recipes_for("vkr_core:wood");
  // With no platform recipe the order could not be checked.
  ASSERT_FALSE(platform.empty());
  ASSERT_EQ(wood.size(), platform.size() + 1);
  for (size_t i = 0; i < platform.size(); ++i) EXPECT_EQ(wood[i].output, platform[i].output);
  EXPECT_EQ(wood.back().type, "sawing");
  EXPECT_EQ(wood.back().output, "vkr_core:wood 4");
  ASSERT_NE(book.craft_type("sawing"), nullptr);
  EXPECT_EQ(book.craft_type("sawing")->icon, "test_saw.png");
}

// Every case leaves out one required value and names the message expected for it. The error must
// surface as a failed start that carries this message.
TEST(RecipeBookIndex, MissingRegistrationFieldsStopTheStart) {
  using Call = std::function<void(VkrCraftguide&)>;
  // A working filter, so that in its case the name is the only thing missing.
  auto keep = [](const BookRecipes& r, const std::string&) { return r; };
  struct Case {
    Call call;
    const char* message;
  };
  // The cases about other fields set items to an empty map on purpose: leaving it out altogether
  // is a case of its own.
  const Case cases[] = {
      {[](VkrCraftguide& b) {
         b.register_craft({.width = 1, .items = std::map<int, std::string>{}, .output = "x:y"});
       },
       "vkr_craftguide.register_craft(): 'type' field missing"},
      {[](VkrCraftguide& b) {
         b.register_craft({.type = "t", .items = std::map<int, std::string>{}, .output = "x:y"});
       },
       "vkr_craftguide.register_craft(): 'width' field missing"},
      {[](VkrCraftguide& b) {
         b.register_craft({.type = "t", .width = 1, .items = std::map<int, std::string>{}});
       },
       "vkr_craftguide.register_craft(): 'output' field missing"},
      {[](VkrCraftguide& b) { b.register_craft({.type = "t", .width = 1, .output = "x:y"}); },
       "vkr_craftguide.register_craft(): 'items' field missing"},
      {[](VkrCraftguide& b) { b.register_craft_type("t", {.icon = "i.png"}); },
       "vkr_craftguide.register_craft_type(): 'description' field missing"},
      {[](VkrCraftguide& b) { b.register_craft_type("t", {.description = "T"}); },
       "vkr_craftguide.register_craft_type(): 'icon' field missing"},
      {[](VkrCraftguide& b) { b.register_craft_type("", {.description = "T", .icon = "i"}); },
       "vkr_craftguide.register_craft_type(): 'name' field missing"},
      {[](VkrCraftguide& b) { b.add_recipe_filter("f", nullptr); },
       "vkr_craftguide.add_recipe_filter(): filter function missing"},
      {[keep](VkrCraftguide& b) { b.set_recipe_filter("", keep); },
       "vkr_craftguide.set_recipe_filter(): filter name missing"},
      {[](VkrCraftguide& b) { b.add_search_filter("", [](auto&, auto&) { return true; }); },
       "vkr_craftguide.add_search_filter(): filter name missing"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh world, because a failed start ends the one it happened in. Capturing
    // c by reference works as the table outlives the world.
    testing::SurvivalWorld w(with_package([&c](Game& game) { c.call(*game.vkr_craftguide); }));
    EXPECT_TRUE(w.server().start_failed()) << c.message;
    // Searches for the message inside the error, so text around it does not matter.
    EXPECT_NE(w.server().start_error().find(c.message), std::string::npos)
        << w.server().start_error();
  }
}

}  // namespace
}  // namespace survival
