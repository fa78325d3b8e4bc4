/*
 * Runs the recipe book inside a small game world and checks what a player sees and what the book
 * remembers. Each world loads a test package with one recipe per panel shape, then a player joins,
 * which creates the record the tests read. Most tests submit form fields through the engine's
 * screens and look at the elements of the open form; some write the record or call the book
 * directly to reach a state quickly. The form's serial tells whether a submission sent a new form.
 * Progressive mode has its own fixture, whose tests wait for the poll before reading the history.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form.h"
#include "engine/map/inventory.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_crafting_table/vkr_crafting_table.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::CraftRecipe;
using Elements = std::vector<engine::FormElement>;

// The definition's name gets a leading colon, while the tests find the item without it, even under
// a prefix other than the test package's, as with vkr_compass:18.
void item(engine::Server& s, const std::string& name, const std::string& description,
          engine::Groups groups = {}) {
  engine::ItemDef def;
  def.name = ":" + name;
  def.description = description;
  def.groups = std::move(groups);
  s.registry().register_craft_item(def);
}

// Recipes of every shape the panel draws.
void screen_content(Game& game) {
  engine::Server& s = game.server();
  engine::Crafting& c = s.crafting();
  const char* st = "vkr_core:stone";
  item(s, "test:shapeless3", "Three");
  // Three items fill a grid of two columns and two rows, with one place left empty.
  c.register_craft(CraftRecipe::shapeless("test:shapeless3", {st, "vkr_core:dirt", st}));
  item(s, "test:shapeless5", "Five");
  // Five items are past the limit of four for two columns, so this one is drawn three wide.
  c.register_craft(CraftRecipe::shapeless("test:shapeless5", {st, st, st, st, st}));
  item(s, "test:wide", "Wide");
  game.vkr_craftguide->register_craft_type("wide", {.description = "Wide", .icon = "wide.png"});
  // Six cells in one row go past the grid limit, so the panel shows its message in place of the
  // cells.
  std::map<int, std::string> six;
  for (int i = 0; i < 6; ++i) six[i] = st;
  game.vkr_craftguide->register_craft(
      {.type = "wide", .width = 6, .items = six, .output = "test:wide"});
  item(s, "test:raw", "Raw");
  item(s, "test:cooked", "Cooked");
  // The time of 10 reaches the panel as the recipe's width and comes back in the cooking tooltip.
  c.register_craft(CraftRecipe::cooking("test:cooked", "test:raw", 10));
  item(s, "test:gwood", "Wood thing");
  c.register_craft(CraftRecipe::shaped("test:gwood", {{"group:wood", "vkr_core:stone"}}));
  item(s, "test:burner", "Burner");
  // Nothing crafts the burner. Its one entry is a usage as fuel, which lets a test reach the fuel
  // panel with a single click.
  c.register_craft(CraftRecipe::fuel("test:burner", 12));
  item(s, "vkr_compass:18", "Compass", {{"compass", 1}});
  item(s, "test:needle", "Needle");
  c.register_craft(CraftRecipe::shaped("test:needle", {{"group:compass"}}));
}

testing::SurvivalWorldOptions screen_world(bool progressive = false) {
  testing::SurvivalWorldOptions o;
  // Set in both cases, because the loader turns progressive mode on when the setting is absent.
  o.settings["vkr_craftguide_progressive_mode"] = progressive ? "true" : "false";
  // The content function uses game.vkr_craftguide, so the test package has to load after the book.
  o.game_packages = {{"test", screen_content}};
  return o;
}

class RecipeBookScreen : public ::testing::Test {
 protected:
  explicit RecipeBookScreen(bool progressive = false) : w(screen_world(progressive)) {}
  void SetUp() override {
    // Joining without a started world would hide the cause, so the start error is reported first.
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &w.join("ana");
  }
  VkrCraftguide& book() { return *w.game().vkr_craftguide; }
  // Valid while ana is connected: joining creates the record and leaving drops it.
  BookRecord& record() { return *book().record("ana"); }
  engine::Screens& screens() { return w.server().screens(); }
  const engine::OpenForm* form() { return screens().open_form("ana"); }
  // Compared before and after a submission: the same serial means that no new form was sent.
  // Without an open form it is 0.
  uint64_t serial() { return form() ? form()->serial : 0; }
  Elements elements() { return form() ? form()->elements : Elements{}; }
  // Opens the book from the inventory screen, as the inventory button does.
  void open() {
    // The book's submit hook reacts to this button in forms other than its own, so no command or
    // direct call is needed.
    ASSERT_TRUE(screens().submit_form(*p, "", {{vkr_craftguide::kInventoryButton, ""}}));
    ASSERT_TRUE(form());
    ASSERT_EQ(form()->name, vkr_craftguide::kFormName);
  }
  bool submit(const engine::Fields& fields) {
    return screens().submit_form(*p, vkr_craftguide::kFormName, fields);
  }
  void search(const std::string& text) { ASSERT_TRUE(submit({{"filter", text}, {"search", ""}})); }
  std::vector<engine::FormElement> of_kind(const std::string& kind) {
    std::vector<engine::FormElement> out;
    for (const engine::FormElement& e : elements())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // Returns the first match. Arguments count from 0 with position and size first, so for an item
  // button 2 is the item, 3 the field name and 4 the label.
  std::optional<engine::FormElement> find(const std::string& kind, size_t arg,
                                          const std::string& value) {
    for (const engine::FormElement& e : elements())
      if (e.kind == kind && e.arg(arg) == value) return e;
    return std::nullopt;
  }
  // A missing tooltip reads as empty text, the same as one without words.
  std::string tooltip(const std::string& element) {
    auto t = find("tooltip", 0, element);
    return t ? t->arg(1) : "";
  }
  std::string alternate_label() {
    auto b = find("button", 2, "alternate");
    return b ? b->arg(3) : "";
  }
  std::string page_label() {
    // The page label is recognised by its slash; the colour around the current page number is
    // stripped so that plain text can be compared.
    for (const engine::FormElement& e : of_kind("label"))
      if (e.arg(1).find(" / ") != std::string::npos) return engine::strip_colors(e.arg(1));
    return "";
  }
  // Searches the output's name and clicks its item button.
  void show_recipes(const std::string& output) {
    // The search brings the item onto the shown page, so that its button exists when it is
    // clicked.
    search(output);
    ASSERT_TRUE(submit({{output + "_inv", ""}})) << output;
  }
  // The item buttons of the recipe panel (every item button below the item pages).
  std::vector<engine::FormElement> panel_cells() {
    std::vector<engine::FormElement> out;
    // At size 10 this is 6: the item rows lie at heights 1 to 5 and the highest panel cell at 6.2.
    // The output button is also below that line and is left out by its item string.
    const double top = record().iX - 5 + 1;  // below the last row of item buttons
    for (const engine::FormElement& e : of_kind("itembutton"))
      if (e.number(0, 1).value_or(0) > top && e.arg(3).find("_inv") == std::string::npos &&
          e.arg(2) != record().recipes[static_cast<size_t>(record().rnum - 1)].output)
        out.push_back(e);
    return out;
  }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

// The index must hold at least 51 items, since the test copies that many from its start.
TEST_F(RecipeBookScreen, PagesAndWindowSizes) {
  open();
  // 51 items at size 10 make two pages.
  std::vector<std::string> items(book().init_items().begin(), book().init_items().begin() + 51);
  record().items_raw = items;
  record().items = items;
  book().show("ana");
  EXPECT_EQ(page_label(), "1 / 2");
  EXPECT_EQ(of_kind("itembutton").size(), 50u);
  // Going back from page 1 wraps around to the last page, and going on from the last page returns
  // to the first.
  ASSERT_TRUE(submit({{"prev", ""}}));
  EXPECT_EQ(page_label(), "2 / 2");
  EXPECT_EQ(of_kind("itembutton").size(), 1u);
  ASSERT_TRUE(submit({{"next", ""}}));
  EXPECT_EQ(page_label(), "1 / 2");

  // A size change returns to page 1 and keeps the query and the recipe view.
  record().filter = "kept";
  // The filter was written into the record without a search, so the 51 items stay. Clicking an
  // item then gives the size changes a recipe view to keep.
  ASSERT_TRUE(submit({{items[0] + "_inv", ""}}));
  const std::string shown = record().query_item;
  ASSERT_EQ(shown, items[0]);
  // Moves to page 2, so that the return to page 1 can be seen at the first real size change.
  ASSERT_TRUE(submit({{"next", ""}}));
  ASSERT_EQ(record().pagenum, 2);
  struct Step {
    const char* field;
    int size;
    bool sent;
  };
  // Sizes run from 10 to 12. A step beyond either end leaves the size alone and sends nothing,
  // which the first and fourth steps check.
  const Step steps[] = {{"size_dec", 10, false},
                        {"size_inc", 11, true},
                        {"size_inc", 12, true},
                        {"size_inc", 12, false},
                        {"size_dec", 11, true}};
  for (const Step& s : steps) {
    const uint64_t before = serial();
    ASSERT_TRUE(submit({{s.field, ""}}));
    EXPECT_EQ(record().iX, s.size) << s.field;
    EXPECT_EQ(serial() != before, s.sent) << s.field;
    if (s.sent) {
      EXPECT_EQ(record().pagenum, 1);
    }
    EXPECT_EQ(record().filter, "kept");
    EXPECT_EQ(record().query_item, shown);
  }
  // At size 11 one page holds all 51 items: the page buttons do nothing.
  const uint64_t before = serial();
  // The last step left size 11 with 11 * 6 = 66 places, so there is one page and no other to turn
  // to.
  ASSERT_TRUE(submit({{"next", ""}}));
  ASSERT_TRUE(submit({{"prev", ""}}));
  EXPECT_EQ(serial(), before);
  EXPECT_EQ(page_label(), "1 / 1");
}

// Counts the distinct x and y positions of the panel's cells instead of comparing coordinates, so
// the expected grid does not depend on the exact layout.
TEST_F(RecipeBookScreen, GridSizesMarksAndOutputs) {
  open();
  struct Case {
    const char* output;
    size_t columns, rows;  // distinct cell places; 0: not drawn
    const char* mark;      // "" none
    const char* mark_tip;
    const char* too_big;  // the label instead of the cells
  };
  const Case cases[] = {
      {"test:shapeless3", 2, 2, "craftguide_shapeless.png", "Shapeless", ""},
      {"test:shapeless5", 3, 2, "craftguide_shapeless.png", "Shapeless", ""},
      {"test:gwood", 2, 1, "", "", ""},
      {"test:cooked", 1, 1, "default_furnace_front_active.png", "Cooking", ""},
      {"test:wide", 0, 0, "", "", "Recipe is too big to be displayed (6×1)"},
  };
  for (const Case& c : cases) {
    show_recipes(c.output);
    std::vector<std::string> xs, ys;
    for (const engine::FormElement& e : panel_cells()) {
      // Part 0 of argument 0 is the x position and part 1 the y position, both compared as text.
      // Cells of one column get the same x, so sorting and removing repeats leaves one entry per
      // column.
      xs.push_back(std::string(e.part(0, 0)));
      ys.push_back(std::string(e.part(0, 1)));
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    EXPECT_EQ(xs.size(), c.columns) << c.output;
    EXPECT_EQ(ys.size(), c.rows) << c.output;
    if (*c.mark) {
      EXPECT_TRUE(find("image", 2, c.mark)) << c.output;
      EXPECT_TRUE(find("tooltiparea", 2, c.mark_tip)) << c.output;
    } else {
      // The shaped recipe has no mark, and the wide one is left before its own type's mark would
      // be drawn.
      EXPECT_FALSE(find("tooltiparea", 2, "Shapeless")) << c.output;
    }
    if (*c.too_big) {
      EXPECT_TRUE(find("label", 1, c.too_big)) << c.output;
      // The message about the size ends the panel, so neither arrow nor output follows it.
      EXPECT_FALSE(find("image", 2, "craftguide_arrow.png"));
    } else {
      EXPECT_TRUE(find("image", 2, "craftguide_arrow.png")) << c.output;
      // Matches the panel's output button and not the one on the page, whose field name ends in
      // "_inv".
      EXPECT_TRUE(find("itembutton", 3, c.output)) << c.output;
    }
  }
  // The cooking cell's tooltip ends in the cooking time.
  show_recipes("test:cooked");
  const std::string tip = tooltip("test:raw");
  const std::string ending = "Cooking time: " + engine::colorize("yellow", "10");
  ASSERT_GE(tip.size(), ending.size());
  // The end is compared because the item's description comes first. A burning time would follow
  // the cooking time, but the raw item has none.
  EXPECT_EQ(tip.substr(tip.size() - ending.size()), ending);
}

// Follows clicks through a group cell: the item standing for the group, its mark and tooltip, and
// the change from recipes to usages on a second click.
TEST_F(RecipeBookScreen, GroupCellsAndTheRecipeUsageSwitch) {
  open();
  show_recipes("test:gwood");
  auto cell = find("itembutton", 3, "vkr_core:wood");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->arg(2), "vkr_core:wood");
  EXPECT_EQ(cell->arg(4), "\nG");
  // rfind with position 0 tests how the text begins, which leaves room for a burning time after
  // the group's name.
  EXPECT_EQ(tooltip("vkr_core:wood").rfind(engine::colorize("#FFAAFF", "Any wood planks"), 0), 0u);
  EXPECT_EQ(find("itembutton", 3, "vkr_core:stone")->arg(4), "");
  EXPECT_EQ(alternate_label(), "Recipe 1 of 1");

  // The gadget has recipes but no usages: a second click keeps its recipes.
  uint64_t before = serial();
  // The field is the output button of the panel, so this is a click on the item already being
  // shown.
  ASSERT_TRUE(submit({{"test:gwood", ""}}));
  EXPECT_EQ(serial(), before);
  EXPECT_EQ(alternate_label(), "Recipe 1 of 1");

  // The group cell opens the planks' recipes, a second click their usages.
  ASSERT_TRUE(submit({{"vkr_core:wood", ""}}));
  EXPECT_EQ(record().query_item, "vkr_core:wood");
  // The number is asked from the book, since the game's other packages also add recipes and usages
  // for planks.
  const size_t n = book().recipes_of("vkr_core:wood").size();
  EXPECT_EQ(alternate_label(), "Recipe 1 of " + std::to_string(n));
  ASSERT_TRUE(submit({{"vkr_core:wood", ""}}));
  const size_t u = book().usages_of("vkr_core:wood").size();
  EXPECT_EQ(alternate_label(), "Usage 1 of " + std::to_string(u));
  ASSERT_TRUE(submit({{"alternate", ""}}));
  // Holds as long as planks have at least two usages; with one, the switch would do nothing.
  EXPECT_EQ(alternate_label(), "Usage 2 of " + std::to_string(u));

  // The compass group is shown as the plain item.
  show_recipes("test:needle");
  cell = find("itembutton", 3, "vkr_compass:18");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->arg(4), "");
  // An exact comparison: the compass shows its own description and not the sentence about a group.
  EXPECT_EQ(tooltip("vkr_compass:18"), "Compass");
}

TEST_F(RecipeBookScreen, FuelUsagesAndSubmissionsOfThingsNotShown) {
  // Before the first drawing: nothing changes, no screen.
  book().on_receive_fields(*p, {{"prev", ""}});
  book().on_receive_fields(*p, {{"next", ""}});
  book().on_receive_fields(*p, {{"alternate", ""}});
  EXPECT_FALSE(form());
  EXPECT_EQ(record().pagenum, 1);

  open();
  show_recipes("test:burner");
  // The burner has no recipe, so the first click goes straight to its usages.
  EXPECT_TRUE(record().show_usages);
  // The flame takes the place of an output.
  EXPECT_TRUE(find("image", 2, "vkr_craftguide_fuel.png"));
  EXPECT_FALSE(find("itembutton", 3, ""));
  EXPECT_NE(tooltip("test:burner").find("Burning time: "), std::string::npos);
  const std::vector<engine::FormElement> buttons = of_kind("itembutton");
  // One item on the page and the fuel cell; no output button.
  EXPECT_EQ(buttons.size(), 2u);

  // An item that is not indexed, and the switch with a single entry.
  const uint64_t before = serial();
  // A copy, because the record itself is what the next submissions could change.
  const BookRecipes shown = record().recipes;
  book().on_receive_fields(*p, {{"vkr_core:no_such_item", ""}});
  // With one entry there is nothing to switch to, so no form is sent.
  ASSERT_TRUE(submit({{"alternate", ""}}));
  EXPECT_EQ(serial(), before);
  EXPECT_EQ(record().query_item, "test:burner");
  EXPECT_EQ(record().recipes.size(), shown.size());
}

// Covers how a query is stored, what it finds, when it is ignored and how it is reset.
TEST_F(RecipeBookScreen, SearchAndReset) {
  open();
  // The query is kept in lower case, so capitals find the same two items.
  search("TEST:SHAPELESS");
  EXPECT_EQ(record().filter, "test:shapeless");
  EXPECT_EQ(record().items, (std::vector<std::string>{"test:shapeless3", "test:shapeless5"}));
  // An empty text does nothing; the same text sends nothing.
  uint64_t before = serial();
  ASSERT_TRUE(submit({{"filter", ""}, {"search", ""}}));
  ASSERT_TRUE(
      submit({{"filter", "test:shapeless"}, {"key_enter", "true"}, {"key_enter_field", "filter"}}));
  EXPECT_EQ(serial(), before);
  search("zzzz nothing");
  EXPECT_TRUE(find("label", 1, "No item to show"));
  ASSERT_TRUE(submit({{"clear", ""}}));
  EXPECT_EQ(record().filter, "");
  // Progressive mode is off in this world, so a reset brings back the complete index.
  EXPECT_EQ(record().items, book().init_items());
  // Only the first 64 characters of a query are kept.
  search(std::string(100, 'q'));
  // From 100 letters typed, 64 remain in the record.
  EXPECT_EQ(record().filter, std::string(64, 'q'));
}

// A query reaches the book without the controls a terminal or a text display obeys.
TEST_F(RecipeBookScreen, TheQueryLosesTerminalAndDirectionControls) {
  open();
  struct Case {
    std::string typed, kept;
  };
  // The literals are split because a hex escape takes in all hex digits after it: "\x9b2J" would
  // read the 2 as part of the number. Each control takes two or three bytes in UTF-8 and becomes
  // one question mark, so the three-byte direction mark before "eldeen" gives "?eldeen".
  const Case cases[] = {
      {"test:\xc2\x9b"
       "2Jneedle",
       "test:?2jneedle"},
      {"\xe2\x80\xae"
       "eldeen",
       "?eldeen"},
      {"ne\xc2\x85"
       "edle\xe2\x81\xa9",
       "ne?edle?"},
  };
  for (const Case& c : cases) {
    search(c.typed);
    EXPECT_EQ(record().filter, c.kept);
  }
}

TEST_F(RecipeBookScreen, AnyFormWithTheButtonOpensTheBook) {
  // The crafting table's screen.
  ASSERT_TRUE(screens().show_form("ana", kCraftingFormName, crafting_screen(w.game())));
  // This form is not the book's own, so the hook opens the book because of the button alone.
  ASSERT_TRUE(
      screens().submit_form(*p, kCraftingFormName, {{vkr_craftguide::kInventoryButton, ""}}));
  ASSERT_TRUE(form());
  EXPECT_EQ(form()->name, vkr_craftguide::kFormName);
  // The inventory screen.
  screens().close_form("ana");
  open();
}

// Registers three extra elements, a label, a button with an action and one that leaves itself out,
// then checks the three errors that stop a start.
TEST(RecipeBookElements, ExtraElementsAndTheirErrors) {
  testing::SurvivalWorldOptions o = screen_world();
  int pressed = 0;
  o.game_packages.push_back(
      {"extra", [&pressed](Game& game) {
         game.vkr_craftguide->add_formspec_element(
             "hello",
             {.type = "label",
              .element = [](const BookRecord& r) -> std::optional<std::vector<std::string>> {
                // A label takes three strings: two for the position and one for the text. The page
                // number shows that the element receives the player's record.
                return std::vector<std::string>{"1", "9", "page " + std::to_string(r.pagenum)};
              }});
         game.vkr_craftguide->add_formspec_element(
             "press", {.type = "button",
                       .element = [](const BookRecord&) -> std::optional<std::vector<std::string>> {
                         // Five strings for a button of six; the book puts the element's name
                         // "press" before the last one.
                         return std::vector<std::string>{"1", "8", "2", "1", "Press"};
                       },
                       .action = [&pressed](engine::Player&, BookRecord&) { ++pressed; }});
         game.vkr_craftguide->add_formspec_element(
             "never", {.type = "image",
                       .element = [](const BookRecord&) -> std::optional<std::vector<std::string>> {
                         // Returning nothing keeps the element out of the form without a warning.
                         return std::nullopt;
                       }});
       }});
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  engine::Player& p = w.join("ana");
  w.game().vkr_craftguide->show("ana");
  const engine::OpenForm* f = w.server().screens().open_form("ana");
  ASSERT_TRUE(f);
  bool label = false, button = false;
  for (const engine::FormElement& e : f->elements) {
    if (e.kind == "label" && e.arg(1) == "page 1") label = true;
    if (e.kind == "button" && e.arg(2) == "press" && e.arg(3) == "Press") button = true;
    // No recipe is selected, so the panel with its arrow images is absent and an element of this
    // kind could come only from "never".
    EXPECT_NE(e.kind, "image") << e.arg(2);
  }
  EXPECT_TRUE(label);
  EXPECT_TRUE(button);
  ASSERT_TRUE(w.server().screens().submit_form(p, vkr_craftguide::kFormName, {{"press", ""}}));
  // The submitted field is the element's name, and its action ran once.
  EXPECT_EQ(pressed, 1);

  using Call = std::function<void(VkrCraftguide&)>;
  // Serves as a present function for the cases about the type. Registration does not call it.
  auto some = [](const BookRecord&) -> std::optional<std::vector<std::string>> { return {}; };
  struct Case {
    Call call;
    const char* message;
  };
  // The checks run in order: the function, then the type, then whether the type is supported. Each
  // case passes the checks before the one it is about.
  const Case cases[] = {
      {[](VkrCraftguide& b) { b.add_formspec_element("x", {.type = "label"}); },
       "vkr_craftguide.add_formspec_element(): 'element' field not defined"},
      {[some](VkrCraftguide& b) { b.add_formspec_element("x", {.element = some}); },
       "vkr_craftguide.add_formspec_element(): 'type' field not defined"},
      {[some](VkrCraftguide& b) {
         b.add_formspec_element("x", {.type = "slider", .element = some});
       },
       "vkr_craftguide.add_formspec_element(): 'slider' type not supported by the API"},
  };
  for (const Case& c : cases) {
    // A failed registration stops the start, so each case needs a world of its own.
    testing::SurvivalWorldOptions bad;
    bad.game_packages = {{"bad", [&c](Game& game) { c.call(*game.vkr_craftguide); }}};
    testing::SurvivalWorld failed(bad);
    EXPECT_TRUE(failed.server().start_failed());
    // Searches within the start error, which may carry more text than the message itself.
    EXPECT_NE(failed.server().start_error().find(c.message), std::string::npos)
        << failed.server().start_error();
  }
}

class ProgressiveBook : public RecipeBookScreen {
 protected:
  // Same recipes and player as the base fixture, with the progressive setting on.
  ProgressiveBook() : RecipeBookScreen(true) {}
};

// Takes the player from an empty history to a first tree trunk and checks which recipes become
// visible, and when.
TEST_F(ProgressiveBook, HeldIngredientsRevealTheirRecipes) {
  open();
  // With nothing held the filter returns no recipes, so the list is empty although the index is
  // not. That is the case for the hint checked next.
  EXPECT_TRUE(record().items.empty());
  EXPECT_TRUE(find("label", 1, "Collect items to reveal more recipes"));

  // Trunks in the craft grid: the preview shows planks that the main list does not hold.
  p->inventory().set_stack("craft", 0, engine::ItemStack("vkr_core:tree", 1));
  // The stack is placed without a player's action, so the preview is computed by hand.
  w.server().crafting().update_preview(*p);
  ASSERT_EQ(p->inventory().get_stack("craftpreview", 0).get_name(), "vkr_core:wood");
  ASSERT_TRUE(p->inventory().is_empty("main"));
  // The list of the last opening stays until the book is opened again.
  w.step_seconds(0.3);
  search("wood");
  EXPECT_TRUE(record().items.empty());
  // One poll finds both. The craft list is read before the preview, which puts the trunk ahead of
  // the planks.
  EXPECT_EQ(record().inv_items, (std::vector<std::string>{"vkr_core:tree", "vkr_core:wood"}));

  screens().close_form("ana");
  open();
  // Removes the query "wood" left over from the search above, which would hide the other items.
  ASSERT_TRUE(submit({{"clear", ""}}));
  const std::vector<std::string>& shown = record().items;
  EXPECT_NE(std::find(shown.begin(), shown.end(), "vkr_core:wood"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "vkr_core:tree"), shown.end());
  // Sticks need planks in the history, which it now has; a pickaxe needs sticks too.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "vkr_core:stick"), shown.end());
  // Sticks are shown but not yet held, and being shown does not count as holding them.
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "vkr_tools:pick_wood"), shown.end());
  search("zzzz nothing");
  // A query is set now, so the plain message appears and not the hint to collect items.
  EXPECT_TRUE(find("label", 1, "No item to show"));
}

// Takes one history through leaving, a restart and damaged text.
TEST_F(ProgressiveBook, TheHistoryIsKeptInPlayerMetadata) {
  p->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stone", 3));
  p->inventory().set_stack("main", 5, engine::ItemStack("vkr_core:stone", 1));
  // The wait has to cover a poll. Polling between the two changes is what puts dirt ahead of
  // stone.
  w.step_seconds(0.3);
  p->inventory().set_stack("main", 1, engine::ItemStack("vkr_core:dirt", 1));
  w.step_seconds(0.3);
  // Newest first; a name first seen in two stacks is added once per stack.
  const std::vector<std::string> history = {"vkr_core:dirt", "vkr_core:stone", "vkr_core:stone"};
  EXPECT_EQ(record().inv_items, history);
  // Leaving saves the history and then drops the record, so what follows was read back from
  // metadata. The player pointer is taken anew from the join.
  ASSERT_TRUE(w.server().players().leave("ana"));
  p = &w.join("ana");
  // The repeated stone is still there, because the list is stored and not the set.
  EXPECT_EQ(record().inv_items, history);

  // A shutdown writes it too, and a reopened world reads it back.
  p->inventory().set_stack("main", 2, engine::ItemStack("vkr_core:sand", 1));
  w.step_seconds(0.3);
  // The shutdown hook saves the connected players, so nobody has to leave first.
  ASSERT_TRUE(w.restart());
  p = &w.join("ana");
  EXPECT_EQ(record().inv_items.front(), "vkr_core:sand");

  // Unreadable text gives an empty history.
  p->meta().set_string("inv_items", "return {1, 2");
  // The stored table is not closed and cannot be read. Calling init_data again replaces the
  // record, so the history in memory does not survive either.
  book().init_data(*p);
  EXPECT_TRUE(record().inv_items.empty());
}

// With the setting off, the loader adds neither the filter nor the poll, and saving does nothing.
TEST(RecipeBookProgressiveOff, NoFilterNoPollNoHistory) {
  testing::SurvivalWorld w(screen_world(false));
  ASSERT_TRUE(w.ok());
  VkrCraftguide& book = *w.game().vkr_craftguide;
  EXPECT_TRUE(book.get_recipe_filters().empty());
  engine::Player& p = w.join("ana");
  p.inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stone", 3));
  // Longer than the waits that let the progressive tests see a poll.
  w.step_seconds(1);
  EXPECT_TRUE(book.record("ana")->inv_items.empty());
  book.show("ana");
  // The complete index is shown although the player holds stone alone.
  EXPECT_EQ(book.record("ana")->items, book.init_items());
  ASSERT_TRUE(w.server().players().leave("ana"));
  // Leaving ran the save, which returned before writing to the metadata.
  EXPECT_EQ(p.meta().get_string("inv_items"), "");
}

}  // namespace
}  // namespace survival
