// The help registry: categories with their display order, entries with their hidden
// counts, and the aliases that let one entry stand for other ids.
#include <algorithm>

#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

Doc::Doc(Game& game) : game_(game) {}

Doc::Category* Doc::find_category(const std::string& id) {
  auto it = categories_.find(id);
  return it == categories_.end() ? nullptr : &it->second;
}

// Null for an unregistered id; the pointer refers to the registry's own object, not a copy.
const Doc::Category* Doc::category(const std::string& id) const {
  auto it = categories_.find(id);
  return it == categories_.end() ? nullptr : &it->second;
}

// Registers a category once: an empty or already used id returns false and leaves the first
// registration as it is.
bool Doc::add_category(const std::string& id, CategoryDef def) {
  if (id.empty() || categories_.count(id)) return false;
  Category cat;
  cat.def = std::move(def);
  // The id may already have a place, because set_category_order can name categories before they
  // are registered. Positions count from 1: with the order b, a set beforehand, adding a gives 2,
  // and adding an unlisted c appends it as 3.
  auto at = std::find(category_order_.begin(), category_order_.end(), id);
  if (at == category_order_.end()) {
    category_order_.push_back(id);
    cat.order_position = static_cast<int>(category_order_.size());
  } else {
    cat.order_position = static_cast<int>(at - category_order_.begin()) + 1;
  }
  categories_.emplace(id, std::move(cat));
  ++category_count_;
  return true;
}

bool Doc::add_entry(const std::string& category_id, const std::string& entry_id, EntryDef def) {
  Category* cat = find_category(category_id);
  if (!cat) return false;
  // A second registration of an id replaces the first; its counts go with it.
  if (auto old = cat->entries.find(entry_id); old != cat->entries.end()) {
    // Taken off here and added again below, so replacing an entry leaves the total unchanged and
    // the hidden count follows the new definition.
    --cat->entry_count;
    if (old->second.hidden.value_or(false)) --cat->hidden_count;
  }
  // The entry's own flag wins over the category's default, so an explicit false keeps an entry
  // visible in a category that hides by default.
  const bool hidden = def.hidden.value_or(cat->def.hide_entries_by_default);
  if (hidden) {
    ++cat->hidden_count;
    // Stores the outcome in the entry itself, so later checks need not know the category's
    // default.
    def.hidden = true;
  }
  ++cat->entry_count;
  // Only a warning: the entry is still added, and entry_title makes up a title from its id.
  if (def.name.empty())
    game_.server().log().warning("[doc] Nameless entry added. Entry ID: " + entry_id);
  cat->entries.insert_or_assign(entry_id, std::move(def));
  return true;
}

// Neither side is checked, so an alias may be registered before its target exists; resolve() tests
// the target at each lookup. Registering the same alias again replaces its target.
void Doc::add_entry_alias(const std::string& category_id_orig, const std::string& entry_id_orig,
                          const std::string& category_id_alias, const std::string& entry_id_alias) {
  aliases_[category_id_alias].insert_or_assign(entry_id_alias,
                                               EntryIds{category_id_orig, entry_id_orig});
}

// Gives the stored target as it is, even if no such entry is registered. Use resolve() for ids
// that will be looked up.
std::optional<Doc::EntryIds> Doc::alias_target(const std::string& category_id_alias,
                                               const std::string& entry_id_alias) const {
  auto table = aliases_.find(category_id_alias);
  if (table == aliases_.end()) return std::nullopt;
  auto it = table->second.find(entry_id_alias);
  if (it == table->second.end()) return std::nullopt;
  return it->second;
}

// Turns an id pair into that of a real entry, or nothing. Callers rely on this to use at() and the
// category pointer without further tests.
std::optional<Doc::EntryIds> Doc::resolve(const std::string& category_id,
                                          const std::string& entry_id) const {
  // A real entry wins over an alias with the same id.
  if (const Category* cat = category(category_id); cat && cat->entries.count(entry_id))
    return EntryIds{category_id, entry_id};
  std::optional<EntryIds> target = alias_target(category_id, entry_id);
  if (!target) return std::nullopt;
  // The target must be a real entry: an alias to an alias is not followed.
  const Category* cat = category(target->category_id);
  if (!cat || !cat->entries.count(target->entry_id)) return std::nullopt;
  return target;
}

bool Doc::entry_exists(const std::string& category_id, const std::string& entry_id) const {
  return resolve(category_id, entry_id).has_value();
}

const Doc::CategoryDef* Doc::get_category_definition(const std::string& category_id) const {
  const Category* cat = category(category_id);
  return cat ? &cat->def : nullptr;
}

const Doc::EntryDef* Doc::get_entry_definition(const std::string& category_id,
                                               const std::string& entry_id) const {
  std::optional<EntryIds> ids = resolve(category_id, entry_id);
  if (!ids) return nullptr;
  // The pointer refers to the stored entry, and registering the same id again overwrites what it
  // points at.
  return &category(ids->category_id)->entries.at(ids->entry_id);
}

int Doc::get_entry_count(const std::string& category_id) const {
  const Category* cat = category(category_id);
  return cat ? cat->entry_count : 0;
}

void Doc::set_category_order(std::vector<std::string> categories) {
  // Ids without a category stay in the list and hold a place for one registered later;
  // registered_order leaves them out of display.
  category_order_ = std::move(categories);
  // Registered categories missing from the new list are appended, so none loses its place and the
  // search below always finds one.
  for (const auto& [id, cat] : categories_)
    if (std::find(category_order_.begin(), category_order_.end(), id) == category_order_.end())
      category_order_.push_back(id);
  for (auto& [id, cat] : categories_) {
    // If an id is listed twice, its first place counts.
    auto at = std::find(category_order_.begin(), category_order_.end(), id);
    cat.order_position = static_cast<int>(at - category_order_.begin()) + 1;
  }
  // The new order has already been applied at this point; a repeated call is just logged.
  if (++order_calls_ > 1)
    game_.server().log().warning("[doc] doc.set_category_order was called again!");
}

}  // namespace survival
