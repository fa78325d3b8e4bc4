/*
 * Keeps one shared table of item definitions and gives each block a 16-bit content id. A
 * registration passes the window check, the name check and the filling in of defaults, and then
 * add() stores or replaces the definition. Lookups by name try the registered items first and then
 * follow a single alias, while lookups by id index a vector directly. Stored block names without a
 * definition get ids in a separate upper range, so they keep their names. The constructor must add
 * the reserved blocks before anything else, because ids are handed out in order of arrival.
 */
#include "engine/core/registry.h"

#include <utility>

namespace engine {

namespace {

// The reserved blocks, registered before any package with the content ids 0, 1 and 2.
struct ReservedBlock {
  const char* name;
  const char* description;
  bool blocks_movement, pointable, replaceable, floodable, ground_content, carries_light,
      sunlight_passes;
  const char* drawtype;
};
// Row order matters: add() numbers blocks by arrival, so the rows must stay in the order of
// kIdUnknown, kIdAir and kIdIgnore. The row count is also the bound below which
// set_default_handlers leaves a block alone.
constexpr ReservedBlock kReserved[] = {
    // name, description, blocks movement, pointable, replaceable, floodable, ground content,
    // carries light, sunlight passes, drawtype (none is diggable, none drops anything)
    {"unknown", "", true, true, false, false, true, false, false, "normal"},
    {"air", "Air", false, false, true, true, true, true, true, "airlike"},
    {"ignore", "Ignore", true, false, false, false, false, false, false, "airlike"},
};

bool is_package_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_name_char(char c) { return is_package_char(c) || (c >= 'A' && c <= 'Z'); }

// "package:name" with package [a-z0-9_]+ and name [A-Za-z0-9_]+.
bool valid_item_name(std::string_view name) {
  // The split is at the first colon. A second one fails the character test of the name part, so
  // "a:b:c" is refused, as are ":b" and "a:" for their empty halves.
  size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= name.size()) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!is_package_char(name[i])) return false;
  for (size_t i = colon + 1; i < name.size(); ++i)
    if (!is_name_char(name[i])) return false;
  return true;
}

const char* kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Block: return "block";
    case ItemKind::Tool: return "tool";
    case ItemKind::Craft: return "craft";
    case ItemKind::None: return "none";
  }
  return "none";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

Registry::Registry(Logger& log) : log_(log) {
  default_stack_max_ = {
      {ItemKind::Block, 99}, {ItemKind::Tool, 1}, {ItemKind::Craft, 99}, {ItemKind::None, 99}};
  // These go straight to add(): their names have no colon and would fail check_name, and skipping
  // prepare() leaves them without default handlers.
  for (const ReservedBlock& r : kReserved) {
    NodeDef def;
    def.name = r.name;
    def.description = r.description;
    def.blocks_movement = r.blocks_movement;
    def.pointable = r.pointable;
    def.diggable = false;
    def.replaceable = r.replaceable;
    def.floodable = r.floodable;
    def.ground_content = r.ground_content;
    def.carries_light = r.carries_light;
    def.sunlight_passes = r.sunlight_passes;
    def.drawtype = r.drawtype;
    def.drop = Drop(std::string());  // drops nothing
    add(std::make_shared<NodeDef>(std::move(def)));
  }
  // This placeholder is kept outside items_, so no lookup by name finds it; item("unknown") gives
  // the reserved block instead. item_definition hands it out for names that resolve to nothing.
  auto unknown = std::make_shared<ItemDef>();
  unknown->name = "unknown";
  unknown->kind = ItemKind::None;
  unknown->description = "Unknown Item";
  unknown->stack_max = 99;
  unknown_item_ = std::move(unknown);
}

bool Registry::check_window(const char* what, const std::string& name) const {
  if (window_open_) return true;
  log_.error("[engine] " + std::string(what) + " " + quoted(name) +
             " after the packages have loaded: ignored");
  return false;
}

std::string Registry::check_name(const std::string& name) const {
  // The leading colon lifts the prefix rule but not the form: ":other:thing" gives "other:thing"
  // whatever package is loading. A lone ":" gives the empty name, the one way to register an item
  // called "".
  if (!name.empty() && name[0] == ':') {
    std::string rest = name.substr(1);
    if (rest.empty() || valid_item_name(rest)) return rest;
    throw RegistrationError("definition " + quoted(name) +
                            ": field name is not of the form \":package:name\"");
  }
  if (!valid_item_name(name))
    throw RegistrationError("definition " + quoted(name) +
                            ": field name is not of the form \"package:name\"");
  // Without a loading package (engine set-up, isolated tests) any package prefix is accepted.
  if (!current_package_.empty() &&
      name.compare(0, current_package_.size() + 1, current_package_ + ":") != 0)
    throw RegistrationError("definition " + quoted(name) + ": field name must start with " +
                            quoted(current_package_ + ":") + " or ':'");
  return name;
}

// Stores a definition under its name, or assigns it over the one already there. The object in the
// table is never exchanged, so pointers in the order lists and by_id_ keep working. A block is
// assigned as a NodeDef because assigning through ItemDef would leave its block fields at their
// old values. The kind must match, since lookups cast to NodeDef on the strength of it.
ItemDef& Registry::add(std::shared_ptr<ItemDef> def) {
  auto it = items_.find(def->name);
  if (it != items_.end()) {
    ItemDef& old = *it->second;
    if (old.kind != def->kind)
      throw RegistrationError("definition " + quoted(def->name) + ": already registered as a " +
                              kind_name(old.kind) + ", cannot be registered again as a " +
                              kind_name(def->kind));
    // Replaced in place: the order lists, content id and earlier references stay valid.
    if (def->kind == ItemKind::Block)
      static_cast<NodeDef&>(old) = static_cast<const NodeDef&>(*def);
    else
      old = *def;
    log_.info("[engine] " + quoted(def->name) +
              " registered again: the new definition replaces the old");
    return old;
  }
  // Together with the refusal in register_alias this keeps a name from being both an item and an
  // alias, so it does not matter which of the two tables a lookup asks first.
  if (aliases_.erase(def->name))
    log_.info("[engine] registering " + quoted(def->name) + " removes the alias of that name");
  if (def->kind == ItemKind::Block) {
    // Registered ids stay below 0x8000, where the ids of unknown names begin, so an id alone tells
    // which table it belongs to.
    if (by_id_.size() >= kFirstUnknownNameId)
      throw RegistrationError("definition " + quoted(def->name) +
                              ": too many blocks (content ids exhausted)");
    auto node = std::static_pointer_cast<NodeDef>(def);
    // The id is the size before the push, which is the index the block is about to take in by_id_.
    ids_[def->name] = static_cast<ContentId>(by_id_.size());
    by_id_.push_back(node);
    order_blocks_.push_back(node.get());
  } else if (def->kind == ItemKind::Tool) {
    order_tools_.push_back(def.get());
  } else if (def->kind == ItemKind::Craft) {
    order_craft_.push_back(def.get());
  }
  order_all_.push_back(def.get());
  // The reference is taken before the pointer is moved into the map, as def is null afterwards.
  // The object itself does not move.
  ItemDef& ref = *def;
  items_.emplace(def->name, std::move(def));
  return ref;
}

// Fills only handlers that are empty, so a definition's own handlers win. The defaults are copied
// in, not looked up at call time.
void Registry::prepare(ItemDef& def) const {
  def.origin_package = current_package_;
  if (!def.on_place) def.on_place = default_place_;
  if (!def.on_discard) def.on_discard = default_discard_;
}

template <class Def>
const Def& Registry::reject(Def def) {
  // The definition lives on in rejected_ but enters no lookup table, order list or id table. Each
  // one has its own allocation, so growth of the vector does not disturb references given out
  // earlier.
  auto kept = std::make_shared<Def>(std::move(def));
  const Def& ref = *kept;
  rejected_.push_back(std::move(kept));
  return ref;
}

const NodeDef& Registry::register_block(NodeDef def) {
  if (!check_window("register_block", def.name)) return reject(std::move(def));
  // The checked name replaces the given one, so the definition is stored without its leading
  // colon. An invalid name throws here, before any table has changed.
  def.name = check_name(def.name);
  def.kind = ItemKind::Block;
  prepare(def);
  return static_cast<const NodeDef&>(add(std::make_shared<NodeDef>(std::move(def))));
}

const ItemDef& Registry::register_kind(ItemDef def, ItemKind kind, const char* what) {
  if (!check_window(what, def.name)) return reject(std::move(def));
  def.name = check_name(def.name);
  def.kind = kind;
  prepare(def);
  return add(std::make_shared<ItemDef>(std::move(def)));
}

const ItemDef& Registry::register_tool(ItemDef def) {
  return register_kind(std::move(def), ItemKind::Tool, "register_tool");
}
const ItemDef& Registry::register_craft_item(ItemDef def) {
  return register_kind(std::move(def), ItemKind::Craft, "register_craft_item");
}
const ItemDef& Registry::register_item(ItemDef def) {
  return register_kind(std::move(def), ItemKind::None, "register_item");
}

void Registry::register_alias(const std::string& old_name, const std::string& new_name) {
  if (!check_window("register_alias", old_name)) return;
  if (old_name.empty()) {
    log_.warning("[engine] alias of the empty name to " + quoted(new_name) + " ignored");
    return;
  }
  if (items_.count(old_name)) {
    log_.warning("[engine] alias " + quoted(old_name) + " -> " + quoted(new_name) +
                 " ignored: " + quoted(old_name) + " is a registered item");
    return;
  }
  // The target is not checked, so it may be registered later. A second alias for the same old name
  // replaces the first.
  aliases_[old_name] = new_name;
  ++alias_changes_;
}

void Registry::override_item(const std::string& name, const DefinitionChanges& changes) {
  if (!check_window("override_item", name)) return;
  // Looks in items_ directly, so an alias is not followed here: the caller must give the
  // registered name.
  auto it = items_.find(name);
  if (it == items_.end())
    throw RegistrationError("override_item: " + quoted(name) + " is not registered");
  if (!changes) return;
  ItemDef& def = *it->second;
  // The name is the key in items_ and ids_, and the kind decides which casts are valid, so both
  // are put back if the change function touched them. Its other edits stay, and show at once
  // through every pointer to the definition.
  std::string name_before = def.name;
  ItemKind kind_before = def.kind;
  changes(def);
  if (def.name != name_before || def.kind != kind_before) {
    log_.warning("[engine] override_item " + quoted(name) +
                 ": the name and kind cannot change; kept");
    def.name = name_before;
    def.kind = kind_before;
  }
}

std::shared_ptr<ItemDef> Registry::copy_definition(const std::string& name) const {
  const ItemDef* def = item(name);
  if (!def) return nullptr;
  // The copy keeps the name and kind of the source, and an alias gives a copy of its target.
  // Custom fields and the extra data of drop table entries are copied deeply, so that editing the
  // copy does not reach the registered definition.
  std::shared_ptr<ItemDef> copy = def->clone();
  copy->custom = def->custom.deep_copy();
  if (copy->kind == ItemKind::Block) {
    auto& node = static_cast<NodeDef&>(*copy);
    if (node.drop)
      if (auto* table = std::get_if<DropTable>(&*node.drop))
        for (DropEntry& e : table->items) e.extra = e.extra.deep_copy();
  }
  return copy;
}

void Registry::set_default_stack_max(ItemKind kind, int n) {
  if (n < 1) {
    log_.warning("[engine] set_default_stack_max: " + std::to_string(n) +
                 " is not a stack size; ignored");
    return;
  }
  // Definitions without their own stack_max read this at each lookup, so a change also affects
  // items registered earlier.
  default_stack_max_[kind] = n;
}

int Registry::default_stack_max(ItemKind kind) const {
  auto it = default_stack_max_.find(kind);
  return it == default_stack_max_.end() ? 99 : it->second;
}

// Follows one step only: with a -> b and b -> c, a gives b. A name without an alias comes back
// unchanged, registered or not.
std::string Registry::resolve_alias(const std::string& name) const {
  auto it = aliases_.find(name);
  return it == aliases_.end() ? name : it->second;
}

const ItemDef* Registry::item(const std::string& name) const {
  auto it = items_.find(name);
  if (it == items_.end()) {
    auto alias = aliases_.find(name);
    if (alias == aliases_.end()) return nullptr;
    // The alias target is looked up among items only, so an alias that points to another alias
    // finds nothing.
    it = items_.find(alias->second);
    if (it == items_.end()) return nullptr;
  }
  return it->second.get();
}

const NodeDef* Registry::block(const std::string& name) const {
  const ItemDef* d = item(name);
  return d && d->kind == ItemKind::Block ? static_cast<const NodeDef*>(d) : nullptr;
}

const ItemDef* Registry::tool(const std::string& name) const {
  const ItemDef* d = item(name);
  return d && d->kind == ItemKind::Tool ? d : nullptr;
}

const ItemDef* Registry::craft_item(const std::string& name) const {
  const ItemDef* d = item(name);
  return d && d->kind == ItemKind::Craft ? d : nullptr;
}

std::optional<std::string> Registry::item_type(const std::string& name) const {
  const ItemDef* d = item(name);
  if (!d) return std::nullopt;
  return std::string(kind_name(d->kind));
}

const ItemDef& Registry::item_definition(const std::string& name) const {
  const ItemDef* d = item(name);
  return d ? *d : *unknown_item_;
}

int Registry::stack_max(const std::string& name) const {
  const ItemDef& d = item_definition(name);
  // A definition's own limit below 1 counts as 1. Unregistered names reach this line too, through
  // the placeholder, and get its 99.
  if (d.stack_max) return *d.stack_max < 1 ? 1 : *d.stack_max;
  return default_stack_max(d.kind);
}

int Registry::stack_max(const ItemStack& stack) const { return stack_max(stack.get_name()); }

int Registry::free_space(const ItemStack& stack) const {
  if (stack.is_empty()) return 0;
  // A stack may hold more than its limit: 120 items with a limit of 99 give -21, which is returned
  // as 0.
  int room = stack_max(stack) - stack.get_count();
  return room < 0 ? 0 : room;
}

ItemStack Registry::make_stack(std::string_view item_string) const {
  ItemStack s = ItemStack::from_string(item_string);
  resolve_stack(s);
  return s;
}

void Registry::resolve_stack(ItemStack& stack) const {
  if (stack.is_empty()) return;
  std::string target = resolve_alias(stack.get_name());
  if (target != stack.get_name()) stack.set_name(std::move(target));
}

int Registry::group_rating(const std::string& name, const std::string& group) const {
  const ItemDef* d = item(name);
  return d ? d->group(group) : 0;
}

bool Registry::item_matches(const std::string& item_name, const std::string& pattern) const {
  constexpr std::string_view kGroup = "group:";
  // Plain names are compared after resolving both sides, so two aliases of one target match.
  // Neither name has to be registered.
  if (pattern.compare(0, kGroup.size(), kGroup) != 0)
    return resolve_alias(item_name) == resolve_alias(pattern);
  const ItemDef* d = item(item_name);
  if (!d) return false;
  std::string_view groups = std::string_view(pattern).substr(kGroup.size());
  if (groups.empty()) return false;
  // Each listed group must have a non-zero rating. "group:a,b" tests a, then b, and is true only
  // after the last one passes; an empty part, as in "group:a,", makes the whole pattern fail.
  while (true) {
    size_t comma = groups.find(',');
    std::string g(groups.substr(0, comma));
    if (g.empty() || d->group(g) == 0) return false;
    if (comma == std::string_view::npos) return true;
    groups.remove_prefix(comma + 1);
  }
}

ContentId Registry::content_id(const std::string& name) {
  // Looked up for every block written: the alias is followed without copying the name.
  const auto alias = aliases_.find(name);
  const std::string& resolved = alias == aliases_.end() ? name : alias->second;
  auto it = ids_.find(resolved);
  if (it != ids_.end()) return it->second;
  // The set of warned names is shared with content_id_for_stored, so a name is reported once
  // whichever of the two meets it first.
  if (warned_unknown_.insert(resolved).second)
    log_.warning("[engine] content_id: no block named " + quoted(resolved));
  return kIdUnknown;
}

ContentId Registry::content_id_for_stored(const std::string& name) {
  std::string resolved = resolve_alias(name);
  auto it = ids_.find(resolved);
  if (it != ids_.end()) return it->second;
  if (resolved.empty()) return kIdUnknown;
  auto known = unknown_ids_.find(resolved);
  if (known != unknown_ids_.end()) return known->second;
  // The upper half of the 16-bit range holds 32768 names. One more would wrap round to id 0 and
  // up, which belong to registered blocks, so it is refused.
  if (unknown_names_.size() >= size_t{0x10000} - kFirstUnknownNameId) {
    log_.error("[engine] too many unknown block names; " + quoted(resolved) +
               " reads as \"unknown\"");
    return kIdUnknown;
  }
  // The first unknown name gets 0x8000 and the second 0x8001. Entries are not removed, so an id
  // keeps its name for the life of the registry.
  auto id = static_cast<ContentId>(kFirstUnknownNameId + unknown_names_.size());
  unknown_names_.push_back(resolved);
  unknown_ids_.emplace(resolved, id);
  if (warned_unknown_.insert(resolved).second)
    log_.warning("[engine] block " + quoted(resolved) +
                 " has no definition; kept as an unknown block");
  return id;
}

const std::string& Registry::content_name(ContentId id) const {
  if (is_known_id(id)) return by_id_[id]->name;
  // The reference points into unknown_names_, so it holds only until content_id_for_stored adds
  // another name, which may move the strings.
  if (id >= kFirstUnknownNameId && size_t(id - kFirstUnknownNameId) < unknown_names_.size())
    return unknown_names_[id - kFirstUnknownNameId];
  return by_id_[kIdUnknown]->name;
}

Registry::NameCopy Registry::content_names() const {
  NameCopy copy;
  copy.known.reserve(by_id_.size());
  for (const auto& def : by_id_) copy.known.push_back(def->name);
  copy.unknown = unknown_names_;
  return copy;
}

// Decodes ids as content_name does, but from its own vectors, so it needs neither the registry nor
// a lock. Names added after the copy was made read as "unknown".
const std::string& Registry::NameCopy::name(ContentId id) const {
  if (id < kFirstUnknownNameId && id < known.size()) return known[id];
  if (id >= kFirstUnknownNameId && size_t(id - kFirstUnknownNameId) < unknown.size())
    return unknown[id - kFirstUnknownNameId];
  return known[kIdUnknown];
}

const NodeDef& Registry::content_def(ContentId id) const {
  return is_known_id(id) ? *by_id_[id] : *by_id_[kIdUnknown];
}

void Registry::set_default_handlers(OnPlace place, OnDiscard discard) {
  default_place_ = std::move(place);
  default_discard_ = std::move(discard);
  discard_owner_.replace(log_, current_package_);
  // Definitions registered before the defaults were known get them now (not the reserved ones).
  for (const auto& [name, def] : items_) {
    // Every block in items_ got an id in add(), so at() finds it. Ids 0 to 2 are the reserved
    // rows.
    if (def->kind == ItemKind::Block && ids_.at(name) < std::size(kReserved)) continue;
    // Only empty handlers are filled, so a definition that already received an earlier default
    // keeps that one.
    if (!def->on_place) def->on_place = default_place_;
    if (!def->on_discard) def->on_discard = default_discard_;
  }
}

}  // namespace engine
