// The lookups that read signal definitions from the registered blocks, and the states of
// multi-state conductors.
#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::Value;
using ohmlinks::RuleList;

namespace {

// Block names are resolved here to signal roles, on or off states, and link rules. Lookups go
// through info, which caches per name once the server has started; the role getters return
// pointers into what it finds, or null. A multi-state conductor stores its sections in its
// position in the states list: position minus one, written in binary, has one bit per rule group.
// Queries read a bit of that number, and switching changes a bit and looks up the kind at the new
// position. Where a role has no rules of its own, a function is tried first, then a list, then the
// default preset.
RuleList resolve(const ohmlinks::RuleSpec& spec, const Node& block, const RuleList& fallback) {
  if (spec.fn) return spec.fn(block);
  if (!spec.list.is_nil()) return spec.list;
  return fallback;
}

}  // namespace

engine::Server& Ohmlink::server() const { return game_.server(); }

// Returns a reference to cached data. Before the server has started it refers to the single
// loading_ entry, which the next call overwrites, so copy out what is needed before asking about
// another block.
const Ohmlink::BlockInfo& Ohmlink::info(const std::string& name) const {
  auto read = [&](BlockInfo& i) {
    const engine::NodeDef* def = server().registry().block(name);
    i.sig = def ? ohmlinks::kOhmlinks.get(*def) : nullptr;
    i.opaque = def && def->group("opaque") == 1;
  };
  // While packages load, definitions may still change (overrides): read them each time.
  if (!server().started()) {
    read(loading_);
    return loading_;
  }
  // The searches ask about the same block several times in a row.
  if (memo_ && name == memo_name_) return *memo_;
  auto it = info_.find(name);
  if (it == info_.end()) {
    it = info_.emplace(name, BlockInfo{}).first;
    // A name with no definition is stored as well, with a null sig and opaque false, so it is
    // looked up once.
    read(it->second);
  }
  memo_name_ = name;
  // Points into info_, which therefore has to keep its elements at fixed addresses while others
  // are added.
  memo_ = &it->second;
  return it->second;
}

const ohmlinks::SignalDef* Ohmlink::signal_of(const std::string& name) const {
  return info(name).sig;
}

// Null both for an unknown block and for one whose signal definition has no receptor part. The
// effector and conductor getters follow the same pattern.
const ohmlinks::Receptor* Ohmlink::get_receptor(const std::string& name) const {
  const ohmlinks::SignalDef* s = signal_of(name);
  return s && s->receptor ? &*s->receptor : nullptr;
}
const ohmlinks::Effector* Ohmlink::get_effector(const std::string& name) const {
  const ohmlinks::SignalDef* s = signal_of(name);
  return s && s->effector ? &*s->effector : nullptr;
}
const ohmlinks::Conductor* Ohmlink::get_conductor(const std::string& name) const {
  const ohmlinks::SignalDef* s = signal_of(name);
  return s && s->conductor ? &*s->conductor : nullptr;
}

// A block that is not a receptor is neither on nor off, so is_receptor_off is not the negation of
// this.
bool Ohmlink::is_receptor_on(const std::string& name) const {
  const ohmlinks::Receptor* r = get_receptor(name);
  return r && r->state == state.on;
}
bool Ohmlink::is_receptor_off(const std::string& name) const {
  const ohmlinks::Receptor* r = get_receptor(name);
  return r && r->state == state.off;
}
// An effector has no state field; its state is read from the action it offers. One that can be
// switched off counts as on, and one with action_on counts as off.
bool Ohmlink::is_effector_on(const std::string& name) const {
  const ohmlinks::Effector* e = get_effector(name);
  return e && e->action_off;
}
bool Ohmlink::is_effector_off(const std::string& name) const {
  const ohmlinks::Effector* e = get_effector(name);
  return e && e->action_on;
}

bool Ohmlink::is_opaque(const std::string& name) const { return info(name).opaque; }

// With a single state the link is ignored. With several, a link asks about its own section, and a
// nil link asks whether any section is on. For example the third listed kind has the digits "10":
// section 1 is off and section 2 is on.
bool Ohmlink::is_conductor_on(const Node* block, const Value& link) const {
  if (!block) return false;
  const ohmlinks::Conductor* c = get_conductor(block->name);
  if (!c) return false;
  if (!c->state.empty()) return c->state == state.on;
  if (c->states.empty()) return false;
  std::string digits = getbinstate(block->name, c->states);
  if (link.is_nil()) return digits != "0";
  return get_bit(digits, rule2bit(link, conductor_get_rules(*block)));
}

// For a nil link every section must be off, which is only the first listed kind. Null blocks and
// blocks that are not conductors give false here and in is_conductor_on alike.
bool Ohmlink::is_conductor_off(const Node* block, const Value& link) const {
  if (!block) return false;
  const ohmlinks::Conductor* c = get_conductor(block->name);
  if (!c) return false;
  if (!c->state.empty()) return c->state == state.off;
  if (c->states.empty()) return false;
  std::string digits = getbinstate(block->name, c->states);
  if (link.is_nil()) return digits == "0";
  return !get_bit(digits, rule2bit(link, conductor_get_rules(*block)));
}

namespace {

// The kind of a multi-state family with the link's section switched to `value`.
std::optional<std::string> switched(const Ohmlink& o, const Node& block,
                                    const ohmlinks::Conductor& c, const Value& link,
                                    const char* value) {
  // With four kinds and a block of the second, the digits are "1". Switching on a link of group 2
  // gives "11", which is 3, so the fourth kind is returned.
  std::string digits = o.getbinstate(block.name, c.states);
  int bit = Ohmlink::rule2bit(link, o.conductor_get_rules(block));
  std::string next = Ohmlink::set_bit(digits, bit, value);
  uint64_t n = std::stoull(next, nullptr, 2);
  // The list may be too short for the new combination: with three kinds, index 3 has no entry and
  // there is no kind to switch to.
  if (n >= c.states.size()) return std::nullopt;
  return c.states[n];
}

}  // namespace

// A non-empty states list takes precedence over onstate. Asking for a section that is already on
// returns the block's own kind, provided the block is in its list.
std::optional<std::string> Ohmlink::get_conductor_on(const Node& block, const Value& link) const {
  const ohmlinks::Conductor* c = get_conductor(block.name);
  if (!c) return std::nullopt;
  if (!c->states.empty()) return switched(*this, block, *c, link, "1");
  return c->onstate;
}

std::optional<std::string> Ohmlink::get_conductor_off(const Node& block, const Value& link) const {
  const ohmlinks::Conductor* c = get_conductor(block.name);
  if (!c) return std::nullopt;
  if (!c->states.empty()) return switched(*this, block, *c, link, "0");
  return c->offstate;
}

// A block without the role also gets the default list, so a non-empty result does not show that
// the block is a receptor. The effector and conductor versions behave the same way.
RuleList Ohmlink::receptor_get_rules(const Node& block) const {
  const ohmlinks::Receptor* r = get_receptor(block.name);
  return r ? resolve(r->rules, block, rules.default_) : rules.default_;
}
RuleList Ohmlink::effector_get_rules(const Node& block) const {
  const ohmlinks::Effector* e = get_effector(block.name);
  return e ? resolve(e->rules, block, rules.default_) : rules.default_;
}
RuleList Ohmlink::conductor_get_rules(const Node& block) const {
  const ohmlinks::Conductor* c = get_conductor(block.name);
  return c ? resolve(c->rules, block, rules.default_) : rules.default_;
}

// The order decides for blocks with several roles: conductor rules win over receptor rules, and
// opacity counts only when neither role is present. Nil means the block gives no output, as does a
// null block.
RuleList Ohmlink::get_any_outputrules(const Node* block) const {
  if (!block) return {};
  if (is_conductor(block->name)) return conductor_get_rules(*block);
  if (is_receptor(block->name)) return receptor_get_rules(*block);
  if (is_opaque(block->name)) return rules.alldirs;
  return {};
}

RuleList Ohmlink::get_any_inputrules(const Node* block) const {
  if (!block) return {};
  if (is_conductor(block->name)) return conductor_get_rules(*block);
  if (is_effector(block->name)) return effector_get_rules(*block);
  if (is_opaque(block->name)) return rules.alldirs;
  return {};
}

// Nil is replaced by an empty table so that the merge has two tables to work on. Positions are not
// deduplicated: a conductor has the same rules for input and output, so they appear twice.
RuleList Ohmlink::get_any_rules(const Node* block) const {
  RuleList out = get_any_outputrules(block);
  RuleList in = get_any_inputrules(block);
  if (out.is_nil()) out = Value::table();
  if (in.is_nil()) in = Value::table();
  return mergetable(in, out);
}

std::string Ohmlink::states_error(const std::string& name, const std::vector<std::string>& states) {
  Value list = Value::table();
  for (const std::string& s : states) list.push_back(s);
  std::string dump = engine::serialize(list).value_or("return {}");
  // Drops the leading "return " of the serialized text, seven characters, leaving just the table
  // for the message.
  if (dump.rfind("return ", 0) == 0) dump = dump.substr(7);
  return name + " doesn't mention itself in " + dump;
}

// Positions count from 1, and the first match wins if a name is listed twice. A missing name is
// logged on each call.
std::optional<int> Ohmlink::getstate(const std::string& name,
                                     const std::vector<std::string>& states) const {
  auto it = std::find(states.begin(), states.end(), name);
  if (it == states.end()) {
    server().log().error("[ohmlinks] " + states_error(name, states));
    return std::nullopt;
  }
  return static_cast<int>(it - states.begin()) + 1;
}

// Subtracting one makes the first kind 0, all sections off. A block missing from its own list is
// treated as that first kind.
std::string Ohmlink::getbinstate(const std::string& name,
                                 const std::vector<std::string>& states) const {
  return dec2bin(static_cast<uint64_t>(getstate(name, states).value_or(1) - 1));
}

// Writes the highest bit first and without leading zeros, so 5 gives "101". Zero needs its own
// case because the loop would leave the text empty.
std::string Ohmlink::dec2bin(uint64_t n) {
  if (n == 0) return "0";
  std::string out;
  for (; n > 0; n >>= 1) out.insert(out.begin(), (n & 1) ? '1' : '0');
  return out;
}

// Bits count from 1 at the right end: bit 3 of "100" is the leading 1. A bit beyond the text reads
// as off, since leading zeros are not written.
bool Ohmlink::get_bit(const std::string& digits, int k) {
  if (k < 1 || static_cast<size_t>(k) > digits.size()) return false;
  return digits[digits.size() - static_cast<size_t>(k)] == '1';
}

// Adding or subtracting happens only when the bit really changes, so nothing carries into the
// other sections: setting bit 3 of "1" computes 1 + 4 and gives "101". A value other than "1" or
// "0", or a bit outside 1 to 63, leaves the digits unchanged.
std::string Ohmlink::set_bit(const std::string& digits, int k, const std::string& value) {
  if (k < 1 || k > 63) return digits;
  uint64_t n = digits.empty() ? 0 : std::stoull(digits, nullptr, 2);
  uint64_t bit = uint64_t{1} << (k - 1);
  bool set = get_bit(digits, k);
  if (value == "1" && !set) return dec2bin(n + bit);
  if (value == "0" && set) return dec2bin(n - bit);
  return digits;
}

}  // namespace survival
