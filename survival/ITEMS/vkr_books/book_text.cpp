// A book's stored text and a written book's description.
#include <optional>
#include <string>

#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "survival/ITEMS/vkr_books/vkr_books.h"

namespace survival::vkr_books {

// The "text" field wins over the legacy one. Legacy text is plain for other items, but for a
// written book it is a serialized table whose "text" entry counts; if that does not parse, the
// result is empty.
std::string get_text(const engine::ItemStack& stack) {
  std::string text = stack.meta().get_string("text");
  if (!text.empty()) return text;
  const std::string legacy = stack.meta().get_legacy_text();
  if (legacy.empty()) return "";
  if (stack.get_name() != kWrittenBook) return legacy;
  const std::optional<engine::Value> table = engine::deserialize(legacy);
  if (!table || !table->is_table()) return "";
  return table->get("text").as_string();
}

// Values outside 0 to 2, negative ones included, lose the title and read "Tattered Book"; the
// author's line follows in each case.
std::string make_description(const engine::Translator& tr, const std::string& title,
                             const std::string& author, int generation) {
  std::string first;
  switch (generation) {
    case 0: first = tr("“@1”", {title}); break;
    case 1: first = tr("Copy of “@1”", {title}); break;
    case 2: first = tr("Copy of Copy of “@1”", {title}); break;
    default: first = tr("Tattered Book");
  }
  return first + "\n" + engine::colorize("#AAAAAA", tr("by @1", {author}));
}

}  // namespace survival::vkr_books
