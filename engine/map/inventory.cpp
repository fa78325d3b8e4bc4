/*
 * Keeps named lists of item stacks in one vector and finds them by a linear search on the name, so
 * lists stay in creation order. A changing call finds its list, edits the stacks in place and ends
 * in bump, which advances the revision and runs the change callback; refused calls return before
 * that. The two readers, from_table and deserialize, build a separate vector and move it in only
 * once the whole input has passed, so malformed input leaves the inventory as it was. Stack maxima
 * matter only to add_item and to room_for_item, which runs add_item on a copy.
 */
#include "engine/map/inventory.h"

#include <algorithm>
#include <charconv>

#include "engine/core/registry.h"

namespace engine {

namespace {

constexpr std::string_view kWidthKey = "__width";
// The newline belongs to the header, so "inventory 10" or "inventory 2" does not pass as this
// format.
constexpr std::string_view kTextHeader = "inventory 1\n";
// Limits for stored text: a list never holds more slots than this.
constexpr int kMaxListSize = 1 << 16;

// Reads the storage text form: length-prefixed strings and decimal fields, bounds-checked.
class TextReader {
 public:
  // Holds only a view: the text must outlive the reader and the views that string() hands out.
  explicit TextReader(std::string_view s) : s_(s) {}
  // pos_ moves only on a match and never passes the end of the text, so substr cannot throw here.
  bool literal(std::string_view lit) {
    if (s_.substr(pos_, lit.size()) != lit) return false;
    pos_ += lit.size();
    return true;
  }
  // A decimal number followed by the delimiter.
  bool number(int64_t& out, char delim) {
    size_t end = s_.find(delim, pos_);
    // At least one and at most 12 characters, which keeps the value well inside int64_t.
    if (end == std::string_view::npos || end == pos_ || end - pos_ > 12) return false;
    auto [p, ec] = std::from_chars(s_.data() + pos_, s_.data() + end, out);
    // from_chars stops at the first character that is no digit, so "3x " ends short of the
    // delimiter and is refused; it also accepts a minus sign, hence the test for negative values.
    if (ec != std::errc() || p != s_.data() + end || out < 0) return false;
    pos_ = end + 1;
    return true;
  }
  // "<length>:<bytes>" followed by the delimiter.
  bool string(std::string_view& out, char delim) {
    int64_t n = 0;
    // n bytes and the delimiter must follow.
    if (!number(n, ':') || static_cast<uint64_t>(n) >= remaining()) return false;
    // The strict comparison above left room for one byte past the n bytes, so this index is in
    // range. With "3:abc" and a newline, 4 bytes remain after the colon, n is 3 and index 3 is the
    // newline. The bytes themselves are not searched, so they may contain the delimiter or zero
    // bytes.
    if (s_[pos_ + static_cast<size_t>(n)] != delim) return false;
    out = s_.substr(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n) + 1;
    return true;
  }
  size_t remaining() const { return s_.size() - pos_; }
  bool at_end() const { return pos_ == s_.size(); }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

// The counterpart of TextReader::string. The length counts bytes and is written first, so s needs
// no escaping.
void put_string(std::string& out, std::string_view s, char delim) {
  out += std::to_string(s.size());
  out += ':';
  out += s;
  out += delim;
}

// A stack of a reserved name that is no item ("air", "ignore", "unknown").
bool is_no_item(const ItemStack& stack) {
  // Empty stacks are let through, because writing one is how a slot is cleared.
  return !stack.is_empty() && is_reserved_item_name(stack.get_name());
}

// A whole non-negative number that fits a list width.
std::optional<int> whole_width(const Value& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.as_number();
  // Written as a negated range so that NaN fails too. The range is tested before the cast, which
  // would be undefined for a number too large for int; 1.5 casts to 1, differs and is refused.
  if (!(d >= 0 && d <= kMaxListSize) || d != static_cast<double>(static_cast<int>(d)))
    return std::nullopt;
  return static_cast<int>(d);
}

}  // namespace

// The pointer leads into lists_, so creating or removing a list, or reading in a new inventory,
// invalidates it.
const InventoryList* Inventory::find(const std::string& list) const {
  for (const InventoryList& l : lists_)
    if (l.name == list) return &l;
  return nullptr;
}

InventoryList* Inventory::find(const std::string& list) {
  for (InventoryList& l : lists_)
    if (l.name == list) return &l;
  return nullptr;
}

// The revision goes up before the callback runs, so the callback sees the new number. An empty
// name stands for a change to the inventory as a whole, as after clear or a successful read.
void Inventory::bump(const std::string& list) {
  ++revision_;
  if (on_change_) on_change_(list);
}

// A new list is reported even at size 0, while setting an existing list to the size it has is no
// change and stays silent.
void Inventory::set_size(const std::string& list, int n) {
  n = std::clamp(n, 0, kMaxListSize);
  InventoryList* l = find(list);
  if (!l) {
    lists_.push_back(InventoryList{list, 0, std::vector<ItemStack>(static_cast<size_t>(n))});
  } else {
    if (static_cast<int>(l->stacks.size()) == n) return;
    l->stacks.resize(static_cast<size_t>(n));
  }
  bump(list);
}

int Inventory::get_size(const std::string& list) const {
  const InventoryList* l = find(list);
  return l ? static_cast<int>(l->stacks.size()) : 0;
}

void Inventory::set_width(const std::string& list, int w) {
  InventoryList* l = find(list);
  // Unknown lists, negative widths and the width already set are ignored without a report.
  if (!l || w < 0 || l->width == w) return;
  l->width = w;
  bump(list);
}

int Inventory::get_width(const std::string& list) const {
  const InventoryList* l = find(list);
  return l ? l->width : 0;
}

ItemStack Inventory::get_stack(const std::string& list, int i) const {
  const InventoryList* l = find(list);
  if (!l || i < 0 || i >= static_cast<int>(l->stacks.size())) return ItemStack();
  return l->stacks[static_cast<size_t>(i)];
}

bool Inventory::set_stack(const std::string& list, int i, const ItemStack& stack) {
  InventoryList* l = find(list);
  if (!l || i < 0 || i >= static_cast<int>(l->stacks.size())) return false;
  if (is_no_item(stack)) return false;
  // Whatever counts as empty is stored as a default stack. Unlike set_size, this reports a change
  // even if the slot already held the same stack.
  l->stacks[static_cast<size_t>(i)] = stack.is_empty() ? ItemStack() : stack;
  bump(list);
  return true;
}

std::vector<ItemStack> Inventory::get_list(const std::string& list) const {
  const InventoryList* l = find(list);
  return l ? l->stacks : std::vector<ItemStack>{};
}

bool Inventory::set_list(const std::string& list, const std::vector<ItemStack>& stacks) {
  // All stacks are checked before a list is created or a slot written, including surplus ones that
  // would be dropped, so one reserved name refuses the whole call.
  if (std::any_of(stacks.begin(), stacks.end(), is_no_item)) return false;
  InventoryList* l = find(list);
  if (!l) {
    lists_.push_back(InventoryList{list, 0, {}});
    l = &lists_.back();
    l->stacks.resize(std::min(stacks.size(), static_cast<size_t>(kMaxListSize)));
  }
  // An existing list keeps its size: surplus stacks are dropped, missing ones are empty.
  for (size_t i = 0; i < l->stacks.size(); ++i)
    l->stacks[i] = i < stacks.size() && !stacks[i].is_empty() ? stacks[i] : ItemStack();
  bump(list);
  return true;
}

bool Inventory::is_empty(const std::string& list) const {
  const InventoryList* l = find(list);
  if (!l) return true;
  // A list with no slots counts as empty as well.
  return std::all_of(l->stacks.begin(), l->stacks.end(),
                     [](const ItemStack& s) { return s.is_empty(); });
}

void Inventory::remove_list(const std::string& list) {
  auto it = std::find_if(lists_.begin(), lists_.end(),
                         [&](const InventoryList& l) { return l.name == list; });
  if (it == lists_.end()) return;
  lists_.erase(it);
  bump(list);
}

std::vector<std::string> Inventory::lists() const {
  std::vector<std::string> out;
  out.reserve(lists_.size());
  for (const InventoryList& l : lists_) out.push_back(l.name);
  return out;
}

ItemStack Inventory::add_item(const Registry& reg, const std::string& list,
                              const ItemStack& stack) {
  InventoryList* l = find(list);
  if (!l || stack.is_empty() || is_no_item(stack)) return stack;
  ItemStack rest = stack;
  // A maximum below 1 would leave no slot able to take the item, so at least one always fits in an
  // empty slot.
  const int max = std::max(1, reg.stack_max(stack));
  // Collects the changes of both passes into a single report at the end.
  bool changed = false;
  // First onto stacks of the same item, then into empty slots, each pass in slot order.
  for (int pass = 0; pass < 2 && !rest.is_empty(); ++pass) {
    for (ItemStack& slot : l->stacks) {
      if (rest.is_empty()) break;
      const bool fits = pass == 0 ? !slot.is_empty() && slot.item_can_stack(rest) : slot.is_empty();
      if (!fits) continue;
      const int have = slot.get_count();
      const int n = std::min(rest.get_count(), max - have);
      // A slot at or above the maximum gives zero or a negative n and is passed over.
      if (n <= 0) continue;
      // An empty slot takes over the split-off stack itself; an occupied one keeps its own stack
      // and only its count grows.
      if (have == 0) {
        slot = rest.take(n);
      } else {
        slot.set_count(have + n);
        rest.take(n);
      }
      changed = true;
    }
  }
  if (changed) bump(list);
  return rest;
}

bool Inventory::room_for_item(const Registry& reg, const std::string& list,
                              const ItemStack& stack) const {
  const InventoryList* l = find(list);
  if (!l) return stack.is_empty();
  // The trial runs on a copy of the list in an inventory without a callback, so the answer follows
  // add_item's placement rules exactly and nothing is reported.
  Inventory probe;
  probe.lists_.push_back(*l);
  return probe.add_item(reg, list, stack).is_empty();
}

bool Inventory::contains_item(const std::string& list, const ItemStack& stack,
                              bool match_meta) const {
  if (stack.is_empty()) return true;
  const InventoryList* l = find(list);
  if (!l) return false;
  // Counts add up over all slots, so several partial stacks can satisfy the request together. Wear
  // plays no part in the match.
  int64_t found = 0;
  for (const ItemStack& s : l->stacks) {
    if (s.is_empty() || s.get_name() != stack.get_name()) continue;
    if (match_meta && !(s.meta() == stack.meta())) continue;
    found += s.get_count();
    if (found >= stack.get_count()) return true;
  }
  return false;
}

ItemStack Inventory::remove_item(const std::string& list, const ItemStack& stack) {
  InventoryList* l = find(list);
  ItemStack removed;
  if (!l || stack.is_empty()) return removed;
  // The request decides how strict the match is: without metadata it takes any stack of that name,
  // with metadata only stacks whose metadata is equal.
  const bool match_meta = !stack.meta().empty();
  int want = stack.get_count();
  for (auto it = l->stacks.rbegin(); it != l->stacks.rend() && want > 0; ++it) {
    ItemStack& s = *it;
    if (s.is_empty() || s.get_name() != stack.get_name()) continue;
    if (match_meta && !(s.meta() == stack.meta())) continue;
    ItemStack taken = s.take(want);
    want -= taken.get_count();
    // The first stack taken gives the result its metadata; later ones add only their counts. The
    // result may hold fewer items than were asked for.
    if (removed.is_empty())
      removed = taken;
    else
      removed.set_count(removed.get_count() + taken.get_count());
  }
  if (!removed.is_empty()) bump(list);
  return removed;
}

Value Inventory::to_table() const {
  Value t = Value::table();
  Value widths = Value::table();
  bool any_width = false;
  for (const InventoryList& l : lists_) {
    Value items = Value::table();
    // Empty slots get an entry too, since from_table takes the number of entries as the list's
    // size. Slot 0 becomes entry 1.
    for (size_t i = 0; i < l.stacks.size(); ++i)
      items.set(Key(i + 1), Value(l.stacks[i].to_string()));
    t.set(Key(l.name), items);
    if (l.width != 0) {
      widths.set(Key(l.name), Value(l.width));
      any_width = true;
    }
  }
  if (any_width) t.set(Key(std::string(kWidthKey)), widths);
  return t;
}

bool Inventory::from_table(const Value& t) {
  const Table* tab = t.table_ptr();
  if (!tab) return false;
  std::vector<InventoryList> lists;
  const Value* widths = nullptr;
  for (const auto& [key, value] : *tab) {
    if (!key.is_string()) return false;
    if (key.string() == kWidthKey) {
      if (!value.is_table()) return false;
      // Widths are applied after the loop, because the walk may reach this key before the lists it
      // refers to.
      widths = &value;
      continue;
    }
    const Table* items = value.table_ptr();
    if (!items) return false;
    // size() counts all entries, so a gap or a key outside 1..n makes it differ from the length.
    const size_t n = value.length();
    if (items->size() != n || n > static_cast<size_t>(kMaxListSize))
      return false;  // only entries 1..n
    InventoryList l{key.string(), 0, {}};
    l.stacks.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
      const Value& item = value.get(Key(i));
      if (!item.is_string()) return false;
      std::optional<ItemStack> s = ItemStack::parse(item.as_string());
      if (!s) return false;
      l.stacks.push_back(is_no_item(*s) ? ItemStack() : std::move(*s));
    }
    lists.push_back(std::move(l));
  }
  if (widths) {
    for (const auto& [key, value] : *widths->table_ptr()) {
      if (!key.is_string()) return false;
      const std::string& name = key.string();
      auto it = std::find_if(lists.begin(), lists.end(),
                             [&](const InventoryList& l) { return l.name == name; });
      // A width for a list the table does not contain is refused like a width that is no whole
      // number.
      std::optional<int> w = whole_width(value);
      if (it == lists.end() || !w) return false;
      it->width = *w;
    }
  }
  lists_ = std::move(lists);
  bump();
  return true;
}

// A list "main" with one slot holding one stone and width 0 becomes the line "1 0 4:main" followed
// by the line "7:t:stone".
std::string Inventory::serialize() const {
  std::string out(kTextHeader);
  out += std::to_string(lists_.size());
  out += '\n';
  for (const InventoryList& l : lists_) {
    out += std::to_string(l.stacks.size());
    out += ' ';
    out += std::to_string(l.width);
    out += ' ';
    put_string(out, l.name, '\n');
    for (const ItemStack& s : l.stacks)
      put_string(out, s.is_empty() ? std::string() : s.to_string(), '\n');
  }
  return out;
}

bool Inventory::deserialize(std::string_view text) {
  TextReader r(text);
  int64_t count = 0;
  if (!r.literal(kTextHeader) || !r.number(count, '\n')) return false;
  // Every list takes at least 8 bytes, every slot 3: counts beyond that are damaged.
  if (static_cast<uint64_t>(count) > r.remaining() / 8) return false;
  std::vector<InventoryList> lists;
  for (int64_t k = 0; k < count; ++k) {
    int64_t size = 0, width = 0;
    std::string_view name;
    if (!r.number(size, ' ') || !r.number(width, ' ') || !r.string(name, '\n')) return false;
    // Checked before reserve and before the casts to int, so a short text that claims many slots
    // is turned away without memory being set aside for them.
    if (size > kMaxListSize || width > kMaxListSize ||
        static_cast<uint64_t>(size) > r.remaining() / 3)
      return false;
    // find returns the first match, so a second list of the same name could never be reached.
    for (const InventoryList& l : lists)
      if (l.name == name) return false;
    InventoryList l{std::string(name), static_cast<int>(width), {}};
    l.stacks.reserve(static_cast<size_t>(size));
    for (int64_t i = 0; i < size; ++i) {
      std::string_view item;
      if (!r.string(item, '\n')) return false;
      std::optional<ItemStack> s = ItemStack::parse(item);
      if (!s) return false;
      l.stacks.push_back(is_no_item(*s) ? ItemStack() : std::move(*s));
    }
    lists.push_back(std::move(l));
  }
  // Bytes left over after the last list mean the counts do not describe the text.
  if (!r.at_end()) return false;
  lists_ = std::move(lists);
  bump();
  return true;
}

}  // namespace engine
