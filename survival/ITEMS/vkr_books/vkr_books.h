// Books: the plain book, the book and quill that a player writes into, the written book
// that signing makes (read-only, copied by crafting it with books and quills) and the
// bookshelf. A book's text, title, author and copy generation live in its item metadata.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/item_stack.h"

namespace engine {
class Translator;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_books {

inline constexpr const char* kBook = "vkr_books:book";
inline constexpr const char* kWritableBook = "vkr_books:writable_book";
inline constexpr const char* kWrittenBook = "vkr_books:written_book";
inline constexpr const char* kBookshelf = "vkr_books:bookshelf";

// Limits in bytes; longer texts and titles are cut at a whole character.
inline constexpr size_t max_text_length = 4500;
inline constexpr size_t max_title_length = 64;

// The screens' form names.
inline constexpr const char* kWritingForm = "vkr_books:writable_book";
inline constexpr const char* kReadingForm = "vkr_books:written_book";
inline constexpr const char* kSigningForm = "vkr_books:signing";

// The book's text: the metadata "text", else the stack text of older worlds (a written
// book's is table text with a field `text`, a book and quill's is the text itself).
std::string get_text(const engine::ItemStack& stack);
// A written book's description: the title line of its generation, then "by" its author.
std::string make_description(const engine::Translator& tr, const std::string& title,
                             const std::string& author, int generation);

}  // namespace vkr_books

// Registers the books, the bookshelf, their recipes, the screens' submit hook and the
// copying by crafting.
void load_vkr_books(Game& game);

}  // namespace survival
