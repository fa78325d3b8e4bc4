// Item stacks and item metadata, with the item-string text form.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Key -> text map carried by a stack. The empty key "" holds the legacy stack text.
class ItemMeta {
 public:
  std::string get_string(const std::string& key) const;
  void set_string(const std::string& key, std::string_view value);  // "" removes
  int64_t get_int(const std::string& key) const;                    // absent/unreadable: 0
  void set_int(const std::string& key, int64_t v);
  double get_float(const std::string& key) const;
  void set_float(const std::string& key, double v);
  bool contains(const std::string& key) const { return fields_.count(key) > 0; }
  std::string get_legacy_text() const { return get_string(""); }
  void set_legacy_text(std::string_view t) { set_string("", t); }
  bool empty() const { return fields_.empty(); }
  void clear() { fields_.clear(); }
  const std::map<std::string, std::string>& fields() const { return fields_; }
  bool operator==(const ItemMeta&) const = default;
  // Table text of the map (written inside item strings); parse gives absent when malformed.
  std::string to_text() const;
  static std::optional<ItemMeta> from_text(std::string_view text);

 private:
  std::map<std::string, std::string> fields_;
};

class ItemStack {
 public:
  ItemStack() = default;
  // A stack of `count` items of a name ("" or count 0 gives the empty stack).
  explicit ItemStack(std::string name, int count = 1, uint16_t wear = 0);
  // Parses an item string "name [count [wear [meta]]]"; malformed text gives the empty stack.
  // Count 1..2^31-1 and wear 0..65535 are whole decimal numbers; blanks around the text and
  // runs of blanks between fields are accepted. The name is taken as written:
  // Registry::make_stack also resolves its alias.
  static ItemStack from_string(std::string_view text);
  // Absent instead of the empty stack when the text is malformed ("" parses as empty).
  static std::optional<ItemStack> parse(std::string_view text);

  bool is_empty() const { return count_ <= 0 || name_.empty(); }
  const std::string& get_name() const { return name_; }
  // "" empties the stack; a name given to an empty stack makes a stack of one.
  void set_name(std::string name);
  int get_count() const { return is_empty() ? 0 : count_; }
  // 0 or less empties the stack; an empty stack stays empty (it has no item to count).
  void set_count(int n);
  uint16_t get_wear() const { return wear_; }
  void set_wear(uint32_t w) { wear_ = static_cast<uint16_t>(w > 65535 ? 65535 : w); }
  ItemMeta& meta() { return meta_; }
  const ItemMeta& meta() const { return meta_; }

  // Removes and returns up to n items.
  ItemStack take(int n);
  // A copy of up to n items.
  ItemStack peek(int n) const;
  // Adds wear (truncated to a whole number); true when the stack broke (became empty).
  bool add_wear(double amount);
  // Same name, same wear, equal metadata (an empty stack goes with anything).
  bool item_can_stack(const ItemStack& other) const;
  std::string to_string() const;
  void clear() { *this = ItemStack(); }

  // Every empty stack equals every other, whatever wear or metadata was set on it.
  bool operator==(const ItemStack& o) const {
    if (is_empty() || o.is_empty()) return is_empty() == o.is_empty();
    return get_name() == o.get_name() && get_count() == o.get_count() && wear_ == o.wear_ &&
           meta_ == o.meta_;
  }

 private:
  std::string name_;
  int count_ = 0;
  uint16_t wear_ = 0;
  ItemMeta meta_;
};

// The reserved block names that are no items ("air", "ignore", "unknown"): no inventory
// holds a stack of them and nothing gives one.
bool is_reserved_item_name(std::string_view name);

}  // namespace engine
