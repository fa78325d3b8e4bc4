/*
 * Drives the help window as a player would: a test opens a page through Doc or a chat command,
 * reads the elements of the open form back, and submits fields in place of clicks. What follows is
 * checked in the next form, in the log of shown forms or in the player's stored record. The
 * fixture's helpers look at whichever form "ana" has open at that moment, so they must be called
 * again after each page change. Categories are registered by the tests themselves, after the
 * player has joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/players/form_state.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::FormElement;

Doc::CategoryDef cat(std::string name) {
  Doc::CategoryDef d;
  d.name = std::move(name);
  return d;
}
Doc::EntryDef entry(std::string name, std::optional<bool> hidden = std::nullopt) {
  Doc::EntryDef d;
  d.name = std::move(name);
  d.hidden = hidden;
  return d;
}

// A world with the help core only; each test registers the categories it needs.
class HelpWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    player = &w.join("ana");
  }
  Doc& doc() { return *w.game().doc; }
  engine::Screens& screens() { return w.server().screens(); }
  const engine::OpenForm* form() { return screens().open_form("ana"); }
  std::string form_name() { return form() ? form()->name : ""; }
  // Gives copies in form order, and an empty list when no form is open. Callers therefore check
  // that it isn't empty before they take front().
  std::vector<FormElement> elements(const std::string& kind) {
    std::vector<FormElement> out;
    if (form())
      for (const FormElement& e : form()->elements)
        if (e.kind == kind) out.push_back(e);
    return out;
  }
  // The element of that kind whose argument `arg` is `name`.
  std::optional<FormElement> named(const std::string& kind, size_t arg, const std::string& name) {
    // The first match wins. A closed window and a missing element both give nullopt, so a test
    // that expects absence should also check which form is open.
    for (const FormElement& e : elements(kind))
      if (e.part(arg) == name) return e;
    return std::nullopt;
  }
  std::optional<FormElement> button(const std::string& name) { return named("button", 2, name); }
  // The lines of the label that begins with `start`, colours stripped.
  std::vector<std::string> label_lines(const std::string& start) {
    for (const FormElement& e : elements("label")) {
      // Colour codes are removed before the comparison, since a label that opens with one would
      // otherwise not match `start`.
      const std::string text = engine::strip_colors(e.arg(1));
      if (text.rfind(start, 0) != 0) continue;
      std::vector<std::string> lines;
      size_t at = 0;
      // Splits at each newline. For "a\nb" the first round stores "a" and moves `at` to 2; the
      // second finds no newline, stores the rest, "b", and stops. At least one line is stored even
      // for empty text, so an empty result from this method means that no label matched.
      while (true) {
        size_t nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
      }
      return lines;
    }
    return {};
  }
  std::vector<std::string> entry_lines() {
    std::optional<FormElement> list = named("textlist", 2, "doc_catlist");
    return list ? list->items(3) : std::vector<std::string>{};
  }
  // Sends the fields under the name of the form open now, so a click always belongs to the page
  // the player is looking at.
  bool submit(const engine::Fields& fields) {
    return screens().submit_form(*player, form_name(), fields);
  }
  // Counts showings, not distinct forms. Drawing the same page again raises the number though the
  // form's name stays the same, which lets tests tell a redraw from no reaction.
  size_t forms_shown() {
    size_t n = 0;
    for (const engine::FormEvent& e : screens().form_log().items())
      if (e.kind == engine::FormEvent::Kind::Shown && e.player == "ana") ++n;
    return n;
  }
  // A category of entries "e1".."eN" named "Entry 1".. (hidden where listed).
  void add_category(const std::string& id, int n, std::vector<int> hidden = {},
                    Doc::BuildFormspec builder = {}) {
    Doc::CategoryDef def = cat("Cat " + id);
    def.build_formspec = builder;
    doc().add_category(id, def);
    for (int i = 1; i <= n; ++i) {
      // `hidden` lists entry numbers counted from 1, so {2} hides "e2". The other entries get an
      // explicit false, which keeps them visible whatever the category's default is.
      bool h = std::find(hidden.begin(), hidden.end(), i) != hidden.end();
      doc().add_entry(id, "e" + std::to_string(i), entry("Entry " + std::to_string(i), h));
    }
  }

  testing::SurvivalWorld w{testing::up_to("doc")};
  engine::Player* player = nullptr;
};

TEST(HelpWindowCategories, ButtonsInColumnsThenATextList) {
  struct Case {
    int categories;
    int columns;  // 0: the text list
  };
  // The counts sit at the edges of the layout: 9 buttons still fit one column, 10 need a second,
  // 36 make four columns of nine, and one more switches to the text list.
  const Case cases[] = {{5, 1}, {9, 1}, {10, 2}, {36, 4}, {37, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.categories);
    // Each case needs a world of its own, because categories registered for one case would be
    // counted in the next.
    testing::SurvivalWorld w{testing::up_to("doc")};
    ASSERT_TRUE(w.ok());
    w.join("ana");
    Doc& doc = *w.game().doc;
    // Numbering from 100 gives ids of equal length, "c100" to "c136" at most, so sorting them as
    // text keeps their numeric order.
    for (int i = 0; i < c.categories; ++i)
      doc.add_category("c" + std::to_string(100 + i), cat("C" + std::to_string(i)));
    // Set before the page is opened, so that its checkbox has to be drawn ticked.
    doc.set_notify_on_reveal("ana", true);
    doc.show_doc("ana");
    const engine::OpenForm* form = w.server().screens().open_form("ana");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "doc:main");
    std::vector<FormElement> buttons;
    bool list = false, checked = false;
    for (const FormElement& e : form->elements) {
      if (e.kind == "button" && e.part(2).rfind("doc_button_category_", 0) == 0)
        buttons.push_back(e);
      if (e.kind == "textlist" && e.part(2) == "doc_mainlist") {
        list = true;
        EXPECT_EQ(e.items(3).size(), static_cast<size_t>(c.categories));
      }
      // If the checkbox is missing, `checked` stays false and the expectation after the loop
      // fails.
      if (e.kind == "checkbox" && e.part(1) == "doc_setting_notify_on_reveal")
        checked = e.boolean(3).value_or(false);
    }
    EXPECT_TRUE(checked);
    if (c.columns == 0) {
      EXPECT_TRUE(list);
      EXPECT_TRUE(buttons.empty());
      // Choosing a line in the list is separate from opening it, so this layout must also offer a
      // button for that.
      bool show = false;
      for (const FormElement& e : form->elements)
        show |= e.kind == "button" && e.part(2) == "doc_button_goto_category" &&
                e.arg(3) == "Show category";
      EXPECT_TRUE(show);
      continue;
    }
    EXPECT_FALSE(list);
    ASSERT_EQ(buttons.size(), static_cast<size_t>(c.categories));
    // Columns are counted as distinct x positions. The buttons share a width of 15 between the
    // columns: 15 each for one, 7.5 for two, 3.75 for four.
    std::set<double> xs;
    for (const FormElement& b : buttons) {
      xs.insert(*b.number(0, 0));
      EXPECT_DOUBLE_EQ(*b.number(1, 0), 15.0 / c.columns);
    }
    EXPECT_EQ(xs.size(), static_cast<size_t>(c.columns));
  }
}

TEST_F(HelpWindow, EntryListColoursAndCounters) {
  doc().add_category("nodes", cat("Blocks"));
  doc().add_entry("nodes", "b", entry("Beta"));
  doc().add_entry("nodes", "a", entry("Alpha"));
  doc().add_entry("nodes", "n", entry(""));
  doc().add_entry("nodes", "h", entry("Hidden", true));
  doc().mark_entry_as_viewed("ana", "nodes", "a");
  doc().show_category("ana", "nodes");
  EXPECT_EQ(form_name(), "doc:category");
  // The nameless entry comes first, then the names in alphabetical order although "Beta" was
  // registered before "Alpha". Viewed entries are white and new ones cyan; the nameless one has
  // colours of its own. The hidden entry is left out of the list but counted in the label: 4 in
  // all, less 1 hidden and 1 viewed, leaves 2 new.
  EXPECT_EQ(entry_lines(),
            (std::vector<std::string>{"#FF0000Nameless entry (n)", "#FFFFFFAlpha", "#00FFFFBeta"}));
  EXPECT_EQ(
      label_lines("Number of entries"),
      (std::vector<std::string>{"Number of entries: 4", "New entries: 2", "Hidden entries: 1"}));

  doc().mark_entry_as_viewed("ana", "nodes", "n");
  doc().mark_entry_as_viewed("ana", "nodes", "b");
  doc().show_category("ana", "nodes");
  // Viewing changes the nameless entry's colour too, but it keeps its place at the top. With one
  // entry still hidden, the label goes on showing separate counters even though nothing is new.
  EXPECT_EQ(entry_lines().front(), "#FF4444Nameless entry (n)");
  EXPECT_EQ(
      label_lines("Number of entries"),
      (std::vector<std::string>{"Number of entries: 4", "New entries: 0", "Hidden entries: 1"}));

  // Viewing the hidden entry reveals it, so it joins the list as the fourth line. With nothing new
  // and nothing hidden, one sentence replaces both counters.
  doc().mark_entry_as_viewed("ana", "nodes", "h");
  doc().show_category("ana", "nodes");
  EXPECT_EQ(entry_lines().size(), 4u);
  EXPECT_EQ(label_lines("Number of entries"),
            (std::vector<std::string>{"Number of entries: 4", "All entries read."}));
}

TEST_F(HelpWindow, CategoriesWithNothingToList) {
  add_category("secret", 2, {1, 2});
  add_category("empty", 0);
  doc().show_category("ana", "secret");
  EXPECT_EQ(label_lines("Currently"),
            (std::vector<std::string>{"Currently all entries in this category are hidden from you.",
                                      "Unlock new entries by progressing in the game."}));
  // The list is missing altogether, not shown empty, and the button back to the main page must
  // still be there.
  EXPECT_FALSE(named("textlist", 2, "doc_catlist"));
  EXPECT_TRUE(label_lines("Number of entries").empty());
  EXPECT_TRUE(button("doc_button_goto_main"));

  doc().show_category("ana", "empty");
  EXPECT_FALSE(label_lines("This category is empty.").empty());
}

TEST_F(HelpWindow, HiddenEntriesOpenOnlyWhenAskedToIgnoreTheFlag) {
  add_category("nodes", 3, {2});
  doc().show_entry("ana", "nodes", "e2");
  EXPECT_EQ(form_name(), "doc:error_hidden");
  ASSERT_FALSE(elements("textarea").empty());
  EXPECT_NE(elements("textarea").front().arg(4).find("Error: Access denied."), std::string::npos);
  // A refused opening leaves no trace: it neither selects the entry nor reveals it.
  EXPECT_FALSE(doc().get_selection("ana"));
  EXPECT_FALSE(doc().entry_revealed("ana", "nodes", "e2"));

  // The last argument skips the hidden check. Opening the entry then counts as viewing it, which
  // also reveals it for good.
  doc().show_entry("ana", "nodes", "e2", true);
  EXPECT_EQ(form_name(), "doc:entry");
  EXPECT_TRUE(doc().entry_viewed("ana", "nodes", "e2"));
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "e2"));
  // `catsel` is the line in the visible list, counted from 1. Now that "e2" is revealed it stands
  // second of three.
  EXPECT_EQ(doc().player("ana")->catsel, 2);
  EXPECT_FALSE(label_lines("Help > Cat nodes > Entry 2").empty());

  // Previous and next walk the list from there, and stop at its ends.
  ASSERT_TRUE(submit({{"doc_button_goto_next", ">"}}));
  EXPECT_EQ(doc().get_selection("ana")->entry_id, "e3");
  const size_t shown = forms_shown();
  ASSERT_TRUE(submit({{"doc_button_goto_next", ">"}}));
  // The click at the end of the list is still accepted, so only the unchanged number of showings
  // proves that nothing was drawn.
  EXPECT_EQ(forms_shown(), shown);
  EXPECT_EQ(doc().get_selection("ana")->entry_id, "e3");
  // Two steps back from "e3" pass "e2" and end at "e1"; the entry reached this way is marked as
  // viewed, just like one opened directly.
  ASSERT_TRUE(submit({{"doc_button_goto_prev", "<"}}));
  ASSERT_TRUE(submit({{"doc_button_goto_prev", "<"}}));
  EXPECT_EQ(doc().get_selection("ana")->entry_id, "e1");
  EXPECT_TRUE(doc().entry_viewed("ana", "nodes", "e1"));
  ASSERT_TRUE(submit({{"doc_button_goto_prev", "<"}}));
  EXPECT_EQ(doc().get_selection("ana")->entry_id, "e1");

  // The entry list shows the opened entry's line selected.
  ASSERT_TRUE(submit({{"doc_header", "2"}}));
  std::optional<FormElement> list = named("textlist", 2, "doc_catlist");
  ASSERT_TRUE(list);
  // The selected line followed the previous button from 3 down to 1, so the list agrees with the
  // entry last shown.
  EXPECT_EQ(list->integer(4), 1);

  // A list of one line: neither button does anything.
  add_category("one", 1);
  doc().show_entry("ana", "one", "e1");
  const size_t before = forms_shown();
  ASSERT_TRUE(submit({{"doc_button_goto_next", ">"}}));
  ASSERT_TRUE(submit({{"doc_button_goto_prev", "<"}}));
  EXPECT_EQ(forms_shown(), before);
}

TEST_F(HelpWindow, GalleryPages) {
  const Doc::BuildFormspec builder = doc().entry_builders.text_and_gallery;
  Doc::CategoryDef pics = cat("Pictures");
  pics.build_formspec = builder;
  doc().add_category("pics", pics);
  // Builds the list the gallery reads: one table per picture, with its file name under "image",
  // from "pic1.png" to "picN.png".
  auto images = [](int n) {
    engine::Value list = engine::Value::table();
    for (int i = 1; i <= n; ++i) {
      engine::Value img = engine::Value::table();
      img.set("image", "pic" + std::to_string(i) + ".png");
      list.push_back(img);
    }
    return list;
  };
  // A page holds three pictures, so "g3" just fits on one page and "g4" needs a second.
  for (int n : {3, 4}) {
    engine::Value data = engine::Value::table();
    data.set("text", "Some text");
    data.set("images", images(n));
    Doc::EntryDef e = entry("G" + std::to_string(n));
    e.data = data;
    doc().add_entry("pics", "g" + std::to_string(n), e);
  }
  doc().show_entry("ana", "pics", "g3");
  EXPECT_EQ(elements("image").size(), 3u);
  EXPECT_FALSE(button("doc_button_gallery_prev"));
  EXPECT_FALSE(button("doc_button_gallery_next"));

  doc().show_entry("ana", "pics", "g4");
  EXPECT_EQ(elements("image").size(), 3u);
  EXPECT_FALSE(button("doc_button_gallery_prev"));
  ASSERT_TRUE(button("doc_button_gallery_next"));
  ASSERT_TRUE(submit({{"doc_button_gallery_next", ">"}}));
  // The second page holds only what is left over, the fourth picture, and as the last page it
  // offers the way back but not forward.
  ASSERT_EQ(elements("image").size(), 1u);
  EXPECT_EQ(elements("image").front().arg(2), "pic4.png");
  EXPECT_TRUE(button("doc_button_gallery_prev"));
  EXPECT_FALSE(button("doc_button_gallery_next"));
  std::optional<FormElement> tip = named("tooltip", 0, "doc_button_gallery_prev");
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->arg(1), "Show previous gallery page");
}

TEST_F(HelpWindow, WithoutCategoriesEveryOpeningShowsTheError) {
  const std::vector<std::function<void()>> openings = {
      [&] { doc().show_doc("ana"); },
      [&] { doc().show_category("ana", "nodes"); },
      [&] { doc().show_entry("ana", "nodes", "x", true); },
      [&] { w.server().commands().dispatch("ana", "/helpform"); },
  };
  for (const auto& open : openings) {
    // Without closing, the error form left by the previous opening would satisfy the check even if
    // this one showed nothing.
    screens().close_form("ana");
    open();
    EXPECT_EQ(form_name(), "doc:error_no_categories");
    ASSERT_FALSE(elements("textarea").empty());
    EXPECT_NE(elements("textarea").front().arg(4).find("Error: No help available."),
              std::string::npos);
  }
}

TEST_F(HelpWindow, CommandsAndTheirPrivilege) {
  engine::Commands& commands = w.server().commands();
  ASSERT_TRUE(commands.chat_command("helpform"));
  EXPECT_EQ(commands.chat_command("helpform")->description,
            "Open a window providing help entries about Terrivox and more");
  EXPECT_TRUE(commands.chat_command("helpform")->privs.empty());
  ASSERT_TRUE(commands.chat_command("help_reveal"));
  EXPECT_EQ(commands.chat_command("help_reveal")->privs, engine::PrivSet{"help_reveal"});
  ASSERT_TRUE(commands.privilege("help_reveal"));
  EXPECT_EQ(commands.privilege("help_reveal")->description,
            "Allows you to reveal all hidden help entries with /help_reveal");

  // The single player of this world gets the built-in privileges, not this one.
  w.join("singleplayer");
  EXPECT_TRUE(commands.has_priv("singleplayer", "give"));
  EXPECT_FALSE(commands.has_priv("singleplayer", "help_reveal"));

  add_category("nodes", 2, {1});
  // Without the privilege the command must change nothing; after the grant, the same command
  // reveals and then reports that nothing is left.
  commands.dispatch("ana", "/help_reveal");
  EXPECT_FALSE(doc().entry_revealed("ana", "nodes", "e1"));
  commands.grant("ana", {"help_reveal"});
  commands.dispatch("ana", "/help_reveal");
  commands.dispatch("ana", "/help_reveal");
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "e1"));
  const std::vector<std::string> chat = screens().chat_lines("ana");
  ASSERT_GE(chat.size(), 3u);
  // Read from the end, because other chat lines may come before. The last three answer the three
  // calls in order: refused, revealed, already revealed.
  EXPECT_EQ(chat[chat.size() - 3], "Missing privileges: help_reveal");
  EXPECT_EQ(chat[chat.size() - 2], "All help entries revealed!");
  EXPECT_EQ(chat.back(), "All help entries are already revealed.");
}

TEST_F(HelpWindow, SettingAndWindowStateLast) {
  add_category("nodes", 2);
  add_category("tools", 1);
  doc().show_doc("ana");
  const size_t shown = forms_shown();
  ASSERT_TRUE(submit({{"doc_setting_notify_on_reveal", "true"}}));
  EXPECT_EQ(forms_shown(), shown);  // no redraw
  EXPECT_EQ(doc().player("ana")->stored_data.notify_on_reveal, true);

  // Pick a category and an entry, close the window, open it again.
  ASSERT_TRUE(submit({{"doc_button_category_tools", "Cat tools"}}));
  // The button's name ends in the category's id, and that suffix decides which category opens.
  EXPECT_EQ(form_name(), "doc:category");
  ASSERT_TRUE(submit({{"doc_catlist", "activate:1"}}));
  EXPECT_EQ(form_name(), "doc:entry");
  screens().close_form("ana");
  w.server().commands().dispatch("ana", "/helpform");
  // The command opens the main page even though an entry was open last. The entry tab, "3", then
  // brings back "Entry 1", so the selection outlives the closed window.
  EXPECT_EQ(form_name(), "doc:main");
  ASSERT_TRUE(submit({{"doc_header", "3"}}));
  EXPECT_FALSE(label_lines("Help > Cat tools > Entry 1").empty());

  // The setting is kept in doc.tvx.
  ASSERT_TRUE(w.restart());
  // The player has to join the restarted world before a record can be read, and `doc` is fetched
  // from the game again.
  w.join("ana");
  EXPECT_EQ(w.game().doc->player("ana")->stored_data.notify_on_reveal, true);
}

}  // namespace
}  // namespace survival
