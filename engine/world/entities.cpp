// Entity kinds, adding entities, searches and the entities' part of the server step.
#include "engine/world/entities.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/map/map.h"
#include "engine/objects/attach_offset.h"
#include "engine/server/active_area.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Attachment chains deeper than this are not followed (attach_to refuses cycles).
constexpr int kMaxAttachDepth = 64;

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

Entities::Entities(Server& server) : server_(server), physics_(server) {
  register_platform_kinds();
  server_.map().set_on_section_saving(
      [this](Section& s, bool unloading) { section_saving(s, unloading); });
  server_.rules().set_object_counter([this](v3i s) { return count_in_section(s); });
  // The saver does more than write its file: save_pending first takes the records that
  // write_records mirrored back out of the loaded sections.
  server_.add_saver([this] { return save_pending(); }, "entities_pending.txt");
  // Loading only fills pending_; the records reach a section, and become entities if it is active,
  // when flush_pending finds it loaded.
  load_pending();
}

// The other components outlive this one (the server destroys them in reverse order):
// take back what was installed in them.
Entities::~Entities() {
  server_.map().set_on_section_saving(nullptr);
  server_.rules().set_object_counter(nullptr);
}

// ---- Kinds

void Entities::add_kind(std::shared_ptr<EntityKind> kind) {
  // A known name keeps its slot, so a replacement neither changes the registration order nor the
  // indices in kind_index_. The old definition lives on only while something else shares it.
  auto it = kind_index_.find(kind->name);
  if (it != kind_index_.end()) {
    kinds_[it->second].kind = std::move(kind);
    return;
  }
  // The size is read before the push, so it is the slot the new kind is about to take: with two
  // kinds stored, the third gets index 2.
  kind_index_[kind->name] = kinds_.size();
  kinds_.push_back({std::move(kind)});
}

const EntityKind* Entities::register_entity(const std::string& name, EntityKind def) {
  Registry& reg = server_.registry();
  if (!reg.window_open()) {
    server_.engine_log(LogLevel::Error,
                       "register_entity(" + in_quotes(name) + ") refused: packages have loaded");
    return nullptr;
  }
  // Within this function the leading ':' only silences the notice below; add_kind replaces an
  // existing kind either way.
  const bool replacing = !name.empty() && name[0] == ':';
  std::string full = reg.check_name(name);  // throws RegistrationError for a bad name
  if (full.empty())
    throw RegistrationError("entity kind " + in_quotes(name) + ": field name is empty");
  if (kind_index_.count(full) && !replacing)
    server_.engine_log(LogLevel::Info,
                       "entity kind " + in_quotes(full) +
                           " registered again: the new definition replaces the old");
  // The name and package carried in by def are overwritten, so the stored kind agrees with its key
  // in kind_index_.
  auto kind = std::make_shared<EntityKind>(std::move(def));
  kind->name = full;
  kind->origin_package = server_.current_package();
  add_kind(kind);
  return kind.get();
}

// The pointers do not own the kinds: replacing a kind later can leave one of them dangling.
std::vector<const EntityKind*> Entities::registered_entities() const {
  std::vector<const EntityKind*> out;
  out.reserve(kinds_.size());
  for (const KindSlot& k : kinds_) out.push_back(k.kind.get());
  return out;
}

const EntityKind* Entities::entity_kind(const std::string& name) const {
  auto it = kind_index_.find(name);
  return it == kind_index_.end() ? nullptr : kinds_[it->second].kind.get();
}

// ---- Adding

std::shared_ptr<Entity> Entities::add_entity(std::shared_ptr<const EntityKind> kind, v3f pos) {
  // Shared ownership has to exist from the start, since search and entities_in call
  // shared_from_this on the raw pointers of the index.
  auto e = std::make_shared<Entity>(server_, server_.next_object_id(), std::move(kind));
  // The position is set while the entity is not indexed yet, so that index_add files it under the
  // right section.
  e->set_pos(pos);
  // Ids grow: a new entity goes last.
  if (active_.empty() || active_.back().id < e->id())
    active_.push_back({e->id(), e});
  else
    active_.insert(std::lower_bound(active_.begin(), active_.end(), e->id(),
                                    [](const ActiveSlot& a, uint32_t b) { return a.id < b; }),
                   {e->id(), e});
  index_add(*e);
  return e;
}

ObjectRef Entities::spawn_entity(v3f pos, const std::string& name, const std::string& saved_data) {
  auto it = kind_index_.find(name);
  if (it == kind_index_.end()) {
    server_.engine_log(LogLevel::Warning, "spawn_entity: unknown entity kind " + in_quotes(name));
    return nullptr;
  }
  // NaN and infinity have no integer cell, so they must be turned away before cell_of.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) {
    server_.engine_log(LogLevel::Warning, "spawn_entity(" + in_quotes(name) + "): bad position");
    return nullptr;
  }
  const v3i cell = cell_of(pos);
  Map& map = server_.map();
  if (!map.in_limits(cell) || !map.loaded_section(section_of(cell))) {
    server_.engine_log(LogLevel::Warning,
                       "spawn_entity(" + in_quotes(name) + "): the position is not loaded");
    return nullptr;
  }
  std::shared_ptr<Entity> e = add_entity(kinds_[it->second].kind, pos);
  // No record yet: the section's next save asks for its saved data.
  e->seen_section = section_of(cell);
  // With seen_section already set to this section, end_step will not mark it for this entity, so
  // the mark has to be made here.
  map.mark_section_modified(section_of(cell));
  // The handler runs last, when searches can already find the entity. It may remove the entity at
  // once, so callers check is_valid() on the result.
  e->run_on_activate(saved_data, 0);
  return e;
}

ObjectRef Entities::spawn_item(v3f pos, const ItemStack& stack) {
  if (stack.is_empty()) return nullptr;
  ObjectRef obj = spawn_entity(pos, "platform:item");
  if (!obj || !obj->is_valid()) return nullptr;
  obj->entity()->run_set_item(stack.to_string());
  // The handler just run may have removed the entity; a removed one is reported as absent.
  return obj->is_valid() ? obj : nullptr;
}

ObjectRef Entities::spawn_falling_block(v3f pos, const Node& node, const Value& meta) {
  ObjectRef obj = spawn_entity(pos, "platform:falling_block");
  if (!obj || !obj->is_valid()) return nullptr;
  obj->entity()->run_take_block(node, meta);
  return obj->is_valid() ? obj : nullptr;
}

// ---- Searches

std::vector<ObjectRef> Entities::all_objects() {
  std::vector<ObjectRef> out;
  out.reserve(active_.size());
  for (const ActiveSlot& a : active_)
    if (a.entity && a.entity->is_valid()) out.push_back(a.entity);
  // This count marks where the players begin. Entities 3 and 7 followed by player 5 merge into 3,
  // 5, 7.
  const size_t entities = out.size();
  if (player_link_)
    for (ObjectRef& p : player_link_->connected_objects()) out.push_back(std::move(p));
  // Both parts are in id order already; merge them.
  std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(entities), out.end(),
                     [](const ObjectRef& a, const ObjectRef& b) { return a->id() < b->id(); });
  return out;
}

// The entity must not be listed yet, as nothing here looks for a duplicate.
void Entities::index_add(Entity& e) {
  const v3i section = section_of(cell_of(e.get_pos()));
  std::vector<Entity*>& list = index_[section];
  // Ids grow: a new entity usually goes last.
  list.insert(std::lower_bound(list.begin(), list.end(), e.id(),
                               [](const Entity* a, uint32_t b) { return a->id() < b; }),
              &e);
  // The section is remembered because the position may have changed by the time the entity is
  // taken out.
  e.indexed_section = section;
}

// Looks under the remembered section, not the current position. A second call finds no section and
// does nothing.
void Entities::index_remove(Entity& e) {
  if (!e.indexed_section) return;
  auto it = index_.find(*e.indexed_section);
  e.indexed_section.reset();
  if (it == index_.end()) return;
  std::vector<Entity*>& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), &e), list.end());
  // Erasing empty lists keeps index_.size() equal to the number of occupied sections, which
  // for_entities_in_box weighs its box against.
  if (list.empty()) index_.erase(it);
}

// An entity without a remembered section is not in the index (not added yet, or already taken out)
// and must not be put there by a move.
void Entities::entity_moved(Entity& e) {
  if (!e.indexed_section || *e.indexed_section == section_of(cell_of(e.get_pos()))) return;
  index_remove(e);
  index_add(e);
}

// The binary search relies on ascending ids. Emptied places keep their id for this reason, and
// count as not found.
std::vector<Entities::ActiveSlot>::iterator Entities::find_active(uint32_t id) {
  auto it = std::lower_bound(active_.begin(), active_.end(), id,
                             [](const ActiveSlot& a, uint32_t b) { return a.id < b; });
  return it != active_.end() && it->id == id && it->entity ? it : active_.end();
}

std::vector<Entities::ActiveSlot>::const_iterator Entities::find_active(uint32_t id) const {
  auto it = std::lower_bound(active_.begin(), active_.end(), id,
                             [](const ActiveSlot& a, uint32_t b) { return a.id < b; });
  return it != active_.end() && it->id == id && it->entity ? it : active_.end();
}

bool Entities::forget(uint32_t id) {
  auto it = find_active(id);
  if (it == active_.end()) return false;
  // The index holds raw pointers, so the entity leaves it before the reference here is let go.
  index_remove(*it->entity);
  // The place stays (walks by place go on past it) until the removed are next dropped.
  it->entity.reset();
  return true;
}

// The lists are walked in place, so fn must not add, remove or move entities.
template <class Fn>
void Entities::for_entities_in_box(v3f lo, v3f hi, Fn fn) {
  constexpr double kLimit = 1e7;
  // NaN fails these comparisons too, so such a box takes the full walk and is never turned into
  // section coordinates.
  const bool finite_box = std::abs(lo.x) < kLimit && std::abs(lo.y) < kLimit &&
                          std::abs(lo.z) < kLimit && std::abs(hi.x) < kLimit &&
                          std::abs(hi.y) < kLimit && std::abs(hi.z) < kLimit;
  if (finite_box) {
    const v3i a = section_of(cell_of(lo)), b = section_of(cell_of(hi));
    // Computed as double because the product could overflow an int. Sections (0,0,0) to (2,1,0)
    // make 3 * 2 * 1 = 6: with six or more occupied sections each is looked up, with five the full
    // walk is taken.
    const double sections = double(b.x - a.x + 1) * double(b.y - a.y + 1) * double(b.z - a.z + 1);
    if (sections <= static_cast<double>(index_.size())) {
      for (int32_t z = a.z; z <= b.z; ++z)
        for (int32_t y = a.y; y <= b.y; ++y)
          for (int32_t x = a.x; x <= b.x; ++x) {
            auto it = index_.find(v3i{x, y, z});
            if (it == index_.end()) continue;
            for (Entity* e : it->second) fn(*e);
          }
      return;
    }
  }
  for (const ActiveSlot& a : active_)
    if (a.entity) fn(*a.entity);
}

template <class Pred>
std::vector<ObjectRef> Entities::search(v3f lo, v3f hi, Pred pred) {
  std::vector<ObjectRef> out;
  for_entities_in_box(lo, hi, [&](Entity& e) {
    if (e.is_valid() && pred(e.get_pos()))
      out.push_back(std::static_pointer_cast<Entity>(e.shared_from_this()));
  });
  if (player_link_)
    for (ObjectRef& p : player_link_->connected_objects())
      if (pred(p->get_pos())) out.push_back(std::move(p));
  // Section by section the entities come out grouped by place, not by id, and the players are
  // appended after them, so a sort is needed.
  std::sort(out.begin(), out.end(),
            [](const ObjectRef& a, const ObjectRef& b) { return a->id() < b->id(); });
  return out;
}

std::vector<ObjectRef> Entities::objects_in_radius(v3f pos, double radius) {
  // Written as a negation so that NaN is refused along with negative values. Zero finds objects
  // exactly at pos; an infinite radius goes through the full walk.
  if (!(radius >= 0)) return {};
  const v3f r{radius, radius, radius};
  return search(pos - r, pos + r, [&](v3f p) { return distance(p, pos) <= radius; });
}

std::vector<ObjectRef> Entities::objects_in_area(v3f p1, v3f p2) {
  const v3f lo{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)};
  const v3f hi{std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)};
  return search(lo, hi, [&](v3f p) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  });
}

std::shared_ptr<Entity> Entities::entity_by_id(uint32_t id) const {
  auto it = find_active(id);
  // A removed entity keeps its place until the next drop, so being found is not enough.
  if (it == active_.end() || !it->entity->is_valid()) return nullptr;
  return it->entity;
}

size_t Entities::active_count() const {
  return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](const ActiveSlot& a) {
    return a.entity && a.entity->is_valid();
  }));
}

int Entities::count_in_section(v3i section) {
  auto it = index_.find(section);
  if (it == index_.end()) return 0;
  int n = 0;
  for (const Entity* e : it->second)
    if (e->is_valid()) ++n;
  return n;
}

// ---- The step

void Entities::move_entity(Entity& e, double dtime) {
  const ObjectProperties& props = e.get_properties();
  const v3f v = e.get_velocity(), a = e.get_acceleration();
  // Constant acceleration over the step: with v = 2, a = -10 and dtime = 0.1 the new velocity is 1
  // and the displacement 0.2 - 0.05 = 0.15.
  const v3f v_new = v + a * dtime;
  const v3f d = v * dtime + a * (dtime * dtime / 2);
  // The result goes into the entity's last move, whose collision list is reused step after
  // step.
  MoveResult& r = e.last_move;
  v3f pos = e.get_pos();
  v3f vel = v_new;
  if (!props.physical) {
    r.touching_ground = false;
    r.collides = false;
    r.collisions.clear();
    pos += d;
  } else {
    // The body starts with the ground contact of the previous step; physics_.move then fills r,
    // and the position and velocity are read back from the body.
    Body body{pos, v_new, props.collision_box, props.step_height, e.touching_ground};
    physics_.move(body, d, r);
    pos = body.pos;
    vel = body.velocity;
  }
  e.touching_ground = r.touching_ground;
  e.set_velocity(vel);
  if (props.automatic_rotate != 0 && std::isfinite(props.automatic_rotate)) {
    constexpr double kTurn = 2 * std::numbers::pi;
    // fmod keeps the sign of its first argument, so the result lies strictly between minus and
    // plus one turn and a single addition is enough: 0.1 - 0.2 = -0.1 becomes about 6.18. A
    // non-finite rate would leave the yaw NaN for good.
    double yaw = std::fmod(e.yaw() + props.automatic_rotate * dtime, kTurn);
    if (yaw < 0) yaw += kTurn;
    e.set_yaw(yaw);
  }
  // Most entities lie still: the same place needs no move (unless children follow it; none
  // does while no object is attached anywhere).
  if (!(pos == e.get_pos()) || (server_.attached_objects() > 0 && !e.child_links().empty()))
    e.set_pos(pos);
}

void Entities::place_attached(Object& child, int depth) {
  const std::optional<Attachment>& a = child.attachment();
  if (!a) return;
  ObjectRef parent = a->parent.lock();
  if (!parent || !parent->is_valid()) {
    // A child whose parent is gone is detached and stays where it is.
    child.detach();
    return;
  }
  // The parent is placed first, so the child is set from its new position. At the depth limit the
  // climb ends and the parent's present position is used.
  if (parent->attachment() && depth < kMaxAttachDepth) place_attached(*parent, depth + 1);
  child.set_pos(parent->get_pos() + attachment_offset(a->offset, parent->yaw()));
}

// Runs after every entity has moved, because a child with a lower id than its parent was placed in
// the loop from the parent's old position: child 3 is handled before parent 8.
void Entities::follow_parents() {
  // Only attached objects follow, in ascending id as all_objects() lists them.
  if (server_.attached_objects() <= 0) return;
  std::vector<ObjectRef> attached;
  for (const ActiveSlot& a : active_)
    if (a.entity && a.entity->is_valid() && a.entity->attachment()) attached.push_back(a.entity);
  if (player_link_)
    for (ObjectRef& p : player_link_->connected_objects())
      if (p->attachment()) attached.push_back(std::move(p));
  std::sort(attached.begin(), attached.end(),
            [](const ObjectRef& a, const ObjectRef& b) { return a->id() < b->id(); });
  for (const ObjectRef& o : attached) place_attached(*o, 0);
}

void Entities::step(double dtime) {
  update_active();
  // The list of this step (a member, so that its room is kept from step to step); a step
  // run from within a handler takes a list of its own.
  std::vector<std::shared_ptr<Entity>> list;
  // The swap leaves the member empty, so a nested step cannot disturb the list being walked here.
  // The shared pointers keep each entity alive even if a handler removes it; entities spawned
  // meanwhile wait for the next step.
  list.swap(step_list_);
  list.clear();
  list.reserve(active_.size());
  for (const ActiveSlot& a : active_)
    if (a.entity && a.entity->is_valid()) list.push_back(a.entity);
  for (const std::shared_ptr<Entity>& e : list) {
    // The handler of an earlier entity may have removed this one.
    if (!e->is_valid()) continue;
    // Without any attached object the entity's attachment needs no look.
    if (server_.attached_objects() > 0 && e->attachment()) {
      place_attached(*e, 0);
      // An attached entity is not moved by physics, so the contacts of its last free move are
      // cleared before its handler reads them.
      e->last_move.touching_ground = false;
      e->last_move.collides = false;
      e->last_move.collisions.clear();
      e->touching_ground = false;
    } else {
      move_entity(*e, dtime);
    }
    // Only this loop writes the last move, and it holds the entity: the handler reads it in
    // place.
    e->run_on_step(dtime, e->last_move);
  }
  // Cleared first so that the kept buffer holds no entity alive; the larger of the two buffers is
  // then the one retained.
  list.clear();
  if (step_list_.capacity() < list.capacity()) step_list_.swap(list);
  follow_parents();
  // Comes after follow_parents so that attached entities are assigned to sections by their final
  // positions.
  end_step();
}

// Closes the gaps in one pass and keeps the id order that find_active needs. For A, empty,
// removed, D, the last moves from place 3 to place 1 and the size becomes 2. Places shift, so it
// must not run during a walk over active_.
void Entities::drop_removed() {
  size_t kept = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    ActiveSlot& a = active_[i];
    if (!a.entity) continue;
    if (!a.entity->is_valid()) {
      // Unlisted before resize releases the reference, else the index could keep a dangling
      // pointer.
      index_remove(*a.entity);
      continue;
    }
    if (kept != i) active_[kept] = std::move(a);
    ++kept;
  }
  active_.resize(kept);
}

}  // namespace engine
