/*
 * Runs the books package inside a whole survival world, with a joined player "ana" who uses items,
 * submits forms and moves crafting results as a client would. The fixture's helpers put a stack in
 * her hand, open its screen and press a button; the tests then read the outcome from the wielded
 * stack's metadata, the open form or the inventory. Writing, signing, cancelling and copying are
 * followed in the order a player meets them, along with books of older worlds and the bookshelf.
 * Table cases within one test share the world and the player, so what one case leaves behind is
 * still there for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/vkr_books/vkr_books.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using namespace vkr_books;

// Builds the expected description: the title line, a line break, then the author line in grey.
std::string description(const std::string& first_line, const std::string& author) {
  return first_line + "\n" + engine::colorize("#AAAAAA", "by " + author);
}

// Fills the metadata directly instead of going through the screens, which makes any generation
// available without crafting. The author "bob" differs from the player "ana", so a copy that took
// its crafter's name would be noticed.
ItemStack written(const std::string& title, const std::string& text, int generation,
                  int count = 1) {
  ItemStack book(kWrittenBook, count);
  book.meta().set_string("title", title);
  book.meta().set_string("author", "bob");
  book.meta().set_string("text", text);
  book.meta().set_int("generation", generation);
  return book;
}

class Books : public ::testing::Test {
 protected:
  Books() : w(testing::with_standins()) {}
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test touches the player pointer
    // while it is still null.
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  std::string form() { return engine::testing::form_name_of(s(), "ana"); }
  // Uses the wielded stack while pointing at nothing.
  void use(const ItemStack& stack) {
    testing::wield(*p, stack);
    // An empty pointed thing keeps open_book away from its right-click branch, so the book's own
    // screen is what opens.
    s().interact().secondary(*p, engine::PointedThing());
  }
  bool submit(const std::string& name, const engine::Fields& fields) {
    return s().screens().submit_form(*p, name, fields);
  }
  // Writes the text into a new book and quill and presses the button ("ok" or "sign").
  void write(const std::string& text, const char* button) {
    use(ItemStack(kWritableBook));
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded.
    ASSERT_EQ(form(), kWritingForm);
    ASSERT_TRUE(submit(kWritingForm, {{"text", text}, {button, "x"}}));
  }
  // Lays the 2x2 craft grid and takes the result into main slot 5 as a player does.
  bool craft_copies(const std::vector<ItemStack>& grid) {
    // Slots past the end of the given list are emptied, so nothing from an earlier case joins the
    // recipe.
    for (int i = 0; i < 4; ++i)
      p->inventory().set_stack("craft", i,
                               i < static_cast<int>(grid.size()) ? grid[i] : ItemStack());
    // Taking the result goes through the server's inventory move, so the preview and craft hooks
    // run as they do in play.
    return s().inventories().inventory_move(*p, "current_player", "craftpreview", 0,
                                            "current_player", "main", 5);
  }
  ItemStack preview() { return p->inventory().get_stack("craftpreview", 0); }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

TEST_F(Books, DoneStoresTheTextCutToAWholeCharacterAndEscapeKeepsTheOldText) {
  struct Case {
    const char* what;
    std::string typed;
    size_t stored;  // bytes kept
  } cases[] = {
      {"5000 bytes of ASCII", std::string(5000, 'a'), 4500},
      {"a two-byte character across the limit",
       "a" +
           [] {
             // "ä" takes two bytes in UTF-8. After the leading "a", 2249 of them end at byte 1 +
             // 4498 = 4499; one more would reach 4501, past the limit of 4500, so 4499 bytes are
             // kept.
             std::string s;
             for (int i = 0; i < 2500; ++i) s += "ä";
             return s;
           }(),
       4499},
      {"a short text", "Hello\nworld", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.typed, "ok");
    const std::string text = p->wielded().meta().get_string("text");
    EXPECT_EQ(text.size(), c.stored);
    EXPECT_EQ(text, c.typed.substr(0, c.stored));
  }
  // Reopened, the screen shows the stored text; closing it with escape keeps that text.
  testing::wield(*p, p->wielded());
  // The hand still holds the book of the last table case, "Hello\nworld", so that case has to stay
  // last.
  s().interact().secondary(*p, engine::PointedThing());
  EXPECT_NE(engine::testing::form_text_of(s(), "ana").find("Hello"), std::string::npos);
  // The form carries changed text but neither "ok" nor "sign", so the text must be dropped.
  ASSERT_TRUE(submit(kWritingForm, {{"text", "changed"}, {"quit", "true"}}));
  EXPECT_EQ(p->wielded().meta().get_string("text"), "Hello\nworld");
  EXPECT_EQ(p->wielded().get_name(), kWritableBook);
}

TEST_F(Books, SigningMakesAWrittenBookNamedByItsTitleAndAuthor) {
  struct Case {
    // Titles are limited to 64 bytes. The last case has 63 + 2 = 65 bytes, and a cut at 64 would
    // split the "é", so only the 63 letters remain.
    std::string title, stored;
  } cases[] = {
      {"", "Nameless Book"},
      {"Log", "Log"},
      {std::string(70, 't'), std::string(64, 't')},
      {std::string(63, 't') + "é", std::string(63, 't')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Signing replaced the wielded book in the previous case, so each case starts from a new book
    // and quill.
    write("Some notes", "sign");
    ASSERT_EQ(form(), kSigningForm);
    // Pressing "sign" on the writing screen stores the text at once, before a title has been
    // given.
    EXPECT_EQ(p->wielded().meta().get_string("text"), "Some notes");
    ASSERT_TRUE(submit(kSigningForm, {{"title", c.title}, {"sign", "x"}}));
    const ItemStack book = p->wielded();
    ASSERT_EQ(book.get_name(), kWrittenBook);
    EXPECT_EQ(book.get_count(), 1);
    EXPECT_EQ(book.meta().get_string("title"), c.stored);
    EXPECT_EQ(book.meta().get_string("author"), "ana");
    EXPECT_EQ(book.meta().get_string("text"), "Some notes");
    // Read as a string, a stored 0 can be told from a generation that was never set, which get_int
    // might not show.
    EXPECT_EQ(book.meta().get_string("generation"), "0");
    EXPECT_EQ(book.meta().get_string("description"), description("“" + c.stored + "”", "ana"));
  }
  // A written book opens the reading screen.
  use(written("Log", "Read me", 0));
  EXPECT_EQ(form(), kReadingForm);
  EXPECT_NE(engine::testing::form_text_of(s(), "ana").find("Read me"), std::string::npos);
}

TEST_F(Books, CancelReturnsToTheWritingScreenWithTheStoredText) {
  write("Draft", "sign");
  // The typed title is sent along with "cancel" and must have no effect: the item is still a book
  // and quill.
  ASSERT_TRUE(submit(kSigningForm, {{"title", "T"}, {"cancel", "x"}}));
  EXPECT_EQ(form(), kWritingForm);
  EXPECT_NE(engine::testing::form_text_of(s(), "ana").find("Draft"), std::string::npos);
  EXPECT_EQ(p->wielded().get_name(), kWritableBook);
}

TEST_F(Books, SigningAfterTheWieldChangedLogsAnErrorAndChangesNothing) {
  write("Notes", "sign");
  // The signing screen is still open while the hand changes, so the submission meets a stack that
  // is no longer a book and quill.
  testing::wield(*p, ItemStack("vkr_core:stone", 3));
  ASSERT_TRUE(submit(kSigningForm, {{"title", "T"}, {"sign", "x"}}));
  EXPECT_TRUE(w.world().logged("[vkr_books] ana failed to sign a book!", engine::LogLevel::Error));
  EXPECT_EQ(p->wielded().to_string(), "vkr_core:stone 3");
  for (const ItemStack& st : p->inventory().get_list("main"))
    EXPECT_NE(st.get_name(), kWrittenBook);
}

TEST_F(Books, CopiesCarryTheNextGenerationAndTheSourceStaysInTheGrid) {
  struct Case {
    const char* what;
    ItemStack source;
    // At most 3, since the 2x2 grid also holds the source.
    int books;            // books and quills in the grid
    std::string preview;  // the preview's description, "" for no result
  } cases[] = {
      {"a signed book", written("Log", "Text", 0), 3, description("Copy of “Log”", "bob")},
      {"a copy", written("Log", "Text", 1), 1, description("Copy of Copy of “Log”", "bob")},
      {"a copy of a copy", written("Log", "Text", 2), 2, ""},
      // A book without text copies with its title, author and generation all the same.
      {"a signed book without text", written("Empty", "", 0), 2,
       description("Copy of “Empty”", "bob")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties main slot 5 of the previous case's copies, which would otherwise be counted again.
    p->inventory().set_list("main", {});
    std::vector<ItemStack> grid = {c.source};
    for (int i = 0; i < c.books; ++i) grid.push_back(ItemStack(kWritableBook));
    const bool crafted = craft_copies(grid);
    const std::vector<ItemStack> after = p->inventory().get_list("craft");
    EXPECT_TRUE(after[0] == c.source);  // the source book stays, unchanged
    if (c.preview.empty()) {
      // Whatever the move itself reports, no item may arrive in the slot.
      EXPECT_FALSE(crafted && !p->inventory().get_stack("main", 5).is_empty());
      EXPECT_TRUE(p->inventory().get_stack("main", 5).is_empty());
      // Nothing made, nothing used up.
      for (int i = 1; i <= c.books; ++i) EXPECT_EQ(after[i].get_name(), kWritableBook);
      continue;
    }
    ASSERT_TRUE(crafted);
    const ItemStack copies = p->inventory().get_stack("main", 5);
    EXPECT_EQ(copies.get_name(), kWrittenBook);
    // One copy for each book and quill: three in the grid give a stack of 3.
    EXPECT_EQ(copies.get_count(), c.books);
    EXPECT_EQ(copies.meta().get_string("description"), c.preview);
    EXPECT_EQ(copies.meta().get_string("title"), c.source.meta().get_string("title"));
    EXPECT_EQ(copies.meta().get_string("author"), "bob");
    EXPECT_EQ(copies.meta().get_string("text"), c.source.meta().get_string("text"));
    // Generation 0 gives copies of 1, and 1 gives 2; a source of generation 2 was handled by the
    // refusal above.
    EXPECT_EQ(copies.meta().get_int("generation"), c.source.meta().get_int("generation") + 1);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(after[i].is_empty()) << i;
  }
  // The preview of a copy of a copy is empty.
  p->inventory().set_stack("craft", 0, written("Log", "Text", 2));
  // The last case's craft used up slots 1 to 3, so the grid now holds exactly these two stacks.
  p->inventory().set_stack("craft", 1, ItemStack(kWritableBook));
  EXPECT_TRUE(preview().is_empty());
  // A craft of that grid asked of the crafting directly makes nothing and uses nothing up.
  EXPECT_TRUE(s().crafting().craft(*p).is_empty());
  EXPECT_TRUE(p->inventory().get_stack("craft", 0) == written("Log", "Text", 2));
  EXPECT_EQ(p->inventory().get_stack("craft", 1).get_name(), kWritableBook);
}

TEST_F(Books, BooksOfOlderWorldsKeepTheirStackText) {
  // A written book of an older world keeps its text as table text in the stack text, a
  // book and quill as the stack text itself.
  ItemStack old_written = written("Old", "", 0);
  // The screen has to show the field inside the table text, not the table's source.
  old_written.meta().set_legacy_text("return {text = \"Kept text\"}");
  use(old_written);
  EXPECT_EQ(form(), kReadingForm);
  EXPECT_NE(engine::testing::form_text_of(s(), "ana").find("Kept text"), std::string::npos);
  ASSERT_TRUE(craft_copies({old_written, ItemStack(kWritableBook)}));
  // The copy has the text in its metadata, so copying also moves it out of the old form.
  EXPECT_EQ(p->inventory().get_stack("main", 5).meta().get_string("text"), "Kept text");

  ItemStack old_writable(kWritableBook);
  old_writable.meta().set_legacy_text("Old draft");
  use(old_writable);
  EXPECT_EQ(form(), kWritingForm);
  EXPECT_NE(engine::testing::form_text_of(s(), "ana").find("Old draft"), std::string::npos);
  ASSERT_TRUE(submit(kWritingForm, {{"text", "Old draft"}, {"sign", "x"}}));
  ASSERT_TRUE(submit(kSigningForm, {{"title", "T"}, {"sign", "x"}}));
  // Signing moves an old draft into the metadata in the same way.
  EXPECT_EQ(p->wielded().meta().get_string("text"), "Old draft");
}

TEST_F(Books, StackSizesAndTheBookshelf) {
  const engine::Registry& reg = s().registry();
  EXPECT_EQ(reg.stack_max(kWrittenBook), 16);
  EXPECT_EQ(reg.stack_max(kWritableBook), 1);
  EXPECT_EQ(reg.stack_max(kBook), 64);
  EXPECT_EQ(reg.group_rating(kWrittenBook, "no_rename"), 1);

  const engine::v3i shelf{0, 1, 2};
  s().map().set_block(shelf, engine::Node{kBookshelf, 0, 0});
  testing::wield(*p, ItemStack());
  ASSERT_TRUE(testing::dig_as_player(w, *p, shelf).dug);
  int books = 0;
  // Drops may lie on the ground or have gone into the inventory, so both are counted. Any item
  // other than a book adds 100, so a total of 3 means three books and nothing else.
  for (const std::string& item : testing::dropped_items(w, shelf))
    books += ItemStack::from_string(item).get_name() == kBook
                 ? ItemStack::from_string(item).get_count()
                 : 100;
  for (const ItemStack& st : p->inventory().get_list("main"))
    books += st.is_empty() ? 0 : st.get_name() == kBook ? st.get_count() : 100;
  EXPECT_EQ(books, 3);

  const engine::CraftResult fuel =
      s().crafting().craft_result("fuel", 1, {ItemStack(kBookshelf)}).first;
  EXPECT_EQ(fuel.time, 15);

  // Crafting a bookshelf unlocks its achievement.
  engine::Inventory& inv = p->inventory();
  // The shelf's recipe is three wide and three high and does not fit the 2x2 grid used by the
  // other tests.
  inv.set_width("craft", 3);
  inv.set_size("craft", 9);
  const char* wood = "vkr_core:wood";
  // The recipe asks for "group:wood"; this item stands for the group.
  const std::vector<std::string> grid = {wood, wood, wood, kBook, kBook, kBook, wood, wood, wood};
  for (int i = 0; i < 9; ++i) inv.set_stack("craft", i, ItemStack(grid[i]));
  EXPECT_EQ(s().crafting().craft(*p).to_string(), kBookshelf);
  EXPECT_TRUE(s().screens().has_achievement("ana", "vkr:bookcase"));
}

}  // namespace
}  // namespace survival
