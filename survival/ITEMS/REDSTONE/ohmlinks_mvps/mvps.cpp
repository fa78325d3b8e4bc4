// The moves of the block mover: the stack search, the stopper and dropper registries, the
// common move and the carrying of objects.
#include <cmath>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/light.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;
using ohmlinks::MvpsEntry;
using ohmlinks::MvpsStack;

namespace {

constexpr v3i kFaces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

bool listed(const MvpsStack& stack, const std::vector<v3i>& frontier, size_t from, v3i p) {
  for (const MvpsEntry& e : stack)
    if (e.pos == p) return true;
  for (size_t i = from; i < frontier.size(); ++i)
    if (frontier[i] == p) return true;
  return false;
}

bool lists(const std::vector<v3i>& list, v3i p) {
  for (v3i q : list)
    if (q == p) return true;
  return false;
}

}  // namespace

void Ohmlink::register_mvps_stopper(const std::string& name, ohmlinks::MvpsTest test) {
  mvps_stoppers_[name] = std::move(test);
  mvps_kinds_stale_ = true;
}

bool Ohmlink::is_mvps_stopper(const Node& block, v3i dir, const MvpsStack& stack,
                              size_t index) const {
  if (!server().registry().block(block.name)) return true;
  auto it = mvps_stoppers_.find(block.name);
  if (it == mvps_stoppers_.end()) return false;
  return !it->second || it->second(block, dir, stack, index);
}

void Ohmlink::register_mvps_dropper(const std::string& name, ohmlinks::MvpsTest test) {
  mvps_droppers_[name] = std::move(test);
  mvps_kinds_stale_ = true;
}

bool Ohmlink::is_mvps_dropper(const Node& block, v3i dir, const MvpsStack& stack,
                              size_t index) const {
  auto it = mvps_droppers_.find(block.name);
  if (it != mvps_droppers_.end() && (!it->second || it->second(block, dir, stack, index)))
    return true;
  const engine::NodeDef* def = server().registry().block(block.name);
  return def && def->group("dig_by_piston") == 1;
}

uint8_t Ohmlink::mvps_kind_of_name(const std::string& name) const {
  uint8_t kind = 0;
  if (const engine::NodeDef* def = server().registry().block(name)) {
    kind |= kMvpsDefined;
    if (def->replaceable) kind |= kMvpsReplaceable;
    if (def->group("dig_by_piston") == 1) kind |= kMvpsDigByPiston;
  }
  if (mvps_stoppers_.count(name)) kind |= kMvpsStopListed;
  if (mvps_droppers_.count(name)) kind |= kMvpsDropListed;
  return kind;
}

uint8_t Ohmlink::mvps_kind(uint16_t id) {
  engine::Registry& reg = server().registry();
  // Names stored without a definition have ids past the registered ones: asked by name.
  if (!reg.is_known_id(id)) return mvps_kind_of_name(reg.content_name(id));
  if (mvps_kinds_stale_ || mvps_kinds_.size() != reg.block_count() || !server().started()) {
    mvps_kinds_.resize(reg.block_count());
    for (size_t i = 0; i < mvps_kinds_.size(); ++i)
      mvps_kinds_[i] = mvps_kind_of_name(reg.content_name(static_cast<uint16_t>(i)));
    mvps_kinds_stale_ = false;
  }
  return mvps_kinds_[id];
}

std::optional<MvpsStack> Ohmlink::mvps_get_stack(v3i start, v3i dir, size_t maximum,
                                                 bool pull_all) {
  return mvps_find_stack(start, dir, maximum, pull_all, nullptr);
}

std::optional<MvpsStack> Ohmlink::mvps_find_stack(v3i start, v3i dir, size_t maximum, bool pull_all,
                                                  std::vector<uint16_t>* ids) {
  engine::Map& map = server().map();
  const engine::Registry& reg = server().registry();
  // Neighbours that stick to a block need looking at only when some block can stick.
  if (!mvps_any_sticky_ || !server().started()) {
    bool any = false;
    for (const engine::NodeDef* def : reg.registered_blocks()) {
      const ohmlinks::MvpsSticky* sticky = ohmlinks::kMvpsSticky.get(*def);
      any = any || (sticky && *sticky);
    }
    mvps_any_sticky_ = any;
  }
  const bool any_sticky = *mvps_any_sticky_;
  MvpsStack stack;
  std::vector<v3i> frontier{start};
  std::vector<v3i> connected;
  for (size_t next = 0; next < frontier.size(); ++next) {
    const v3i p = frontier[next];
    // Free: a replaceable block, or a cell that is not loaded.
    const uint16_t id = content_id_at(p);
    if (id == engine::kIdIgnore) continue;
    if (mvps_kind(id) & kMvpsReplaceable) continue;
    const Node node = map.get_block(p);
    stack.push_back({p, node, Value()});
    if (ids) ids->push_back(id);
    if (stack.size() > maximum) return std::nullopt;

    connected.clear();
    if (any_sticky)
      if (const engine::NodeDef* def = reg.block(node.name))
        if (const ohmlinks::MvpsSticky* sticky = ohmlinks::kMvpsSticky.get(*def))
          if (*sticky) connected = (*sticky)(p, node);
    connected.push_back(p + dir);
    for (v3i f : kFaces) {
      if (!any_sticky) break;
      const v3i q = p + f;
      const Node nb = map.get_block(q);
      const engine::NodeDef* nd = reg.block(nb.name);
      if (!nd) continue;
      const ohmlinks::MvpsSticky* sticky = ohmlinks::kMvpsSticky.get(*nd);
      if (sticky && *sticky && lists((*sticky)(q, nb), p)) connected.push_back(q);
    }
    if (pull_all) connected.push_back(p - dir);
    for (v3i q : connected)
      if (!listed(stack, frontier, next, q)) frontier.push_back(q);
  }
  return stack;
}

std::optional<ohmlinks::MvpsMove> Ohmlink::mvps_push_or_pull(v3i start, v3i dir, size_t maximum,
                                                             bool pull_all,
                                                             const std::string& player) {
  engine::Server& s = server();
  engine::Map& map = s.map();
  std::vector<uint16_t> ids;
  std::optional<MvpsStack> found = mvps_find_stack(start, dir, maximum, pull_all, &ids);
  if (!found) return std::nullopt;
  MvpsStack& stack = *found;
  // Blocks neither listed nor undefined are answered by their content id; the others by name.
  for (size_t i = 0; i < stack.size(); ++i) {
    const uint8_t kind = mvps_kind(ids[i]);
    if (!(kind & kMvpsDefined)) return std::nullopt;
    if ((kind & kMvpsStopListed) && is_mvps_stopper(stack[i].node, dir, stack, i))
      return std::nullopt;
  }

  // The entries before the first one to dig move; that one is dug.
  size_t dug = stack.size();
  for (size_t i = 0; i < stack.size() && dug == stack.size(); ++i) {
    const uint8_t kind = mvps_kind(ids[i]);
    if ((kind & kMvpsDropListed) ? is_mvps_dropper(stack[i].node, dir, stack, i)
                                 : (kind & kMvpsDigByPiston) != 0)
      dug = i;
  }

  // Every cell a block moves into, and the first cell (where a pusher follows), must take
  // a block: one that is not loaded is loaded (or generated) now; one outside the world's
  // limits, or whose section cannot be read or made, stops the move, for a block set there
  // would be lost with its contents.
  auto takes_block = [&map](v3i cell) {
    if (!map.in_limits(cell)) return false;
    if (map.get_id(cell) != engine::kIdIgnore) return true;
    map.prepare_section(engine::section_of(cell));
    return map.get_id(cell) != engine::kIdIgnore;
  };
  if (!takes_block(start)) return std::nullopt;
  for (size_t i = 0; i < dug; ++i)
    if (!takes_block(stack[i].pos + dir)) return std::nullopt;

  // A move may not reach into an area protected against whoever set it up: every cell of
  // the row, every cell a block moves into, and the first cell (where a pusher follows).
  engine::Interact& interact = s.interact();
  if (interact.is_protected(start, player)) return std::nullopt;
  for (size_t i = 0; i < stack.size(); ++i) {
    if (interact.is_protected(stack[i].pos, player)) return std::nullopt;
    if (i < dug && interact.is_protected(stack[i].pos + dir, player)) return std::nullopt;
  }

  MvpsStack old_stack = stack;
  // Each cell changes twice (out, then in): the light follows once, for the whole row.
  std::optional<engine::Light::Batch> light_batch;
  light_batch.emplace(s.light());
  for (size_t i = 0; i < stack.size(); ++i) {
    MvpsEntry& e = stack[i];
    if (const engine::BlockMeta* m = map.find_meta(e.pos)) e.meta = m->to_table();
    if (i == dug) {
      interact.dig_block(e.pos);
      break;
    }
    map.remove_block(e.pos);
  }
  for (size_t i = 0; i < dug; ++i) on_dignode(stack[i].pos, stack[i].node);

  std::vector<MovedNode> moved;
  moved.reserve(dug);
  for (size_t i = 0; i < dug; ++i) {
    MvpsEntry& e = stack[i];
    const v3i to = e.pos + dir;
    map.set_block(to, e.node);
    if (e.meta.is_table()) {
      if (engine::BlockMeta* m = map.meta(to)) m->from_table(e.meta);
    } else if (map.find_meta(to)) {
      if (engine::BlockMeta* m = map.meta(to)) m->clear();
    }
    moved.push_back({e.pos, to, e.node, e.meta});
    e.pos = to;
  }
  light_batch.reset();
  for (size_t i = 0; i < old_stack.size(); ++i) old_stack[i].meta = stack[i].meta.deep_copy();

  // A callback may register another; run the ones present now.
  const std::vector<MvpsMoveCallback> callbacks = on_mvps_move;
  for (const MvpsMoveCallback& cb : callbacks)
    if (cb) cb(moved);
  return ohmlinks::MvpsMove{std::move(stack), std::move(old_stack)};
}

void Ohmlink::mvps_process_stack(const MvpsStack& stack) {
  engine::Map& map = server().map();
  for (const MvpsEntry& e : stack) on_placenode(e.pos, map.get_block(e.pos));
}

void Ohmlink::mvps_move_objects(v3i start, v3i dir, const MvpsStack& old_stack) {
  engine::Server& s = server();
  engine::Entities& entities = s.entities();
  std::vector<engine::ObjectRef> gathered;
  auto gather = [&](v3i cell) {
    const engine::v3f c = engine::v3f(cell);
    for (const engine::ObjectRef& obj :
         entities.objects_in_area(c - engine::v3f{1, 1, 1}, c + engine::v3f{1, 1, 1})) {
      const engine::v3f d = obj->get_pos() - c;
      if (d.length() > 1.0) continue;
      bool seen = false;
      for (const engine::ObjectRef& g : gathered) seen = seen || g == obj;
      if (!seen) gathered.push_back(obj);
    }
  };
  gather(start + dir * static_cast<int>(old_stack.size()));
  if (s.settings().get_number("movement_gravity", 9.81) > 0 && dir.y == 0)
    for (const MvpsEntry& e : old_stack) gather(e.pos + v3i{0, 1, 0});

  const engine::Registry& reg = s.registry();
  for (const engine::ObjectRef& obj : gathered) {
    if (!obj->is_player() && is_mvps_unmov(obj->kind_name())) continue;
    const engine::v3f to = obj->get_pos() + engine::v3f(dir);
    const engine::NodeDef* def = reg.block(s.map().get_block(engine::cell_of(to)).name);
    if (def && !def->blocks_movement) obj->set_pos(to);
  }
}

}  // namespace survival
