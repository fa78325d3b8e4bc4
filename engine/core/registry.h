// The item, tool, craft-item and block registries with aliases, definition overrides,
// deep copies and 16-bit content ids for blocks.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/log.h"
#include "engine/core/replaceable.h"

namespace engine {

using ContentId = uint16_t;
constexpr ContentId kIdUnknown = 0;
constexpr ContentId kIdAir = 1;
constexpr ContentId kIdIgnore = 2;
constexpr ContentId kFirstUnknownNameId = 0x8000;

// Field changes for override_item: a function that edits the registered definition in place.
using DefinitionChanges = std::function<void(ItemDef& def)>;

class Registry {
 public:
  explicit Registry(Logger& log);

  // Registration (only while the window is open). Names follow "package:name" with the
  // loading package's prefix, or a leading ':' that lets the rest name any package.
  const NodeDef& register_block(NodeDef def);
  const ItemDef& register_tool(ItemDef def);
  const ItemDef& register_craft_item(ItemDef def);
  const ItemDef& register_item(ItemDef def);  // kind "none" (the bare hand "")
  void register_alias(const std::string& old_name, const std::string& new_name);
  // Changes the registered definition (custom fields merged by the change function itself).
  void override_item(const std::string& name, const DefinitionChanges& changes);
  // An independent copy to change and register under a new name.
  std::shared_ptr<ItemDef> copy_definition(const std::string& name) const;
  void set_default_stack_max(ItemKind kind, int n);
  int default_stack_max(ItemKind kind) const;

  // Lookups (aliases resolved one level).
  std::string resolve_alias(const std::string& name) const;
  const ItemDef* item(const std::string& name) const;  // any kind; absent when unregistered
  const NodeDef* block(const std::string& name) const;
  const ItemDef* tool(const std::string& name) const;
  const ItemDef* craft_item(const std::string& name) const;
  std::optional<std::string> item_type(
      const std::string& name) const;  // "block", "tool", "craft", "none"
  // The definition of a stack's item, or the placeholder "unknown" item.
  const ItemDef& item_definition(const std::string& name) const;
  int stack_max(const ItemStack& stack) const;
  int stack_max(const std::string& name) const;
  // How many more items the stack takes (0 for an empty stack).
  int free_space(const ItemStack& stack) const;
  // A stack from an item string with its name's alias resolved (malformed: the empty stack).
  ItemStack make_stack(std::string_view item_string) const;
  // Resolves the alias of the stack's name in place.
  void resolve_stack(ItemStack& stack) const;
  int group_rating(const std::string& name, const std::string& group) const;
  // True when the item matches "name", "group:a,b" or an alias of a name.
  bool item_matches(const std::string& item_name, const std::string& pattern) const;

  // Registration order.
  const std::vector<const ItemDef*>& registered_items() const { return order_all_; }
  const std::vector<const NodeDef*>& registered_blocks() const { return order_blocks_; }
  const std::vector<const ItemDef*>& registered_tools() const { return order_tools_; }
  const std::vector<const ItemDef*>& registered_craft_items() const { return order_craft_; }
  const std::map<std::string, std::string>& aliases() const { return aliases_; }
  // Grows with every alias registered, so that lookups cached by alias can tell when to
  // build again.
  uint64_t alias_changes() const { return alias_changes_; }

  // Content ids of blocks: names resolved once, at load, never in a hot loop.
  ContentId content_id(const std::string& name);  // 0 for a name without definition (logged once)
  // The id a stored name maps to: registered ids, or ids from 0x8000 for unknown names
  // (kept with their names so that they survive until the package returns).
  ContentId content_id_for_stored(const std::string& name);
  const std::string& content_name(ContentId id) const;
  const NodeDef& content_def(ContentId id) const;  // unknown names: the "unknown" definition
  // The registered block of a content id; absent for a stored name without a definition
  // (what block(content_name(id)) gives, without the name).
  const NodeDef* block_of(ContentId id) const {
    return is_known_id(id) ? by_id_[id].get() : nullptr;
  }
  bool is_known_id(ContentId id) const { return id < kFirstUnknownNameId && id < by_id_.size(); }
  size_t block_count() const { return by_id_.size(); }
  // Copies of every content name, for work off the server thread: `known` indexed by
  // content id, `unknown` from kFirstUnknownNameId on.
  struct NameCopy {
    std::vector<std::string> known, unknown;
    const std::string& name(ContentId id) const;
  };
  NameCopy content_names() const;

  // Registration window and package bookkeeping (the loader drives these).
  void open_window(bool open) { window_open_ = open; }
  bool window_open() const { return window_open_; }
  void set_current_package(std::string name) { current_package_ = std::move(name); }
  const std::string& current_package() const { return current_package_; }
  // The default on_place / on_discard given to definitions without their own. Replacing
  // them logs at verbose level whose discard handler the current package replaced.
  void set_default_handlers(OnPlace place, OnDiscard discard);
  // Checks a registration name and returns it with a leading ':' stripped; throws
  // RegistrationError for an invalid name. Without a current package any prefix is accepted.
  std::string check_name(const std::string& name) const;

 private:
  ItemDef& add(std::shared_ptr<ItemDef> def);
  bool check_window(const char* what, const std::string& name) const;
  void prepare(ItemDef& def) const;
  const ItemDef& register_kind(ItemDef def, ItemKind kind, const char* what);
  // Keeps a definition refused after the window closed, so the caller's reference stays valid.
  template <class Def>
  const Def& reject(Def def);

  Logger& log_;
  bool window_open_ = true;
  std::string current_package_;
  std::unordered_map<std::string, std::shared_ptr<ItemDef>> items_;
  std::vector<const ItemDef*> order_all_, order_tools_, order_craft_;
  std::vector<const NodeDef*> order_blocks_;
  std::map<std::string, std::string> aliases_;
  uint64_t alias_changes_ = 0;
  std::vector<std::shared_ptr<NodeDef>> by_id_;  // index = content id
  std::unordered_map<std::string, ContentId> ids_;
  std::vector<std::string> unknown_names_;  // id 0x8000 + i
  std::unordered_map<std::string, ContentId> unknown_ids_;
  std::vector<std::shared_ptr<ItemDef>> rejected_;
  std::set<std::string> warned_unknown_;
  std::map<ItemKind, int> default_stack_max_;
  std::shared_ptr<ItemDef> unknown_item_;
  OnPlace default_place_;
  OnDiscard default_discard_;
  SlotOwner discard_owner_{"discard handler"};
};

}  // namespace engine
