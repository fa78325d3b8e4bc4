/*
 * Keeps a block's named texts beside its inventory and converts both to a table and back. Numbers
 * are stored as text too: the setters format them and pass them to set_string, and the getters
 * parse them again. An empty text means that the key is absent, a rule every writer keeps. Changes
 * end in changed(), which set_string and clear skip when nothing differs.
 */
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/format.h"
#include "engine/map/map.h"

namespace engine {

namespace {

// The number a stored text holds, or absent when it is not a finite decimal number.
std::optional<double> number_of(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::optional<double> d = parse_decimal(text);
  // Infinity and NaN count as no number, so get_int never casts them.
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

}  // namespace

std::string BlockMeta::get_string(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? std::string() : it->second;
}

void BlockMeta::set_string(const std::string& key, std::string_view value) {
  if (value.empty()) {
    // Removing a key that was not there changes nothing and is not reported.
    if (fields_.erase(key) == 0) return;
  } else {
    auto [it, fresh] = fields_.try_emplace(key, value);
    if (!fresh) {
      if (it->second == value) return;
      it->second = value;
    }
  }
  changed();
}

int64_t BlockMeta::get_int(const std::string& key) const {
  std::optional<double> d = number_of(get_string(key));
  if (!d) return 0;
  // Truncated toward zero, clamped to the range of the type.
  if (*d >= 9.2e18) return INT64_MAX;
  if (*d <= -9.2e18) return INT64_MIN;
  // "-2.7" gives -2. The limits above lie just inside 2^63, about 9.223e18, which keeps this cast
  // defined.
  return static_cast<int64_t>(*d);
}

void BlockMeta::set_int(const std::string& key, int64_t v) { set_string(key, std::to_string(v)); }

double BlockMeta::get_float(const std::string& key) const {
  return number_of(get_string(key)).value_or(0);
}

void BlockMeta::set_float(const std::string& key, double v) { set_string(key, fmt_plain(v)); }

std::vector<std::string> BlockMeta::keys() const {
  std::vector<std::string> out;
  out.reserve(fields_.size());
  for (const auto& [k, v] : fields_) out.push_back(k);
  return out;
}

Value BlockMeta::to_table() const {
  Value fields = Value::table();
  for (const auto& [k, v] : fields_) fields.set(Key(k), Value(v));
  Value t = Value::table();
  t.set(Key("fields"), fields);
  t.set(Key("inventory"), inventory_.to_table());
  return t;
}

bool BlockMeta::from_table(const Value& t) {
  if (!t.is_table()) return false;
  // Collected apart from fields_, so a table refused halfway leaves the block as it was.
  std::map<std::string, std::string> fields;
  const Value& f = t.get(Key("fields"));
  if (!f.is_nil()) {
    const Table* tab = f.table_ptr();
    if (!tab) return false;
    for (const auto& [key, value] : *tab) {
      if (!key.is_string()) return false;
      std::string text;
      if (value.is_string())
        text = value.as_string();
      else if (value.is_number() && std::isfinite(value.as_number()))
        text = fmt_plain(value.as_number());
      else
        return false;
      if (!text.empty()) fields[key.string()] = std::move(text);
    }
  }
  const Value& inv = t.get(Key("inventory"));
  // Tries the inventory on a spare object first, for the same reason.
  Inventory probe;
  if (!inv.is_nil() && !probe.from_table(inv)) return false;

  fields_ = std::move(fields);
  if (inv.is_nil())
    inventory_.clear();
  else
    inventory_.from_table(inv);
  changed();
  return true;
}

void BlockMeta::clear() {
  if (empty()) return;
  fields_.clear();
  inventory_.clear();
  changed();
}

}  // namespace engine
