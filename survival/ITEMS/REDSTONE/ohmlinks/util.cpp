// Table utilities, the paired registration of off and on blocks, block tools, the setting
// reader, the autoconnect-hook registry and the entry points of power sources.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;

// Supports the signal code with table comparison and merging, settings, paired blocks and queued
// work. The comparison is one-sided: each key of the first table must match in the second, whose
// extra keys are ignored, so {x=1} matches {x=1, y=2} but not the reverse. Paired blocks are
// registered with a base name and a pair state, which flipstate later reads to swap one for the
// other. Autoconnect hooks can run at once or through the queue, where a block travels as a table
// and is converted back when the action runs.
bool Ohmlink::cmpAny(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (!a.is_table()) return a == b;
  for (const auto& [key, value] : *a.table_ptr())
    if (!cmpAny(value, b.get(key))) return false;
  return true;
}

// Works on a deep copy, so neither argument is changed. For a shared key a truthy value of dest
// wins; afterwards the list items of source are appended without removing duplicates.
Value Ohmlink::mergetable(const Value& source, const Value& dest) {
  Value out = dest.deep_copy();
  if (!source.is_table()) return out;
  for (const auto& [key, value] : *source.table_ptr()) {
    const Value& own = dest.get(key);
    out.set(key, own.truthy() ? own : value.deep_copy());
  }
  for (const Value& v : source.list_items()) out.push_back(v.deep_copy());
  return out;
}

double Ohmlink::setting(const std::string& key, double def) const {
  return server().settings().get_number("ohmlink." + key, def);
}
bool Ohmlink::setting(const std::string& key, bool def) const {
  return server().settings().get_bool("ohmlink." + key, def);
}
// The default is a const char* because a string literal passed to a std::string parameter would
// choose the bool overload instead.
std::string Ohmlink::setting(const std::string& key, const char* def) const {
  return server().settings().get("ohmlink." + key).value_or(def);
}

void Ohmlink::register_node(const std::string& name, engine::NodeDef common,
                            ohmlinks::NodeVariant off, ohmlinks::NodeVariant on) {
  // The base name as item names read it (a leading colon only marks an override).
  const std::string base = name.rfind(':', 0) == 0 ? name.substr(1) : name;
  // Both variants share this default, so breaking the on block gives the off item.
  if (!common.drop) common.drop = engine::Drop(base + "_off");
  // The handler captures this, so the object must outlive the registered definitions.
  if (!common.on_blast) common.on_blast = [this](v3i pos, double) { return on_blastnode(pos); };
  ohmlinks::kBasename.set(common, base);
  auto make = [&](const ohmlinks::NodeVariant& variant, const char* which) {
    engine::NodeDef def = common;
    // Each variant gets its own custom table; otherwise a change made by one apply could show up
    // in the other.
    def.custom = common.custom.deep_copy();
    if (variant.apply) variant.apply(def);
    if (variant.drop.is_string()) def.drop = engine::Drop(variant.drop.as_string());
    // Set after apply, like the name, so a variant cannot override what flipstate depends on.
    ohmlinks::kPairState.set(def, std::string(which));
    def.name = name + "_" + which;
    return def;
  };
  engine::Registry& reg = server().registry();
  reg.register_block(make(on, "on"));
  reg.register_block(make(off, "off"));
}

// Returns the new state, or an empty string with the map untouched when the block is unknown or
// not one of a pair. Light and state bytes are carried over to the swapped block.
std::string Ohmlink::flipstate(v3i pos, const Node& block) {
  const engine::NodeDef* def = server().registry().block(block.name);
  if (!def) return "";
  std::string base = ohmlinks::kBasename.get(*def);
  std::string now = ohmlinks::kPairState.get(*def);
  if (base.empty() || now.empty()) return "";
  std::string next = now == state.on ? state.off : state.on;
  server().map().swap_block(pos, Node{base + "_" + next, block.light, block.state});
  return next;
}

void Ohmlink::move_node(v3i pos, v3i newpos) {
  engine::Map& map = server().map();
  Node node = map.get_block(pos);
  Value meta;
  // The metadata is taken as a table before the source is removed, and written back only once the
  // block stands at newpos.
  if (const engine::BlockMeta* m = map.find_meta(pos)) meta = m->to_table();
  map.remove_block(pos);
  map.set_block(newpos, node);
  if (meta.is_table())
    if (engine::BlockMeta* m = map.meta(newpos)) m->from_table(meta);
}

// Registering a name again replaces its earlier hook. The action names are rebuilt from the map,
// so such a name is still queued once.
void Ohmlink::register_autoconnect_hook(const std::string& name, AutoconnectHook update) {
  hooks_[name] = update;
  hook_actions_.clear();
  for (const auto& [hook, fn] : hooks_) hook_actions_.push_back("autoconnect_hook_" + hook);
  queue.add_function(
      "autoconnect_hook_" + name,
      [update](v3i pos, const Value& params) {
        if (std::optional<Node> block = node_from_value(params[1])) update(pos, *block);
      },
      [](const Value& params) { return node_from_value(params[1]).has_value(); });
}

void Ohmlink::execute_autoconnect_hooks_now(v3i pos, const Node& block) {
  for (const auto& [name, hook] : hooks_) hook(pos, block);
}

void Ohmlink::execute_autoconnect_hooks_queue(v3i pos, const Node& block) {
  if (hook_actions_.empty()) return;
  // The block's table is shared by the queued actions, which only read it: the blocks of a
  // moved row are often all of one kind.
  if (hook_node_value_.is_nil() || !(hook_node_ == block)) {
    hook_node_ = block;
    hook_node_value_ = node_value(block);
  }
  for (const std::string& action : hook_actions_)
    queue.add_owned_action(pos, action, Value::list({hook_node_value_}), 0, Value(), 1);
}

void Ohmlink::receptor_on(v3i pos, const ohmlinks::RuleList& rules) {
  queue.add_action(pos, "receptor_on", Value::list({rules}), 0, rules, 1);
}

void Ohmlink::receptor_off(v3i pos, const ohmlinks::RuleList& rules) {
  queue.add_action(pos, "receptor_off", Value::list({rules}), 0, rules, 1);
}

Value Ohmlink::node_value(const Node& node) {
  return Value::table(engine::Table{{"name", Value(node.name)},
                                    {"param1", Value(static_cast<int>(node.light))},
                                    {"param2", Value(static_cast<int>(node.state))}});
}

// Reverses node_value. Missing bytes count as 0, but one bad byte rejects the whole block: 255 is
// accepted, while 256, -1 and 1.5 give nullopt.
std::optional<Node> Ohmlink::node_from_value(const Value& v) {
  if (!v.is_table() || !v["name"].is_string()) return std::nullopt;
  auto byte = [](const Value& b) -> std::optional<uint8_t> {
    if (b.is_nil()) return uint8_t{0};
    double d = b.as_number(-1);
    // The range tests come before the cast, because converting a double that does not fit into an
    // int is undefined.
    if (!b.is_number() || d < 0 || d > 255 || d != static_cast<int>(d)) return std::nullopt;
    return static_cast<uint8_t>(d);
  };
  std::optional<uint8_t> light = byte(v["param1"]), state = byte(v["param2"]);
  if (!light || !state) return std::nullopt;
  return Node{v["name"].as_string(), *light, *state};
}

}  // namespace survival
