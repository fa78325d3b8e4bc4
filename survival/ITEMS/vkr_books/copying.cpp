// Copying a written book by crafting it with books and quills: the preview shows the
// copies' description, the craft gives them the source's title, author, text and the next
// generation, and the source book goes back into its slot.
#include "survival/ITEMS/vkr_books/copying.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "survival/ITEMS/vkr_books/vkr_books.h"

namespace survival::vkr_books {

namespace {

constexpr const char* kGrid = "craft";
// Copies of copies are not copied again.
constexpr int64_t kLastCopyable = 1;

std::optional<size_t> source_slot(const std::vector<engine::ItemStack>& grid) {
  std::optional<size_t> found;
  for (size_t i = 0; i < grid.size(); ++i)
    if (grid[i].get_name() == kWrittenBook) found = i;
  return found;
}

std::string cut(std::string_view text, size_t max_bytes) {
  return std::string(engine::cut_utf8(text, max_bytes));
}

}  // namespace

std::optional<engine::ItemStack> copy_preview(const engine::Translator& tr,
                                              const engine::ItemStack& result,
                                              const std::vector<engine::ItemStack>& grid) {
  if (result.get_name() != kWrittenBook) return std::nullopt;
  const std::optional<size_t> slot = source_slot(grid);
  if (!slot) return std::nullopt;
  const engine::ItemMeta& source = grid[*slot].meta();
  const int64_t generation = source.get_int("generation");
  if (generation > kLastCopyable) return engine::ItemStack();
  engine::ItemStack shown = result;
  shown.meta().set_string(
      "description",
      make_description(tr, cut(source.get_string("title"), max_title_length),
                       source.get_string("author"), static_cast<int>(generation + 1)));
  return shown;
}

std::optional<engine::ItemStack> copy_craft(const engine::Translator& tr,
                                            const engine::ItemStack& result,
                                            const std::vector<engine::ItemStack>& old_grid,
                                            engine::Inventory& craft_inv) {
  if (result.get_name() != kWrittenBook) return std::nullopt;
  const std::optional<size_t> slot = source_slot(old_grid);
  if (!slot) return std::nullopt;
  const engine::ItemStack& book = old_grid[*slot];
  const int64_t generation = book.meta().get_int("generation");
  if (generation > kLastCopyable) {
    // Nothing is made, so nothing is used up: the whole grid goes back as it was.
    for (size_t i = 0; i < old_grid.size(); ++i)
      craft_inv.set_stack(kGrid, static_cast<int>(i), old_grid[i]);
    return engine::ItemStack();
  }
  craft_inv.set_stack(kGrid, static_cast<int>(*slot), book);
  // Every copy carries title, author and generation, also of a book without text, so
  // that copies of copies stay uncopyable.
  const std::string title = cut(book.meta().get_string("title"), max_title_length);
  const std::string author = book.meta().get_string("author");
  const int next = static_cast<int>(generation + 1);
  engine::ItemStack copies(kWrittenBook, result.get_count());
  engine::ItemMeta& meta = copies.meta();
  meta.set_string("title", title);
  meta.set_string("author", author);
  meta.set_string("text", cut(get_text(book), max_text_length));
  meta.set_int("generation", next);
  meta.set_string("description", make_description(tr, title, author, next));
  return copies;
}

}  // namespace survival::vkr_books
