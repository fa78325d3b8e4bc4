// The three book screens (writing, reading, signing) and what their submissions do.
#include "survival/ITEMS/vkr_books/screens.h"

#include <string>

#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_books/vkr_books.h"

namespace survival::vkr_books {

namespace {

// The background starts at -0.5 and measures 9 by 10, so it stands out half a unit on each side of
// the 8 by 9 form.
engine::FormBuilder book_form() {
  engine::FormBuilder f;
  f.size(8, 9);
  f.bgimage(-0.5, -0.5, 9, 10, "vkr_books_book_bg.png");
  return f;
}

// The limit counts bytes, so text with multi-byte characters keeps fewer characters.
std::string cut(std::string_view text, size_t max_bytes) {
  return std::string(engine::cut_utf8(text, max_bytes));
}

}  // namespace

void show_writing_screen(engine::Server& s, const engine::Translator& tr, const std::string& player,
                         const std::string& text) {
  engine::FormBuilder f = book_form();
  f.textarea(0.75, 0.1, 7.25, 9, "text", "", text);
  // A plain button leaves the form open, and the signing screen then replaces it; "ok" is an exit
  // button and closes it.
  f.button(0.75, 7.95, 3, 1, "sign", tr("Sign"));
  f.exitbutton(4.25, 7.95, 3, 1, "ok", tr("Done"));
  s.screens().show_form(player, kWritingForm, f.text());
}

void show_reading_screen(engine::Server& s, const engine::Translator& tr, const std::string& player,
                         const std::string& text) {
  engine::FormBuilder f = book_form();
  // A text area without a name is read-only and sends no field back.
  f.textarea(0.75, 0.1, 7.25, 9, "", "", engine::colorize("#000000", text));
  f.exitbutton(2.25, 7.95, 3, 1, "ok", tr("Done"));
  s.screens().show_form(player, kReadingForm, f.text());
}

void show_signing_screen(engine::Server& s, const engine::Translator& tr,
                         const std::string& player) {
  engine::FormBuilder f = book_form();
  f.field(0.75, 1, 7.25, 1, "title", engine::colorize("#000000", tr("Enter book title:")), "");
  f.label(0.75, 1.5, engine::colorize("#404040", tr("by @1", {player})));
  f.exitbutton(0.75, 7.95, 3, 1, "sign", tr("Sign and Close"));
  f.tooltip("sign", tr("Note: The book will no longer be editable after signing"));
  f.button(4.25, 7.95, 3, 1, "cancel", tr("Cancel"));
  s.screens().show_form(player, kSigningForm, f.text());
}

// The wielded item is looked up anew at each submission, because the player may have switched
// items while the screen was open.
void on_book_form(engine::Server& s, const engine::Translator& tr, engine::Player& player,
                  const std::string& form_name, const engine::Fields& fields) {
  if (form_name == kWritingForm) {
    auto text = fields.find("text");
    if (text == fields.end()) return;
    engine::ItemStack book = player.wielded();
    if (book.get_name() != kWritableBook) return;
    const bool done = fields.count("ok") != 0, sign = fields.count("sign") != 0;
    // Closing the screen any other way drops the edit.
    if (!done && !sign) return;
    // The text is saved before the signing screen opens: that screen has no text field, and
    // signing takes the text from the book. `book` is a copy, so without `set_wielded` the edit
    // would be lost.
    book.meta().set_string("text", cut(text->second, max_text_length));
    player.set_wielded(book);
    if (sign) show_signing_screen(s, tr, player.name());
    return;
  }
  if (form_name != kSigningForm) return;
  auto title = fields.find("title");
  if (fields.count("sign") && title != fields.end()) {
    const engine::ItemStack book = player.wielded();
    if (book.get_name() != kWritableBook) {
      s.log().error("[vkr_books] " + player.name() + " failed to sign a book!");
      return;
    }
    const std::string name =
        cut(title->second.empty() ? tr("Nameless Book") : title->second, max_title_length);
    engine::ItemStack written(kWrittenBook);
    engine::ItemMeta& meta = written.meta();
    meta.set_string("title", name);
    meta.set_string("author", player.name());
    // `get_text` also finds legacy text, so a book that holds just that keeps its content when
    // signed.
    meta.set_string("text", cut(get_text(book), max_text_length));
    meta.set_string("description", make_description(tr, name, player.name(), 0));
    // Marks the original; copying counts up from here.
    meta.set_int("generation", 0);
    player.set_wielded(written);
  } else if (fields.count("cancel")) {
    const engine::ItemStack book = player.wielded();
    // Goes back to the text saved when "Sign" was pressed, provided the book is still in hand.
    if (book.get_name() == kWritableBook) show_writing_screen(s, tr, player.name(), get_text(book));
  }
}

}  // namespace survival::vkr_books
