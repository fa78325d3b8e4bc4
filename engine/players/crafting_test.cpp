/*
 * Crafting is tested at two levels against worlds started from small test packages. register_items
 * supplies one shared set of items and recipes, whose registration order is chosen so that the
 * priority rules decide the outcome. CraftTest calls craft_result and the recipe queries directly;
 * PlayerCraftTest adds a joined player and goes through inventory moves, so previews, hooks and
 * move guards take part. The two plain tests cover what happens during loading and with incomplete
 * recipes.
 */
#include "engine/players/crafting.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/players/interact_test_support.h"
#include "engine/players/inventories.h"
#include "engine/players/screens.h"

namespace engine {
namespace {

using testing::interact_package;
using testing::TestWorld;

using Grid = std::vector<ItemStack>;

// Runs as the package function while registration is open. Several tests depend on the order of
// the recipes, so a new one can change which result an existing grid gives.
void register_items(Server& s) {
  Registry& reg = s.registry();
  auto item = [&](const std::string& name, Groups groups = {}) {
    ItemDef d;
    d.name = name;
    d.groups = std::move(groups);
    reg.register_craft_item(d);
  };
  item("t:wood", {{"wood", 1}});
  // Being in both wood and dark lets this item fit exact and group recipes at once, which the
  // priority tests need.
  item("t:wood2", {{"wood", 1}, {"dark", 1}});
  for (const char* n : {"t:table", "t:mix", "t:mud", "t:bucket", "t:bucket_water", "t:bucket_lava",
                        "t:coal", "t:cobble", "t:plain", "t:grouped", "t:lamp"})
    item(n);
  ItemDef sword;
  sword.name = "t:sword";
  reg.register_tool(sword);
  ItemDef relic;
  relic.name = "t:relic";
  // A non-zero rating in this group makes match_repair refuse a tool that would otherwise qualify.
  relic.groups = {{"disable_repair", 1}};
  reg.register_tool(relic);
  reg.register_alias("t:oldwood", "t:wood");

  Crafting& c = s.crafting();
  c.register_craft(CraftRecipe::shaped("t:table", {{"t:wood", "t:wood"}, {"t:wood", ""}}));
  // One column of two, in contrast to the table recipe, so two pieces of wood side by side make
  // nothing.
  c.register_craft(CraftRecipe::shaped("t:stick 4", {{"group:wood"}, {"group:wood"}}));
  c.register_craft(CraftRecipe::shapeless("t:mix", {"t:dirt", "t:stone", "t:leaves"}));
  // The water bucket is an ingredient that leaves something behind, used to check both places a
  // replacement can go.
  c.register_craft(CraftRecipe::shapeless("t:mud", {"t:bucket_water", "t:dirt"},
                                          {{"t:bucket_water", "t:bucket"}}));
  c.register_craft(CraftRecipe::tool_repair(-0.05));
  // Priority: the grouped shaped recipe comes first in the registry, the plain one wins.
  c.register_craft(CraftRecipe::shaped("t:grouped", {{"group:dark", "t:stone"}}));
  c.register_craft(CraftRecipe::shaped("t:plain", {{"t:wood2", "t:stone"}}));
  // A shapeless recipe never beats a shaped one with groups.
  c.register_craft(CraftRecipe::shapeless("t:lamp", {"t:wood2", "t:leaves"}));
  // Registered after the lamp recipe, so going by registration order alone would give t:lamp for
  // t:wood2 beside t:leaves.
  c.register_craft(CraftRecipe::shaped("t:grouped", {{"group:dark", "t:leaves"}}));
  // Aliases resolve when matching.
  c.register_craft(CraftRecipe::shapeless("t:cobble", {"t:oldwood", "t:stick"}));
  c.register_craft(CraftRecipe::cooking("t:stone", "t:cobble", 5));
  // No time is given, so the cooking time is the default of 3.
  c.register_craft(CraftRecipe::cooking("t:coal", "group:wood"));
  c.register_craft(CraftRecipe::fuel("t:coal", 40));
  c.register_craft(CraftRecipe::fuel("t:bucket_lava", 60, {{"t:bucket_lava", "t:bucket"}}));
}

// GoogleTest builds a new fixture for each test, so every test gets its own world and changes to
// hooks or inventories do not leak into the next.
class CraftTest : public ::testing::Test {
 protected:
  CraftTest() : world_({interact_package(register_items)}) {}
  Crafting& craft() { return world_->crafting(); }
  // A 3x3 grid from rows of names ("" for empty).
  static Grid grid(std::vector<std::vector<std::string>> rows, int width = 3) {
    // The grid is square and starts with empty stacks. A row must not be longer than the width,
    // since index r * width + c would spill into the next row.
    Grid g(static_cast<size_t>(width * width));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (!rows[r][c].empty()) g[r * width + c] = ItemStack(rows[r][c]);
    return g;
  }
  // Gives the result as text: "" when nothing matches, and the count appears when it is above one,
  // as in "t:stick 4".
  std::string result(const Grid& g, int width = 3) {
    return craft().craft_result("normal", width, g).first.item.to_string();
  }
  TestWorld world_;
};

TEST_F(CraftTest, ShapedTwoByTwoMatchesAnywhereInTheGridButNeverMirrored) {
  const std::string w = "t:wood";
  // These four grids put the 2x2 pattern at each of the four places it can take in a 3x3 grid.
  EXPECT_EQ(result(grid({{w, w}, {w, ""}})), "t:table");
  EXPECT_EQ(result(grid({{"", w, w}, {"", w, ""}})), "t:table");
  EXPECT_EQ(result(grid({{}, {w, w}, {w, ""}})), "t:table");
  EXPECT_EQ(result(grid({{}, {"", w, w}, {"", w, ""}})), "t:table");
  // A player grid 2 wide leaves a single position, and the cell index then uses a stride of 2.
  EXPECT_EQ(result(grid({{w, w}, {w, ""}}, 2), 2), "t:table");
  // The box is still 2x2, but its lower left cell is empty where the recipe wants wood.
  EXPECT_EQ(result(grid({{w, w}, {"", w}})), "");                 // mirrored
  EXPECT_EQ(result(grid({{w, ""}, {w, w}})), "");                 // upside down
  // The stone at index 5 stretches the filled box to 3 columns, so the size test fails before a
  // cell is compared.
  EXPECT_EQ(result(grid({{w, w, ""}, {w, "", "t:stone"}})), "");  // something else in the grid
}

TEST_F(CraftTest, GroupsMatchAnyMember) {
  EXPECT_EQ(result(grid({{"t:wood"}, {"t:wood2"}})), "t:stick 4");
  // The pair sits in the last column, so the one-column box starts at column 2.
  EXPECT_EQ(result(grid({{"", "", "t:wood2"}, {"", "", "t:wood2"}})), "t:stick 4");
  EXPECT_EQ(result(grid({{"t:stone"}, {"t:wood"}})), "");
}

TEST_F(CraftTest, ShapelessMatchesInAnyOrder) {
  std::vector<std::string> items = {"t:dirt", "t:leaves", "t:stone"};
  // next_permutation runs from the current order to the last one, so it visits all the orders only
  // when it starts sorted.
  std::sort(items.begin(), items.end());
  int n = 0;
  do {
    Grid g(9);
    // Places the items on the diagonal, at indices 0, 4 and 8, so they are not next to each other.
    for (size_t i = 0; i < items.size(); ++i) g[i * 3 + (i % 3)] = ItemStack(items[i]);
    EXPECT_EQ(result(g), "t:mix");
    ++n;
  } while (std::next_permutation(items.begin(), items.end()));
  // Three different names have 3! = 6 orders; the count shows that the loop really covered them.
  EXPECT_EQ(n, 6);
  // One item too few, then one too many: both fail because the number of filled cells must equal
  // the number of ingredients.
  EXPECT_EQ(result(grid({{"t:dirt", "t:leaves"}})), "");
  EXPECT_EQ(result(grid({{"t:dirt", "t:leaves", "t:stone"}, {"t:dirt"}})), "");
  // Aliases resolve at matching time.
  EXPECT_EQ(result(grid({{"t:stick", "t:wood"}})), "t:cobble");
}

TEST_F(CraftTest, TakingTheResultLeavesReplacements) {
  Grid g = grid({{"t:bucket_water", "t:dirt"}});
  // With five dirt in the cell, the result shows that a craft takes one item per cell and not the
  // stack.
  g[1].set_count(5);
  auto [r, rest] = craft().craft_result("normal", 3, g);
  EXPECT_EQ(r.item, ItemStack("t:mud"));
  EXPECT_EQ(rest[0], ItemStack("t:bucket"));
  EXPECT_EQ(rest[1], ItemStack("t:dirt", 4));
  EXPECT_TRUE(r.replacements.empty());
  // A cell that is not emptied cannot hold the replacement: it is handed back.
  g[0].set_count(2);
  // g still has its original items here, because the first call worked on a copy. One of the two
  // buckets is taken, the cell keeps the other, and the empty bucket has no cell to go to.
  auto [r2, rest2] = craft().craft_result("normal", 3, g);
  EXPECT_EQ(rest2[0], ItemStack("t:bucket_water"));
  EXPECT_EQ(r2.replacements, std::vector<ItemStack>{ItemStack("t:bucket")});
  // No match: the grid as given.
  Grid none = grid({{"t:coal"}});
  auto [r3, rest3] = craft().craft_result("normal", 3, none);
  EXPECT_TRUE(r3.item.is_empty());
  EXPECT_EQ(rest3, none);
}

TEST_F(CraftTest, ToolRepairJoinsTwoWornToolsWithTheBonus) {
  Grid g(9);
  g[0] = ItemStack("t:sword", 1, 30000);
  // Cells 0 and 7 are apart on purpose, since repair does not look at positions.
  g[7] = ItemStack("t:sword", 1, 40000);
  // The expected result below is a plain sword: repair makes a new stack and leaves this name
  // behind.
  g[0].meta().set_string("name", "Edge");
  auto [r, rest] = craft().craft_result("normal", 3, g);
  // 65535 - ((65535 - 30000) + (65535 - 40000) + 3277)
  EXPECT_EQ(r.item, ItemStack("t:sword", 1, 1188));
  EXPECT_TRUE(rest[0].is_empty() && rest[7].is_empty());
  // Little wear left: never below 0.
  g[0].set_wear(100);
  // 65435 + 65335 + 3277 is far above 65535, so the life left is capped and the wear comes out as
  // 0.
  g[7].set_wear(200);
  EXPECT_EQ(craft().craft_result("normal", 3, g).first.item.get_wear(), 0);
  // Two tools with different names do not join, even though each is a tool.
  g[7] = ItemStack("t:relic", 1, 10);
  EXPECT_EQ(result(g), "");
  Grid relics(9);
  // The names agree here, so it is the disable_repair group that refuses.
  relics[0] = relics[1] = ItemStack("t:relic", 1, 10);
  EXPECT_EQ(result(relics), "");
  Grid three(9);
  // A third sword breaks the rule of exactly two filled cells, and no pair is picked out of the
  // three.
  three[0] = three[1] = three[2] = ItemStack("t:sword", 1, 10);
  EXPECT_EQ(result(three), "");
}

TEST_F(CraftTest, PriorityClasses) {
  // t:wood2 is in the group dark, so both recipes fit; the plain one wins although it was
  // registered later.
  EXPECT_EQ(result(grid({{"t:wood2", "t:stone"}})), "t:plain");
  EXPECT_EQ(result(grid({{"t:wood2", "t:leaves"}})), "t:grouped");
}

TEST_F(CraftTest, CookingAndFuel) {
  // The width of 1 plays no part, as cooking and fuel look for the single filled cell instead.
  auto [cooked, rest] = craft().craft_result("cooking", 1, {ItemStack("t:cobble", 3)});
  EXPECT_EQ(cooked.item, ItemStack("t:stone"));
  EXPECT_EQ(cooked.time, 5);
  EXPECT_EQ(rest[0], ItemStack("t:cobble", 2));
  // t:wood2 has no recipe under its own name, so this goes through the group recipe.
  EXPECT_EQ(craft().craft_result("cooking", 1, {ItemStack("t:wood2")}).first.time,
            3);  // the default
  auto [fuel, frest] = craft().craft_result("fuel", 1, {ItemStack("t:coal", 2)});
  EXPECT_TRUE(fuel.item.is_empty());
  // Fuel makes no item, so the burn time is what shows that the recipe matched.
  EXPECT_EQ(fuel.time, 40);
  EXPECT_EQ(frest[0], ItemStack("t:coal"));
  // Taking the only bucket empties the cell, so the replacement goes into it.
  auto [lava, lrest] = craft().craft_result("fuel", 1, {ItemStack("t:bucket_lava")});
  EXPECT_EQ(lava.time, 60);
  EXPECT_EQ(lrest[0], ItemStack("t:bucket"));
  EXPECT_EQ(craft().craft_result("fuel", 1, {ItemStack("t:dirt")}).first.time, 0);
  // An unknown method behaves like no match: time 0, although t:cobble would cook.
  EXPECT_EQ(craft().craft_result("baking", 1, {ItemStack("t:cobble")}).first.time, 0);
}

TEST_F(CraftTest, RecipesForAnOutput) {
  std::vector<RecipeInfo> table = craft().recipes_for("t:table");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].type, "normal");
  EXPECT_EQ(table[0].width, 2);
  // Indices count row by row with a width of 2, so the blank lower right cell would be 3 and is
  // left out.
  EXPECT_EQ(table[0].items,
            (std::map<int, std::string>{{0, "t:wood"}, {1, "t:wood"}, {2, "t:wood"}}));
  std::vector<RecipeInfo> grouped = craft().recipes_for("t:grouped");
  EXPECT_EQ(grouped.size(), 2u);
  // t:coal is also an input of a fuel recipe, but the lookup goes by output and finds the cooking
  // recipe.
  std::optional<RecipeInfo> coal = craft().recipe_for("t:coal");
  ASSERT_TRUE(coal);
  EXPECT_EQ(coal->type, "cooking");
  // For a cooking recipe this field holds the cooking time, not a number of columns.
  EXPECT_EQ(coal->width, 3);
  EXPECT_EQ(coal->items.at(0), "group:wood");
  EXPECT_EQ(craft().recipe_for("t:mix")->type, "shapeless");
  EXPECT_FALSE(craft().recipe_for("t:bucket"));  // only a fuel replacement
}

// Lookups made while packages still load see the recipes and aliases registered after them.
TEST(CraftLookups, SeeRecipesAndAliasesAddedAfterAnEarlierLookup) {
  // The checks sit inside the package function because the registration window is open only while
  // it runs.
  TestWorld w({testing::test_package("t", [](Server& s) {
    Registry& reg = s.registry();
    for (const char* n : {"t:ore", "t:ingot", "t:log", "t:plank"}) {
      ItemDef d;
      d.name = n;
      reg.register_craft_item(d);
    }
    Crafting& c = s.crafting();
    c.register_craft(CraftRecipe::shapeless("t:plank", {"t:log"}));
    c.register_craft(CraftRecipe::cooking("t:ingot", "t:ore"));
    // This first query builds the index, so the later ones would give old answers if it were not
    // rebuilt.
    EXPECT_EQ(c.recipes_for("t:plank").size(), 1u);
    EXPECT_EQ(c.craft_result("fuel", 1, {ItemStack("t:log")}).first.time, 0);
    // t:rock is neither an item nor an alias yet, so it matches nothing; the same call succeeds
    // once the alias exists.
    EXPECT_TRUE(c.craft_result("cooking", 1, {ItemStack("t:rock")}).first.item.is_empty());

    c.register_craft(CraftRecipe::shaped("t:plank 2", {{"t:log"}, {"t:log"}}));
    c.register_craft(CraftRecipe::fuel("t:log", 15));
    // Aliases do not change the number of recipes, so the rebuild after these two lines depends on
    // the registry's alias counter.
    reg.register_alias("t:rock", "t:ore");
    reg.register_alias("t:board", "t:plank");
    EXPECT_EQ(c.recipes_for("t:plank").size(), 2u);
    // The name asked for is resolved too, so the alias finds the recipes listed under t:plank.
    EXPECT_EQ(c.recipes_for("t:board").size(), 2u);
    EXPECT_EQ(c.craft_result("fuel", 1, {ItemStack("t:log")}).first.time, 15);
    EXPECT_EQ(c.craft_result("cooking", 1, {ItemStack("t:rock")}).first.item, ItemStack("t:ingot"));
  })});
  // An exception thrown in the package function would show up as a failed start.
  EXPECT_FALSE(w->start_failed()) << w->start_error();
}

TEST(CraftRegistration, IncompleteRecipesStopTheStart) {
  // Each entry breaks one rule: four rows, no filled cell, no output, no ingredients, a blank
  // ingredient, no input and a burn time of 0.
  const std::vector<CraftRecipe> bad = {
      CraftRecipe::shaped("t:x", {{"a"}, {"a"}, {"a"}, {"a"}}),
      CraftRecipe::shaped("t:x", {{"", ""}}),
      CraftRecipe::shaped("", {{"t:wood"}}),
      CraftRecipe::shapeless("t:x", {}),
      CraftRecipe::shapeless("t:x", {"t:a", ""}),
      CraftRecipe::cooking("t:x", ""),
      CraftRecipe::fuel("t:x", 0),
  };
  for (const CraftRecipe& r : bad) {
    // Each recipe gets its own world, since the first rejected one already stops the start.
    TestWorld w({testing::test_package("t", [&r](Server& s) { s.crafting().register_craft(r); })});
    EXPECT_TRUE(w->start_failed());
    // The message has to name the call, so that an unrelated start failure does not pass for a
    // rejected recipe.
    EXPECT_NE(w->start_error().find("register_craft"), std::string::npos) << w->start_error();
  }
  // After loading a registration is logged and ignored.
  TestWorld w({testing::test_package("t", [](Server&) {})});
  // The recipe itself is valid; it is turned down because the window has closed, and this path
  // logs instead of throwing.
  w->crafting().register_craft(CraftRecipe::shapeless("t:x", {"t:a"}));
  EXPECT_EQ(w->crafting().recipe_count(), 0u);
}

// Adds a floor and a joined player to the base fixture, whose world is built before this
// constructor runs.
class PlayerCraftTest : public CraftTest {
 protected:
  PlayerCraftTest() {
    testing::make_floor(world_);
    ana_ = &testing::join_at(world_, "ana");
  }
  Inventory& inv() { return ana_->inventory(); }
  Player* ana_ = nullptr;
};

TEST_F(PlayerCraftTest, PreviewFollowsTheGridAndTakingItCrafts) {
  // The indices below depend on this width: cell 3 is the start of the second row.
  ASSERT_EQ(inv().get_width("craft"), 3);
  inv().set_stack("craft", 0, ItemStack("t:wood", 2));
  inv().set_stack("craft", 1, ItemStack("t:wood", 2));
  // Two pieces of wood side by side fit no recipe; the third one in cell 3 completes the table.
  EXPECT_TRUE(inv().get_stack("craftpreview", 0).is_empty());
  inv().set_stack("craft", 3, ItemStack("t:wood", 1));
  EXPECT_EQ(inv().get_stack("craftpreview", 0), ItemStack("t:table"));
  // Taking from craftpreview is what triggers the craft. No count is passed, which asks for the
  // whole result.
  ASSERT_TRUE(world_->inventories().inventory_move(*ana_, "current_player", "craftpreview", 0,
                                                   "current_player", "main", 5));
  EXPECT_EQ(inv().get_stack("main", 5), ItemStack("t:table"));
  // Cell 0 held two and gave one, while cell 3 held one and is now empty.
  EXPECT_EQ(inv().get_stack("craft", 0), ItemStack("t:wood"));
  EXPECT_TRUE(inv().get_stack("craft", 3).is_empty());
  EXPECT_TRUE(inv().get_stack("craftpreview", 0).is_empty());  // recomputed: one wood short
  // Nothing to craft, or no room for the whole result: refused.
  EXPECT_FALSE(world_->inventories().inventory_move(*ana_, "current_player", "craftpreview", 0,
                                                    "current_player", "main", 6));
  EXPECT_EQ(ana_->last_refusal(), "source slot is empty");  // the preview shows nothing
  // Makes the table possible again, so that the next refusal comes from the occupied slot and not
  // from an empty preview.
  inv().set_stack("craft", 3, ItemStack("t:wood"));
  inv().set_stack("main", 6, ItemStack("t:dirt"));
  EXPECT_FALSE(world_->inventories().inventory_move(*ana_, "current_player", "craftpreview", 0,
                                                    "current_player", "main", 6));
  EXPECT_EQ(ana_->last_refusal(), "no room for the craft result");
  // A refused take must leave the ingredients in the grid.
  EXPECT_EQ(inv().get_stack("craft", 3), ItemStack("t:wood"));
}

TEST_F(PlayerCraftTest, CraftAndPreviewHooks) {
  std::vector<std::string> seen;
  // The preview hook swaps what is shown for 9 t:mud; the craft itself must not pick that up.
  world_->hooks().craft_preview.push_back([&](const ItemStack& result, Player&,
                                              const std::vector<ItemStack>& grid,
                                              Inventory&) -> std::optional<ItemStack> {
    if (result.get_name() == "t:mud") return ItemStack("t:mud", 9);  // shown, never made
    return std::nullopt;
  });
  world_->hooks().craft.push_back([&](const ItemStack& result, Player&,
                                      const std::vector<ItemStack>& old_grid,
                                      Inventory&) -> std::optional<ItemStack> {
    // Records the grid as it was before the craft: the count of 2 shows that nothing had been
    // taken from it yet.
    seen.push_back(result.to_string() + " from " + old_grid[0].to_string());
    return ItemStack("t:mud", 2);
  });
  // With two buckets the cell is not emptied, so the replacement has to go somewhere else.
  inv().set_stack("craft", 0, ItemStack("t:bucket_water", 2));
  inv().set_stack("craft", 1, ItemStack("t:dirt"));
  EXPECT_EQ(inv().get_stack("craftpreview", 0), ItemStack("t:mud", 9));
  EXPECT_EQ(inv().get_stack("craft", 0),
            ItemStack("t:bucket_water", 2));  // the preview changes no grid
  // The ring tells a shift-click where to go: out of craftpreview, into main.
  world_->screens().set_inventory_form(
      *ana_, "size[8,9]ring[current_player;craftpreview]ring[current_player;main]");
  ASSERT_TRUE(world_->inventories().inventory_shift(*ana_, "current_player", "craftpreview", 0));
  // One take runs the craft hook once, and it is given the recipe's own t:mud, not the 9 from the
  // preview.
  EXPECT_EQ(seen, std::vector<std::string>{"t:mud from t:bucket_water 2"});
  EXPECT_TRUE(inv().contains_item("main", ItemStack("t:mud", 2)));
  // The bucket's cell was not emptied: the empty bucket went into the main list.
  EXPECT_EQ(inv().get_stack("craft", 0), ItemStack("t:bucket_water"));
  EXPECT_TRUE(inv().contains_item("main", ItemStack("t:bucket")));
}

// Taking the craft result is a move into its destination: the player's move guards
// decide, and a take they or the other checks refuse uses nothing up.
TEST_F(PlayerCraftTest, HostileCraftTakesAreRefusedWithNothingUsedUp) {
  Player& bob = testing::join_at(world_, "bob", {3, 0.5, 3});
  std::vector<std::string> asked, noticed;
  // The returned number is how many items may move: 0 refuses, and 1 for slot 7 is less than the 4
  // sticks of the result.
  world_->hooks().allow_inventory_action.push_back(
      [&](Player&, const std::string& action, Inventory&, const InventoryActionInfo& info) {
        asked.push_back(action + " " + info.from_list + ">" + info.to_list + " " +
                        std::to_string(info.count));
        if (info.to_list == "armor") return 0;                       // a guarded list
        if (info.to_list == "main" && info.to_index == 7) return 1;  // part of the result
        return info.count;
      });
  // Runs for moves that went through, so an empty list after a case shows that none did.
  world_->hooks().inventory_action.push_back(
      [&](Player&, const std::string& action, Inventory&, const InventoryActionInfo& info) {
        noticed.push_back(action + " " + info.to_list + " " + std::to_string(info.count));
      });
  world_->inventories().create_standalone_inventory("bag").set_size("main", 4);
  // Points shift-clicks at the guarded armor list, so the shift case meets the same refusal as the
  // direct move.
  world_->screens().set_inventory_form(
      *ana_, "size[8,9]ring[current_player;craftpreview]ring[current_player;armor]");
  inv().set_size("armor", 4);
  // Cells 0 and 3 form a column of wood, which makes 4 sticks; two per cell would leave the grid
  // ready for another craft.
  inv().set_stack("craft", 0, ItemStack("t:wood", 2));
  inv().set_stack("craft", 3, ItemStack("t:wood", 2));
  inv().set_stack("main", 6, ItemStack("t:dirt"));
  ASSERT_EQ(inv().get_stack("craftpreview", 0), ItemStack("t:stick", 4));
  // Covers all three places a wrong take could change: the player, the other player and the
  // standalone inventory.
  auto snapshot = [&] {
    return inv().serialize() + "|" + bob.inventory().serialize() + "|" +
           world_->inventories().standalone_inventory("bag")->serialize();
  };
  // Taken once for the whole table, so a change made by one case would also show in those after
  // it.
  const std::string before = snapshot();

  // A count of 0 asks for the whole result. Cases with shift set ignore the target fields, as the
  // form's ring picks the destination.
  struct Case {
    std::string label;
    std::string to, to_list;
    int to_i, count;
    bool shift;
    std::string reason;
    std::function<void()> setup;
  };
  // The order matters at the end: the last case kills the player and nothing revives her inside
  // the loop, so a case added after it would meet a dead player.
  const Case cases[] = {
      {"into a list the guards refuse",
       "current_player",
       "armor",
       2,
       0,
       false,
       "refused by the inventory",
       {}},
      {"shift-clicked into a list the guards refuse",
       "",
       "",
       0,
       0,
       true,
       "refused by the inventory",
       {}},
      {"into a slot the guards allow part of the result",
       "current_player",
       "main",
       7,
       0,
       false,
       "refused by the inventory",
       {}},
      {"into the craft grid",
       "current_player",
       "craft",
       4,
       0,
       false,
       "craft results cannot go into the craft grid",
       {}},
      {"into another player's lists",
       "player:bob",
       "main",
       0,
       0,
       false,
       "another player's inventory",
       {}},
      {"into a standalone inventory",
       "standalone:bag",
       "main",
       0,
       0,
       false,
       "craft results go into the player's own lists",
       {}},
      {"past the end of the list", "current_player", "main", 32, 0, false, "no such slot", {}},
      {"into a missing list", "current_player", "bag", 0, 0, false, "no such list", {}},
      {"onto a different item",
       "current_player",
       "main",
       6,
       0,
       false,
       "no room for the craft result",
       {}},
      {"more items than the result",
       "current_player",
       "main",
       5,
       5,
       false,
       "more items than the slot holds",
       {}},
      {"by a dead player", "current_player", "main", 5, 0, false, "player is dead",
       [&] { ana_->set_health(0); }},
  };
  for (const Case& c : cases) {
    // Adds the label to a failure message, since the cases share the same checks.
    SCOPED_TRACE(c.label);
    if (c.setup) c.setup();
    asked.clear();
    noticed.clear();
    const bool done =
        c.shift ? world_->inventories().inventory_shift(*ana_, "current_player", "craftpreview", 0)
                : world_->inventories().inventory_move(*ana_, "current_player", "craftpreview", 0,
                                                       c.to, c.to_list, c.to_i, c.count);
    EXPECT_FALSE(done);
    // Comparing the reason makes sure the intended check refused, not some other one that happens
    // to come first.
    EXPECT_EQ(ana_->last_refusal(), c.reason);
    EXPECT_EQ(snapshot(), before) << "the grid keeps its items, no list changes";
    EXPECT_TRUE(noticed.empty());
  }
  // The guards were asked about the whole result, as a move out of the craft result.
  ASSERT_TRUE(world_->players().respawn(*ana_));
  // Drops what the cases left behind, because the whole list is compared below.
  asked.clear();
  ASSERT_TRUE(world_->inventories().inventory_move(*ana_, "current_player", "craftpreview", 0,
                                                   "current_player", "main", 5));
  // One question for the full 4 sticks: the guards see the move as a single step, not item by
  // item.
  EXPECT_EQ(asked, std::vector<std::string>{"move craftpreview>main 4"});
  EXPECT_EQ(noticed, std::vector<std::string>{"move main 4"});
  EXPECT_EQ(inv().get_stack("main", 5), ItemStack("t:stick", 4));
  // Only this take used wood: cell 0 goes from 2 to 1 after all the refusals before it.
  EXPECT_EQ(inv().get_stack("craft", 0), ItemStack("t:wood"));
}

}  // namespace
}  // namespace engine
