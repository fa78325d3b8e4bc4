/*
 * Implements item stacks, their metadata map and the item string that carries both as text.
 * Parsing takes name, count, wear and metadata from left to right and stops successfully wherever
 * the text ends; writing leaves out trailing fields that hold defaults. Metadata is nested text:
 * the map becomes table text, which is then quoted as one string literal. Operations that use up a
 * stack reset it completely through clear(), so no name, wear or metadata stays behind.
 */
#include "engine/core/item_stack.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"

namespace engine {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next field (up to a blank) and the blanks after it.
std::string_view next_field(std::string_view& rest) {
  size_t end = 0;
  while (end < rest.size() && !is_blank(rest[end])) ++end;
  std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  return field;
}

// A whole decimal number of digits only, within [lo, hi].
std::optional<int64_t> parse_whole(std::string_view s, int64_t lo, int64_t hi) {
  if (s.empty()) return std::nullopt;
  // Checked before from_chars because that accepts a leading minus, which would let "-0" through
  // as a wear.
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  int64_t v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports a number too large for int64 through ec, so overflow is rejected like any
  // other value out of range.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || v < lo || v > hi)
    return std::nullopt;
  return v;
}

// Item names in item strings: printable bytes without blanks or quotes.
bool valid_name_token(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F || c == '"') return false;
  return !s.empty();
}

}  // namespace

// ---- ItemMeta ----

std::string ItemMeta::get_string(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? std::string() : it->second;
}

// An empty value erases the key, so a present key written here holds non-empty text and contains()
// turns false after setting "".
void ItemMeta::set_string(const std::string& key, std::string_view value) {
  if (value.empty())
    fields_.erase(key);
  else
    fields_[key] = std::string(value);
}

int64_t ItemMeta::get_int(const std::string& key) const {
  auto it = fields_.find(key);
  if (it == fields_.end()) return 0;
  auto d = parse_decimal(trim(it->second));
  if (!d || !std::isfinite(*d)) return 0;
  double t = std::trunc(*d);
  // Casting a double outside the int64 range is undefined. The upper bound is 2^63 itself, which
  // int64 cannot hold, hence >=.
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return 0;
  return static_cast<int64_t>(t);
}

void ItemMeta::set_int(const std::string& key, int64_t v) { fields_[key] = std::to_string(v); }

double ItemMeta::get_float(const std::string& key) const {
  auto it = fields_.find(key);
  if (it == fields_.end()) return 0;
  auto d = parse_decimal(trim(it->second));
  return d ? *d : 0;
}

void ItemMeta::set_float(const std::string& key, double v) { fields_[key] = fmt_plain(v); }

std::string ItemMeta::to_text() const {
  Value t = Value::table();
  for (const auto& [k, v] : fields_) t.set(Key(k), Value(v));
  // A table of strings always serialises; the fallback only guards the optional.
  return serialize(t).value_or("return {}");
}

// Accepts a flat table only: a value that is neither string nor number rejects the whole text.
// Numeric keys and values are stored as text, and entries with an empty string vanish because
// set_string erases them.
std::optional<ItemMeta> ItemMeta::from_text(std::string_view text) {
  auto v = deserialize(text);
  if (!v || !v->is_table()) return std::nullopt;
  ItemMeta m;
  for (const auto& [k, val] : *v->table_ptr()) {
    std::string key = k.is_string() ? k.string() : fmt_plain(k.number());
    if (val.is_string())
      m.set_string(key, val.as_string());
    else if (val.is_number())
      m.set_string(key, fmt_plain(val.as_number()));
    else
      return std::nullopt;
  }
  return m;
}

// ---- ItemStack ----

ItemStack::ItemStack(std::string name, int count, uint16_t wear) {
  if (name.empty() || count <= 0) return;
  name_ = std::move(name);
  count_ = count;
  wear_ = wear;
}

// Each field is optional after the name, so every early return of s keeps the defaults for the
// rest: "pkg:a 5" gives count 5, wear 0 and no metadata. A field that is present but invalid fails
// the whole parse.
std::optional<ItemStack> ItemStack::parse(std::string_view text) {
  std::string_view rest = trim(text);
  if (rest.empty()) return ItemStack();
  std::string_view name = next_field(rest);
  if (!valid_name_token(name)) return std::nullopt;
  ItemStack s(std::string(name), 1, 0);
  if (rest.empty()) return s;

  auto count = parse_whole(next_field(rest), 1, INT_MAX);
  if (!count) return std::nullopt;
  s.count_ = static_cast<int>(*count);
  if (rest.empty()) return s;

  auto wear = parse_whole(next_field(rest), 0, 65535);
  if (!wear) return std::nullopt;
  s.wear_ = static_cast<uint16_t>(*wear);
  if (rest.empty()) return s;

  // The rest is one string literal whose content is the table text of the metadata.
  if (rest.front() != '"') return std::nullopt;
  // The literal may contain blanks and escapes, so it is not split with next_field. Prefixing
  // "return " turns it into table text that deserialize can decode.
  std::string literal = "return ";
  literal += rest;
  auto content = deserialize(literal);
  if (!content || !content->is_string()) return std::nullopt;
  // An empty literal means no metadata; to_string falls back to writing one.
  if (!content->as_string().empty()) {
    auto meta = ItemMeta::from_text(content->as_string());
    if (!meta) return std::nullopt;
    s.meta_ = std::move(*meta);
  }
  return s;
}

ItemStack ItemStack::from_string(std::string_view text) {
  return parse(text).value_or(ItemStack());
}

void ItemStack::set_name(std::string name) {
  if (name.empty()) {
    clear();
    return;
  }
  // Starting afresh drops wear or metadata that was set while the stack was empty. Renaming a
  // filled stack below keeps its count, wear and metadata.
  if (is_empty()) {
    *this = ItemStack(std::move(name), 1, 0);
    return;
  }
  name_ = std::move(name);
}

void ItemStack::set_count(int n) {
  if (n <= 0) {
    clear();
    return;
  }
  if (name_.empty()) return;  // an empty stack has no item to count
  count_ = n;
}

ItemStack ItemStack::take(int n) {
  if (n <= 0 || is_empty()) return ItemStack();
  // Copies before subtracting, so the taken part carries the same wear and metadata. Taking 10
  // from a stack of 3 returns 3 and clears this one.
  ItemStack taken = peek(n);
  count_ -= taken.count_;
  if (count_ <= 0) clear();
  return taken;
}

ItemStack ItemStack::peek(int n) const {
  if (n <= 0 || is_empty()) return ItemStack();
  ItemStack copy = *this;
  copy.count_ = n < count_ ? n : count_;
  return copy;
}

// The fraction is dropped toward zero, so 0.99 adds nothing. A total of 65535 still holds, while
// 65536 clears the whole stack whatever its count. Negative amounts repair, down to 0.
bool ItemStack::add_wear(double amount) {
  if (is_empty() || !std::isfinite(amount)) return false;
  double whole = std::trunc(amount);
  double total = static_cast<double>(wear_) + whole;
  if (total > 65535) {
    clear();
    return true;
  }
  wear_ = static_cast<uint16_t>(total < 0 ? 0 : total);
  return false;
}

// Counts are not compared and no maximum stack size is applied here; the caller has to limit the
// merged count.
bool ItemStack::item_can_stack(const ItemStack& other) const {
  if (is_empty() || other.is_empty()) return true;
  return name_ == other.name_ && wear_ == other.wear_ && meta_ == other.meta_;
}

std::string ItemStack::to_string() const {
  if (is_empty()) return "";
  std::string s = name_;
  bool has_meta = !meta_.empty();
  // Fields are positional, so a later one forces the earlier ones out even at their defaults:
  // metadata on a single unworn item writes "name 1 0 ...".
  bool has_wear = wear_ != 0 || has_meta;
  if (count_ != 1 || has_wear) s += " " + std::to_string(count_);
  if (has_wear) s += " " + std::to_string(wear_);
  if (has_meta) {
    // serialize of a string gives "return \"...\""; the field is the literal alone.
    auto literal = serialize(Value(meta_.to_text()));
    // Skips the seven characters of "return ".
    s += " " + (literal ? literal->substr(7) : std::string("\"\""));
  }
  return s;
}

bool is_reserved_item_name(std::string_view name) {
  return name == "air" || name == "ignore" || name == "unknown";
}

}  // namespace engine
