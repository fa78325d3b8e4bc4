// The dynamic value type: nil, boolean, number, string or table, used for custom
// definition fields, entity fields, saved data, table text and metadata tables.
// Part of the engine's surface for games.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Value;

// A table key: a number or a string. Numbers sort before strings; numbers ascending,
// strings bytewise (the order table text writes non-positional entries in).
struct Key {
  std::variant<double, std::string> k;
  Key(double d) : k(d) {}
  Key(int i) : k(static_cast<double>(i)) {}
  Key(int64_t i) : k(static_cast<double>(i)) {}
  Key(size_t i) : k(static_cast<double>(i)) {}
  Key(std::string s) : k(std::move(s)) {}
  Key(const char* s) : k(std::string(s)) {}
  Key(std::string_view s) : k(std::string(s)) {}
  bool is_number() const { return k.index() == 0; }
  bool is_string() const { return k.index() == 1; }
  double number() const { return std::get<0>(k); }
  const std::string& string() const { return std::get<1>(k); }
  bool operator<(const Key& o) const { return k < o.k; }
  bool operator==(const Key& o) const { return k == o.k; }
};

// Anything that reads as text: a string key is found by it without building a Key.
template <class S>
concept KeyText = std::convertible_to<const S&, std::string_view>;

// The table order of Key, also comparing a Key with text directly (a number key sorts
// before any text), so that a look-up by name allocates nothing.
struct KeyLess {
  using is_transparent = void;
  bool operator()(const Key& a, const Key& b) const { return a < b; }
  template <KeyText S>
  bool operator()(const Key& a, const S& b) const {
    return !a.is_string() || std::string_view(a.string()) < std::string_view(b);
  }
  template <KeyText S>
  bool operator()(const S& a, const Key& b) const {
    return b.is_string() && std::string_view(a) < std::string_view(b.string());
  }
};

using Table = std::map<Key, Value, KeyLess>;

class Value {
 public:
  enum class Type { Nil, Bool, Number, String, Table };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(double d) : v_(d) {}
  Value(int i) : v_(static_cast<double>(i)) {}
  Value(int64_t i) : v_(static_cast<double>(i)) {}
  Value(uint32_t i) : v_(static_cast<double>(i)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  // Tables have reference semantics: copies of a Value share the table.
  static Value table() { return Value(std::make_shared<Table>()); }
  static Value table(Table t) { return Value(std::make_shared<Table>(std::move(t))); }
  // A list: positional entries 1..n.
  static Value list(std::vector<Value> items);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_nil() const { return v_.index() == 0; }
  bool is_bool() const { return v_.index() == 1; }
  bool is_number() const { return v_.index() == 2; }
  bool is_string() const { return v_.index() == 3; }
  bool is_table() const { return v_.index() == 4; }

  // Typed reads with a fallback for the wrong type.
  bool as_bool(bool def = false) const { return is_bool() ? std::get<1>(v_) : def; }
  double as_number(double def = 0) const { return is_number() ? std::get<2>(v_) : def; }
  int64_t as_int(int64_t def = 0) const;
  const std::string& as_string() const;  // "" for a non-string
  std::string as_string(std::string_view def) const {
    return is_string() ? std::get<3>(v_) : std::string(def);
  }
  // Lua-like truthiness: nil and false are false.
  bool truthy() const { return !(is_nil() || (is_bool() && !std::get<1>(v_))); }

  // Table access. On a non-table, reads give nil and writes do nothing.
  Table* table_ptr() const { return is_table() ? std::get<4>(v_).get() : nullptr; }
  const Value& get(const Key& k) const;
  const Value& operator[](const Key& k) const { return get(k); }
  void set(const Key& k, Value v) const;  // nil removes
  bool has(const Key& k) const { return !get(k).is_nil(); }
  // The same by a string key's text, without building a Key.
  template <KeyText S>
  const Value& get(const S& k) const {
    return get_text(std::string_view(k));
  }
  template <KeyText S>
  const Value& operator[](const S& k) const {
    return get_text(std::string_view(k));
  }
  template <KeyText S>
  void set(const S& k, Value v) const {
    set_text(std::string_view(k), std::move(v));
  }
  template <KeyText S>
  bool has(const S& k) const {
    return !get_text(std::string_view(k)).is_nil();
  }
  size_t length() const;  // positional entries 1..n without a gap
  void push_back(Value v) const { set(Key(static_cast<double>(length() + 1)), std::move(v)); }
  std::vector<Value> list_items() const;  // entries 1..length()

  Value deep_copy() const;
  bool deep_equal(const Value& o) const;
  // Identity for tables, value equality otherwise.
  bool operator==(const Value& o) const;

 private:
  const Value& get_text(std::string_view k) const;
  void set_text(std::string_view k, Value v) const;
  explicit Value(std::shared_ptr<Table> t) : v_(std::move(t)) {}
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Table>> v_;
};

}  // namespace engine
