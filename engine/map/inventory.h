// Inventory storage: an ordered set of named lists of item stacks, each with a size and
// a width, shared by block, player and standalone inventories.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/item_stack.h"
#include "engine/core/value.h"

namespace engine {

class Registry;

struct InventoryList {
  std::string name;
  int width = 0;
  std::vector<ItemStack> stacks;
};

class Inventory {
 public:
  // Creates or resizes a list (shrinking drops the stacks past n; growing keeps the others).
  void set_size(const std::string& list, int n);
  int get_size(const std::string& list) const;  // 0 for a missing list
  void set_width(const std::string& list, int w);
  int get_width(const std::string& list) const;
  bool has_list(const std::string& list) const { return find(list) != nullptr; }
  // Out-of-range indices (0-based) read empty and refuse writes. Every write refuses
  // stacks of the reserved names that are no items (is_reserved_item_name): false, or
  // the whole stack as leftover, and nothing changes.
  ItemStack get_stack(const std::string& list, int i) const;
  bool set_stack(const std::string& list, int i, const ItemStack& stack);
  std::vector<ItemStack> get_list(const std::string& list) const;
  // Replaces the stacks (a missing list is created with that size).
  bool set_list(const std::string& list, const std::vector<ItemStack>& stacks);
  bool is_empty(const std::string& list) const;
  void remove_list(const std::string& list);
  std::vector<std::string> lists() const;  // in creation order
  bool empty() const { return lists_.empty(); }
  void clear() {
    lists_.clear();
    bump();
  }

  // Item operations (stack maxima from the registry).
  // Leftover: first into stacks that can stack with it, then into empty slots, in slot order.
  ItemStack add_item(const Registry& reg, const std::string& list, const ItemStack& stack);
  bool room_for_item(const Registry& reg, const std::string& list, const ItemStack& stack) const;
  bool contains_item(const std::string& list, const ItemStack& stack,
                     bool match_meta = false) const;
  // Removes from the last slot backwards; returns what was removed.
  ItemStack remove_item(const std::string& list, const ItemStack& stack);

  // Table form: {list = {"item string", "" for empty, ...}, ...}; widths under "__width".
  // Reading a table or text (from_table, deserialize) gives a stored stack of a reserved
  // name an empty slot.
  Value to_table() const;
  bool from_table(const Value& t);  // false (nothing changed) for a malformed table

  // Binary-safe text form for storage (lists with size, width and item strings).
  std::string serialize() const;
  bool deserialize(std::string_view text);

  const InventoryList* find(const std::string& list) const;
  InventoryList* find(const std::string& list);
  // Counts changes, so holders can tell that it must be saved or recomputed.
  uint64_t revision() const { return revision_; }
  // Called after every change (the player's craft preview, a section's modified flag).
  void set_on_change(std::function<void(const std::string& list)> fn) {
    on_change_ = std::move(fn);
  }

 private:
  void bump(const std::string& list = "");
  std::vector<InventoryList> lists_;
  uint64_t revision_ = 0;
  std::function<void(const std::string&)> on_change_;
};

}  // namespace engine
