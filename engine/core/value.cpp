/*
 * Carries out the reads, writes, copies and comparisons of the dynamic value. Table operations
 * first fetch the shared table and fall back to nil, zero or no action when there is none. Storing
 * nil erases the key, so through set an entry is either present with a value or absent.
 */
#include "engine/core/value.h"

#include <cmath>

namespace engine {

namespace {
// Returned by reference when a read finds nothing, so they must outlive every caller.
const Value kNil;
const std::string kEmpty;
}  // namespace

Value Value::list(std::vector<Value> items) {
  Value t = table();
  // The index advances past nil items too: {a, nil, b} fills keys 1 and 3, and length() is then 1.
  double i = 1;
  for (auto& v : items) t.set(Key(i++), std::move(v));
  return t;
}

int64_t Value::as_int(int64_t def) const {
  if (!is_number()) return def;
  double d = std::get<2>(v_);
  if (!std::isfinite(d)) return def;
  return static_cast<int64_t>(d);
}

const std::string& Value::as_string() const { return is_string() ? std::get<3>(v_) : kEmpty; }

const Value& Value::get(const Key& k) const {
  Table* t = table_ptr();
  if (!t) return kNil;
  auto it = t->find(k);
  return it == t->end() ? kNil : it->second;
}

// Const because it changes the shared table, not this Value; all copies see the write.
void Value::set(const Key& k, Value v) const {
  Table* t = table_ptr();
  if (!t) return;
  if (v.is_nil())
    t->erase(k);
  else
    (*t)[k] = std::move(v);
}

const Value& Value::get_text(std::string_view k) const {
  Table* t = table_ptr();
  if (!t) return kNil;
  auto it = t->find(k);
  return it == t->end() ? kNil : it->second;
}

void Value::set_text(std::string_view k, Value v) const {
  Table* t = table_ptr();
  if (!t) return;
  auto it = t->find(k);
  if (v.is_nil()) {
    if (it != t->end()) t->erase(it);
  } else if (it != t->end()) {
    it->second = std::move(v);
  } else {
    t->emplace(Key(k), std::move(v));
  }
}

size_t Value::length() const {
  Table* t = table_ptr();
  if (!t) return 0;
  size_t n = 0;
  while (t->count(Key(static_cast<double>(n + 1)))) ++n;
  return n;
}

std::vector<Value> Value::list_items() const {
  std::vector<Value> out;
  size_t n = length();
  out.reserve(n);
  for (size_t i = 1; i <= n; ++i) out.push_back(get(Key(static_cast<double>(i))));
  return out;
}

// Nested tables are copied as well; one table reachable through two entries becomes two separate
// copies.
Value Value::deep_copy() const {
  Table* t = table_ptr();
  if (!t) return *this;
  Value c = table();
  for (const auto& [k, v] : *t) c.set(k, v.deep_copy());
  return c;
}

bool Value::deep_equal(const Value& o) const {
  if (type() != o.type()) return false;
  if (!is_table()) return *this == o;
  Table* a = table_ptr();
  Table* b = o.table_ptr();
  if (a == b) return true;
  if (a->size() != b->size()) return false;
  // Both maps sort alike and have equal sizes, so walking them in step pairs equal keys and keeps
  // ib in range.
  for (auto ia = a->begin(), ib = b->begin(); ia != a->end(); ++ia, ++ib) {
    if (!(ia->first == ib->first)) return false;
    if (!ia->second.deep_equal(ib->second)) return false;
  }
  return true;
}

bool Value::operator==(const Value& o) const { return v_ == o.v_; }

}  // namespace engine
