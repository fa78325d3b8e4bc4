// Carrying power: the forced reads and the voxel-buffer transaction, link finding, the
// turn-on and turn-off searches, the effector notices, the power tests and the queue
// functions through which power travels.
#include <cstdlib>
#include <deque>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks_internal.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;
using ohmlinks::RuleList;

namespace {

// A copy of a rule with the given `spread` (and its `name`).
Value with_spread(const Value& rule, bool spread) {
  v3i p = ohmlinks::rule_offset(rule);
  Value r = ohmlinks::make_rule(p.x, p.y, p.z, spread);
  if (rule.has("name")) r.set("name", rule["name"]);
  return r;
}

}  // namespace

// ---- Cells, read through the transaction's voxel buffers while it is open.

struct Ohmlink::VmEntry {
  explicit VmEntry(engine::Map& map) : buffer(map) {}
  engine::VoxelBuffer buffer;
  bool changed = false;
};

// Searches stay in one section for many reads in a row: the last buffer is asked first.
[[gnu::always_inline]] inline Ohmlink::VmEntry& Ohmlink::vm_entry(v3i pos) {
  if (vm_last_ && vm_last_->buffer.contains(pos)) return *vm_last_;
  return vm_entry_slow(pos);
}

[[gnu::always_inline]] inline std::optional<Ohmlink::Cell> Ohmlink::cell_force(v3i pos) {
  if (vm_open_) {
    VmEntry& e = vm_entry(pos);
    if (!e.buffer.contains(pos)) return std::nullopt;
    size_t i = e.buffer.index(pos);
    const uint16_t id = e.buffer.ids()[i];
    if (id == engine::kIdIgnore) return std::nullopt;
    return Cell{id, e.buffer.light()[i], e.buffer.states()[i]};
  }
  engine::Map& map = server().map();
  if (!map.loaded_section(engine::section_of(pos))) {
    // Not in memory: load its section from the saved world and read again.
    if (!map.load_section(engine::section_of(pos))) return std::nullopt;
    if (map.get_id(pos) == engine::kIdIgnore) return std::nullopt;
  }
  return Cell{map.get_id(pos), map.get_light_byte(pos), map.get_state(pos)};
}

// ---- Compiled rule lists.

const Value& Ohmlink::CompiledRule::with_spread(bool s) const {
  if (s == spread) return rule;
  if (flipped.is_nil()) flipped = survival::with_spread(rule, s);
  return flipped;
}

std::shared_ptr<const Ohmlink::Compiled> Ohmlink::compiled(const RuleList& rules) {
  static const std::shared_ptr<const Compiled> none = std::make_shared<Compiled>();
  const engine::Table* key = rules.table_ptr();
  if (!key) return none;
  auto it = compiled_.find(key);
  if (it != compiled_.end()) return it->second;
  // Rule functions that make new lists each time would fill the cache without end.
  if (compiled_.size() > 4096) compiled_.clear();
  auto c = std::make_shared<Compiled>();
  c->keep = rules;
  for (const Value& r : flattenrules(rules).list_items())
    c->rules.push_back({ohmlinks::rule_offset(r), ohmlinks::rule_spread(r), r, Value()});
  compiled_.emplace(key, c);
  return c;
}

template <class F>
void Ohmlink::each_link(v3i output, v3i off, bool spread, F f) {
  v3i input = output + off;
  std::optional<Cell> c = cell_force(input);
  if (!c) return;
  std::shared_ptr<const Compiled> hold;
  const Compiled* inputs = input_rules(*c, info_of(c->id), hold);
  if (!inputs) return;
  for (const CompiledRule& i : inputs->rules)
    if (input + i.off == output) f(i.with_spread(spread));
}

template <class F>
void Ohmlink::each_sender(v3i input, v3i off, F f) {
  v3i output = input + off;
  std::optional<Cell> c = cell_force(output);
  if (!c) return;
  std::shared_ptr<const Compiled> hold;
  const Compiled* outputs = output_rules(*c, info_of(c->id), hold);
  if (!outputs) return;
  for (const CompiledRule& o : outputs->rules)
    if (output + o.off == input) f(v3i{-o.off.x, -o.off.y, -o.off.z}, o);
}

// ---- Block kinds by content id.

const Ohmlink::BlockInfo& Ohmlink::info_of(uint16_t id) {
  if (by_id_started_) {
    if (id < by_id_.size() && by_id_[id]) return *by_id_[id];
  } else if (server().started()) {
    by_id_started_ = true;
    loading_infos_.clear();
  } else {
    // While packages load, definitions may still change (overrides): read them each time.
    return read_info(loading_infos_.emplace_back(), id);
  }
  if (id >= by_id_.size()) by_id_.resize(static_cast<size_t>(id) + 1);
  by_id_[id] = std::make_unique<BlockInfo>();
  return read_info(*by_id_[id], id);
}

Ohmlink::BlockInfo& Ohmlink::read_info(BlockInfo& i, uint16_t id) {
  engine::Registry& reg = server().registry();
  const engine::NodeDef* def = reg.block(reg.content_name(id));
  i.sig = def ? ohmlinks::kOhmlinks.get(*def) : nullptr;
  i.opaque = def && def->group("opaque") == 1;
  const ohmlinks::Conductor* c = i.sig && i.sig->conductor ? &*i.sig->conductor : nullptr;
  const ohmlinks::Receptor* r = i.sig && i.sig->receptor ? &*i.sig->receptor : nullptr;
  const ohmlinks::Effector* e = i.sig && i.sig->effector ? &*i.sig->effector : nullptr;
  if (c) {
    i.conductor = true;
    i.simple = !c->state.empty();
    i.conductor_on = i.simple && c->state == state.on;
    i.conductor_off = i.simple && c->state == state.off;
    if (i.simple && !c->onstate.empty() && reg.block(c->onstate))
      i.on_id = reg.content_id(c->onstate);
    if (i.simple && !c->offstate.empty() && reg.block(c->offstate))
      i.off_id = reg.content_id(c->offstate);
  }
  i.receptor_on = r && r->state == state.on;
  i.effector = e != nullptr;
  i.effector_on = e && e->action_off;
  i.effector_off = e && e->action_on;
  // The same choices as get_any_inputrules and get_any_outputrules, made once.
  auto fix = [this](const ohmlinks::RuleSpec* spec, bool& fixed,
                    std::shared_ptr<const Compiled>& out) {
    fixed = !(spec && spec->fn);
    if (!fixed) return;
    if (spec) out = compiled(spec->list.is_nil() ? rules.default_ : spec->list);
  };
  const ohmlinks::RuleSpec* in = c ? &c->rules : e ? &e->rules : nullptr;
  const ohmlinks::RuleSpec* outs = c ? &c->rules : r ? &r->rules : nullptr;
  ohmlinks::RuleSpec all{rules.alldirs, {}};
  fix(in ? in : i.opaque ? &all : nullptr, i.inputs_fixed, i.inputs);
  fix(outs ? outs : i.opaque ? &all : nullptr, i.outputs_fixed, i.outputs);
  if (c && i.inputs_fixed) {
    const RuleList& list = i.inputs->keep;
    i.flat = list.length() == 0 || is_flat(list);
  }
  return i;
}

const Ohmlink::Compiled* Ohmlink::input_rules(const Cell& c, const BlockInfo& i,
                                              std::shared_ptr<const Compiled>& hold) {
  if (i.inputs_fixed) return i.inputs.get();
  Node n = node_of(c);
  RuleList r = get_any_inputrules(&n);
  if (r.is_nil()) return nullptr;
  hold = compiled(r);
  return hold.get();
}

const Ohmlink::Compiled* Ohmlink::output_rules(const Cell& c, const BlockInfo& i,
                                               std::shared_ptr<const Compiled>& hold) {
  if (i.outputs_fixed) return i.outputs.get();
  Node n = node_of(c);
  RuleList r = get_any_outputrules(&n);
  if (r.is_nil()) return nullptr;
  hold = compiled(r);
  return hold.get();
}

Node Ohmlink::node_of(const Cell& c) const {
  return Node{server().registry().content_name(c.id), c.light, c.state};
}

// ---- The transaction: one voxel buffer per map section touched.

Ohmlink::Ohmlink(Game& game) : cells_(game.server().map()), game_(game) {}
Ohmlink::~Ohmlink() = default;

void Ohmlink::vm_release() {
  // The buffers are kept for the next transaction, so that their arrays are not made anew.
  constexpr size_t kPoolMax = 64;
  for (auto& [key, e] : vm_)
    if (vm_pool_.size() < kPoolMax) vm_pool_.push_back(std::move(e));
  vm_.clear();
}

void Ohmlink::vm_begin() {
  vm_release();
  vm_last_ = nullptr;
  vm_open_ = true;
  vm_relight_ = false;
}

Ohmlink::VmEntry& Ohmlink::vm_entry_slow(v3i pos) {
  uint64_t key = engine::pos_key(engine::section_of(pos));
  auto it = vm_.find(key);
  if (it != vm_.end()) {
    vm_last_key_ = key;
    vm_last_ = it->second.get();
    return *it->second;
  }
  std::unique_ptr<VmEntry> e;
  if (vm_pool_.empty()) {
    e = std::make_unique<VmEntry>(server().map());
  } else {
    e = std::move(vm_pool_.back());
    vm_pool_.pop_back();
  }
  e->buffer.read_box(pos, pos);
  e->changed = false;
  vm_last_key_ = key;
  vm_last_ = e.get();
  return *vm_.emplace(key, std::move(e)).first->second;
}

std::optional<Node> Ohmlink::vm_get_node(v3i pos) {
  std::optional<Cell> c = cell_force(pos);
  if (!c) return std::nullopt;
  return node_of(*c);
}

void Ohmlink::vm_swap_node(v3i pos, const std::string& name) {
  vm_swap_id(pos, server().registry().content_id(name));
}

void Ohmlink::vm_swap_id(v3i pos, uint16_t id) {
  VmEntry& e = vm_entry(pos);
  if (!e.buffer.contains(pos)) return;
  size_t i = e.buffer.index(pos);
  std::vector<uint16_t>& ids = e.buffer.ids();
  if (ids[i] == engine::kIdIgnore) return;
  const engine::Registry& reg = server().registry();
  const engine::NodeDef& was = reg.content_def(ids[i]);
  const engine::NodeDef& now = reg.content_def(id);
  if (was.light_source != now.light_source || was.carries_light != now.carries_light ||
      was.sunlight_passes != now.sunlight_passes)
    vm_relight_ = true;
  ids[i] = id;
  e.changed = true;
}

void Ohmlink::vm_commit() {
  last_commit = {};
  for (auto& [key, e] : vm_) {
    ++last_commit.sections;
    if (e->changed) {
      // Light is recomputed only when a swap changed how a cell carries or gives light.
      e->buffer.write_back(vm_relight_);
    }
    last_commit.write_back_calls += e->buffer.write_back_calls();
  }
  vm_release();
  vm_last_ = nullptr;
  vm_open_ = false;
}

void Ohmlink::vm_abort() {
  vm_release();
  vm_last_ = nullptr;
  vm_open_ = false;
}

std::optional<Node> Ohmlink::get_node_force(v3i pos) {
  if (vm_open_) return vm_get_node(pos);
  engine::Map& map = server().map();
  std::optional<Node> node = map.get_block_or_absent(pos);
  if (node) return node;
  // Not in memory: load its section from the saved world and read again.
  if (!map.load_section(engine::section_of(pos))) return std::nullopt;
  node = map.get_block_or_absent(pos);
  if (node && node->name == "ignore") return std::nullopt;
  return node;
}

void Ohmlink::swap_node_force(v3i pos, const std::string& name) {
  if (vm_open_) return vm_swap_node(pos, name);
  std::optional<Node> node = get_node_force(pos);
  if (!node) return;
  server().map().swap_block(pos, Node{name, node->light, node->state});
}

// ---- Links.

std::vector<Value> Ohmlink::rules_link_rule_all(v3i output, const Value& rule) {
  std::vector<Value> out;
  each_link(output, ohmlinks::rule_offset(rule), ohmlinks::rule_spread(rule),
            [&](const Value& link) { out.push_back(link); });
  return out;
}

std::vector<Value> Ohmlink::rules_link_rule_all_inverted(v3i input, const Value& rule) {
  std::vector<Value> out;
  bool spread = ohmlinks::rule_spread(rule);
  each_sender(input, ohmlinks::rule_offset(rule), [&](v3i q, const CompiledRule&) {
    out.push_back(ohmlinks::make_rule(q.x, q.y, q.z, spread));
  });
  return out;
}

// ---- Notices.

void Ohmlink::activate(v3i pos, const Node& block, const Value& link, int depth) {
  if (link.is_nil()) {
    for (const Value& r : flattenrules(effector_get_rules(block)).list_items())
      activate(pos, block, r, depth + 1);
    return;
  }
  queue.add_action(pos, "activate", Value::list({link}), 0, link, 1.0 / depth);
}

void Ohmlink::deactivate(v3i pos, const Node& block, const Value& link, int depth) {
  if (link.is_nil()) {
    for (const Value& r : flattenrules(effector_get_rules(block)).list_items())
      deactivate(pos, block, r, depth + 1);
    return;
  }
  queue.add_action(pos, "deactivate", Value::list({link}), 0, link, 1.0 / depth);
}

void Ohmlink::changesignal(v3i pos, const Node& block, const Value& link,
                           const std::string& newstate, int depth) {
  if (link.is_nil()) {
    for (const Value& r : flattenrules(effector_get_rules(block)).list_items())
      changesignal(pos, block, r, newstate, depth + 1);
    return;
  }
  queue.add_action(pos, "change", Value::list({link, Value(newstate)}), 0,
                   Value::list({Value("change"), link}), 1.0 / depth);
}

// ---- Searches.

// Both searches walk the same way: a conductor in the state to change passes the link on to
// every neighbour that takes power from it, and is swapped; an effector is told (turning on)
// or noted for the end (turning off); an opaque block entered with spread passes on to its
// six faces. Turning off gives up as soon as it meets a live source that feeds the walk.
template <bool kOn>
bool Ohmlink::walk(v3i pos, const Value& link) {
  struct Record {
    v3i pos;
    Node block;
    Value link;
    int depth;
  };
  std::deque<std::pair<v3i, Value>> frontier{{pos, link}};
  std::vector<Record> records;
  int depth = 1;
  while (!frontier.empty()) {
    auto [p, l] = std::move(frontier.front());
    frontier.pop_front();
    std::optional<Cell> b = cell_force(p);
    if (b) {
      const BlockInfo& bi = info_of(b->id);
      bool to_change = kOn ? bi.conductor_off : bi.conductor_on;
      if (bi.conductor && !bi.simple) {
        Node n = node_of(*b);
        to_change = kOn ? is_conductor_off(&n, l) : is_conductor_on(&n, l);
      }
      if (to_change) {
        std::shared_ptr<const Compiled> hold;
        const Compiled* next = bi.flat ? bi.inputs.get() : nullptr;
        if (!next) {
          Node n = node_of(*b);
          hold = compiled(rule2meta(l, conductor_get_rules(n)));
          next = hold.get();
        }
        for (const CompiledRule& r : next->rules) {
          // One read of the neighbour: (turning off) does it feed p while it is a live
          // source, and through which links does it take power from p?
          const v3i n = p + r.off;
          std::optional<Cell> m = cell_force(n);
          if (!m) continue;
          const BlockInfo& mi = info_of(m->id);
          if constexpr (!kOn) {
            if (mi.receptor_on) {
              std::shared_ptr<const Compiled> out_hold;
              if (const Compiled* outs = output_rules(*m, mi, out_hold))
                for (const CompiledRule& o : outs->rules)
                  if (n + o.off == p) return false;
            }
          }
          std::shared_ptr<const Compiled> in_hold;
          if (const Compiled* ins = input_rules(*m, mi, in_hold))
            for (const CompiledRule& i : ins->rules)
              if (n + i.off == p) frontier.emplace_back(n, i.with_spread(r.spread));
        }
        const uint16_t partner = kOn ? bi.on_id : bi.off_id;
        if (partner != 0 && vm_open_) {
          vm_swap_id(p, partner);
        } else {
          Node n = node_of(*b);
          if (std::optional<std::string> to =
                  kOn ? get_conductor_on(n, l) : get_conductor_off(n, l))
            swap_node_force(p, *to);
        }
      } else if (bi.effector) {
        if constexpr (kOn) {
          Node n = node_of(*b);
          changesignal(p, n, l, state.on, depth);
          if (bi.effector_off) activate(p, n, l, depth);
        } else {
          records.push_back({p, node_of(*b), l, depth});
        }
      }
      if (bi.opaque && ohmlinks::rule_spread(l)) {
        for (const CompiledRule& r : compiled(rules.vkr_alldirs_spread)->rules) {
          const v3i n = p + r.off;
          if constexpr (!kOn) {
            std::optional<Cell> m = cell_force(n);
            if (m && info_of(m->id).receptor_on) {
              // A receptor that powers this opaque block strongly keeps it on.
              std::optional<Node> mn = get_node_force(n);
              for (const CompiledRule& o : compiled(receptor_get_rules(*mn))->rules)
                if (o.spread && o.off == v3i{-r.off.x, -r.off.y, -r.off.z}) return false;
            }
          }
          each_link(p, r.off, false, [&](const Value& l2) { frontier.emplace_back(n, l2); });
        }
      }
    }
    ++depth;
  }
  for (const Record& r : records) {
    changesignal(r.pos, r.block, r.link, state.off, r.depth);
    if (is_effector_on(r.block.name) && !is_powered(r.pos).powered())
      deactivate(r.pos, r.block, r.link, r.depth);
  }
  return true;
}

bool Ohmlink::turnon(v3i pos, const Value& link) { return walk<true>(pos, link); }

bool Ohmlink::turnoff(v3i pos, const Value& link) { return walk<false>(pos, link); }

// ---- Power tests.

namespace {

bool sends_spread(const Ohmlink& o, const Node& m, v3i towards) {
  RuleList outputs = o.get_any_outputrules(&m);
  if (outputs.is_nil() || !Ohmlink::is_flat(outputs)) return false;
  for (const Value& r : outputs.list_items())
    if (ohmlinks::rule_spread(r) && ohmlinks::rule_offset(r) == towards) return true;
  return false;
}

}  // namespace

uint16_t Ohmlink::content_id_at(v3i pos) { return id_at(pos); }

// kind_at(pos) for a cell whose kind is already known, read in place.
[[gnu::always_inline]] inline Ohmlink::CellKind Ohmlink::kind_here(v3i pos) {
  if (!vm_open_ && game_.server().started()) {
    const uint16_t id = id_at(pos);
    if (id < kind_by_id_.size() && kind_by_id_[id] != CellKind::Unknown) return kind_by_id_[id];
  }
  return kind_at(pos);
}

Ohmlink::CellKind Ohmlink::kind_at(v3i pos, bool load) {
  auto of = [](const BlockInfo& i) {
    return i.sig ? CellKind::Signal : i.opaque ? CellKind::Opaque : CellKind::None;
  };
  engine::Server& s = game_.server();
  if (vm_open_ || !s.started()) {
    if (!load) return of(info(s.map().get_block(pos).name));
    std::optional<Node> block = get_node_force(pos);
    return block ? of(info(block->name)) : CellKind::None;
  }
  engine::ContentId id = id_at(pos);
  if (id == engine::kIdIgnore && !load) return CellKind::None;
  if (id == engine::kIdIgnore || !s.registry().is_known_id(id)) {
    // Not in memory (a forced read loads it) or of no known kind: the general path.
    std::optional<Node> block = get_node_force(pos);
    return block ? of(info(block->name)) : CellKind::None;
  }
  if (id >= kind_by_id_.size()) kind_by_id_.resize(id + 1, CellKind::Unknown);
  if (kind_by_id_[id] == CellKind::Unknown)
    kind_by_id_[id] = of(info(s.registry().content_name(id)));
  return kind_by_id_[id];
}

Ohmlink::Powered Ohmlink::is_powered(v3i pos, const Value& rule) {
  Powered out;
  // A plain opaque block (most of what is placed, dug and moved) takes input from all
  // directions; only signal blocks need their definition read.
  const CellKind here = kind_here(pos);
  if (here == CellKind::None) return out;
  RuleList inputs;
  if (here == CellKind::Opaque) {
    inputs = rules.alldirs;
  } else {
    std::optional<Node> block = get_node_force(pos);
    if (!block) return out;
    inputs = get_any_inputrules(&*block);
  }
  if (inputs.is_nil()) return out;
  // The offsets and spread flags of the rules to look along, without building rule tables
  // (this runs for every placed, dug and moved block).
  auto looks_of = [this](const RuleList& list) {
    std::vector<Look> looks;
    if (is_flat(list)) {
      for (const CompiledRule& c : compiled(list)->rules) looks.push_back({c.off, c.spread});
    } else {
      for (const Value& r : flattenrules(list).list_items())
        looks.push_back({ohmlinks::rule_offset(r), ohmlinks::rule_spread(r)});
    }
    return looks;
  };
  // The looks of the last rule list are kept (with the list, so that its address is not
  // reused): blocks of one kind are tested many times in a row.
  std::shared_ptr<const std::vector<Look>> looks;
  if (!rule.is_nil()) {
    looks = std::make_shared<const std::vector<Look>>(
        std::vector<Look>{{ohmlinks::rule_offset(rule), ohmlinks::rule_spread(rule)}});
  } else if (looks_list_.is_table() && looks_list_.table_ptr() == inputs.table_ptr()) {
    looks = looks_;
  } else {
    looks = std::make_shared<const std::vector<Look>>(looks_of(inputs));
    looks_list_ = inputs;
    looks_ = looks;
  }
  const std::vector<Look>& looked = *looks;
  // A sender at offset q (seen from the receiver) is live when it is an on receptor, or a
  // conductor that is on for the link back along q.
  auto live = [&](const std::optional<Node>& m, v3i q, bool spread) {
    if (!m) return false;
    if (is_receptor_on(m->name)) return true;
    return is_conductor(m->name) &&
           is_conductor_on(&*m, ohmlinks::make_rule(-q.x, -q.y, -q.z, spread));
  };
  auto is_face = [](v3i d) { return std::abs(d.x) + std::abs(d.y) + std::abs(d.z) == 1; };
  // Sources next to an opaque block n that is no signal block (its rules are the six faces,
  // and it is never live itself).
  std::shared_ptr<const Compiled> alldirs;  // looked up once per call, when needed
  auto through_plain_opaque = [&](v3i n) {
    if (!alldirs) alldirs = compiled(rules.alldirs);
    for (const CompiledRule& f : alldirs->rules) {
      v3i n2 = n + f.off;
      if (n2 == pos || kind_here(n2) != CellKind::Signal) continue;
      each_sender(n, f.off, [&](v3i q2o, const CompiledRule&) {
        v3i m2pos = n + q2o;
        if (m2pos == pos) return;
        std::optional<Node> m2 = get_node_force(m2pos);
        if (live(m2, q2o, f.spread) && sends_spread(*this, *m2, v3i{-q2o.x, -q2o.y, -q2o.z}))
          out.sources.push_back(m2pos);
      });
    }
  };
  for (const Look& r : looked) {
    switch (kind_here(pos + r.off)) {
      case CellKind::None: continue;  // sends nothing
      case CellKind::Opaque:
        // It sends along its six faces only, and is never live.
        if (is_face(r.off)) through_plain_opaque(pos + r.off);
        continue;
      default: break;
    }
    each_sender(pos, r.off, [&](v3i qo, const CompiledRule&) {
      v3i n = pos + qo;
      std::optional<Node> m = get_node_force(n);
      if (live(m, qo, r.spread)) {
        if (n == pos) return;
        out.sources.push_back(n);
        if (sends_spread(*this, *m, v3i{-qo.x, -qo.y, -qo.z})) out.spread = true;
      } else if (m && is_opaque(m->name)) {
        // A source that powers this opaque neighbour strongly powers pos through it.
        RuleList deeper = get_any_inputrules(&*m);
        if (deeper.is_nil()) return;
        for (const Look& r2 : looks_of(deeper))
          each_sender(n, r2.off, [&](v3i q2o, const CompiledRule&) {
            v3i n2 = n + q2o;
            if (n2 == pos) return;
            std::optional<Node> m2 = get_node_force(n2);
            if (live(m2, q2o, r2.spread) && sends_spread(*this, *m2, v3i{-q2o.x, -q2o.y, -q2o.z}))
              out.sources.push_back(n2);
          });
      }
    });
  }
  return out;
}

bool Ohmlink::is_power_on(v3i pos, const Value& link) {
  std::optional<Node> b = get_node_force(pos);
  if (!b) return false;
  return is_conductor_on(&*b, link) || is_receptor_on(b->name);
}

bool Ohmlink::is_power_off(v3i pos, const Value& link) {
  std::optional<Node> b = get_node_force(pos);
  if (!b) return false;
  return is_conductor_off(&*b, link) || is_receptor_off(b->name);
}

// ---- Queue functions.

namespace ohmlinks {

namespace {

bool rules_arg(const Value& params) { return params[1].is_nil() || is_rule_list(params[1]); }
bool link_arg(const Value& params) { return is_rule(params[1]); }
bool change_args(const Value& params) {
  return is_rule(params[1]) && (params[2] == Value("on") || params[2] == Value("off"));
}

}  // namespace

void register_queue_functions(Ohmlink& o) {
  o.queue.add_function(
      "receptor_on",
      [&o](v3i pos, const Value& params) {
        RuleList rules = params[1].is_nil() ? o.rules.default_ : params[1];
        o.vm_begin();
        for (const Value& r : Ohmlink::flattenrules(rules).list_items())
          for (const Value& l : o.rules_link_rule_all(pos, r)) o.turnon(pos + rule_offset(r), l);
        o.vm_commit();
      },
      rules_arg);
  o.queue.add_function(
      "receptor_off",
      [&o](v3i pos, const Value& params) {
        RuleList rules = params[1].is_nil() ? o.rules.default_ : params[1];
        for (const Value& r : Ohmlink::flattenrules(rules).list_items()) {
          v3i at = pos + rule_offset(r);
          for (const Value& l : o.rules_link_rule_all(pos, r)) {
            o.vm_begin();
            std::optional<Node> block = o.get_node_force(at);
            o.changesignal(at, block.value_or(Node{}), l, o.state.off, 2);
            if (o.turnoff(at, l))
              o.vm_commit();
            else
              o.vm_abort();
          }
        }
      },
      rules_arg);
  auto effector_call = [&o](const char* which) {
    return [&o, which](v3i pos, const Value& params) {
      std::optional<Node> block = o.get_node_force(pos);
      if (!block) return;
      const Effector* e = o.get_effector(block->name);
      if (!e) return;
      if (std::string(which) == "on" && e->action_on) e->action_on(pos, *block, params[1]);
      if (std::string(which) == "off" && e->action_off) e->action_off(pos, *block, params[1]);
    };
  };
  o.queue.add_function("activate", effector_call("on"), link_arg);
  o.queue.add_function("deactivate", effector_call("off"), link_arg);
  o.queue.add_function(
      "change",
      [&o](v3i pos, const Value& params) {
        std::optional<Node> block = o.get_node_force(pos);
        if (!block) return;
        const Effector* e = o.get_effector(block->name);
        if (e && e->action_change) e->action_change(pos, *block, params[1], params[2].as_string());
      },
      change_args);
}

}  // namespace ohmlinks
}  // namespace survival
