/*
 * Implements an entity's field storage, its death and its two ways out of the world. Field reads
 * try the slot or the own-fields table and then fall back to the kind's defaults. Health falling
 * to 0 leads through die, which runs on_death and then remove. Both remove and deactivate run
 * on_deactivate while the entity is still valid, then go through leave_world, where it becomes
 * invalid.
 */
#include "engine/world/entity.h"

#include <algorithm>
#include <cmath>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

// The slot count is read from the member kind_, since the parameter has been moved from; this
// relies on kind_ being declared before slots_.
Entity::Entity(Server& server, uint32_t id, std::shared_ptr<const EntityKind> kind)
    : Object(server, id), kind_(std::move(kind)), slots_(kind_->slots.size()) {
  props_ = kind_->initial_properties;
  hp_ = std::max(0.0, std::trunc(props_.max_health));
}

std::optional<size_t> Entity::slot_of(std::string_view name) const {
  for (size_t i = 0; i < kind_->slots.size(); ++i)
    if (kind_->slots[i] == name) return i;
  return std::nullopt;
}

const Value& Entity::field(std::string_view name) const {
  // Slots are checked first because a slot field is never kept in fields_.
  if (!slots_.empty())
    if (std::optional<size_t> i = slot_of(name)) return slot(*i);
  const Value& own = fields_.get(name);
  if (!own.is_nil()) return own;
  return kind_->custom.get(name);
}

void Entity::set_field(std::string_view name, Value v) {
  if (!valid_) return;
  if (!slots_.empty())
    if (std::optional<size_t> i = slot_of(name)) {
      slots_[*i] = std::move(v);
      return;
    }
  fields_.set(name, std::move(v));
}

void Entity::set_own_fields(Value table) {
  if (!valid_ || !table.is_table()) return;
  // Entries naming slots go into them (out of a copy: the caller's table stays as it is);
  // slots the table leaves out are cleared.
  if (!slots_.empty()) table = table.deep_copy();
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i] = table.get(kind_->slots[i]);
    table.set(kind_->slots[i], Value());
  }
  fields_ = std::move(table);
}

void Entity::set_pos(v3f p) {
  Object::set_pos(p);
  if (indexed_section) server_.entities().entity_moved(*this);
}

void Entity::set_health(double hp, const HpReason& reason) {
  if (!valid_) return;
  // Only a fall from above 0 kills: 3 to -2 does, while setting 0 on an entity already at 0 does
  // not.
  const double before = hp_;
  Object::set_health(hp, reason);
  if (before > 0 && hp_ <= 0) die(reason.object);
}

void Entity::die(const ObjectRef& killer) {
  if (!valid_ || dying_) return;
  // Set before the handler runs, so an on_death that lowers health or calls die again cannot start
  // a second death.
  dying_ = true;
  // Keeps the object alive should the handler drop the last other reference to it.
  std::shared_ptr<Object> keep = shared_from_this();
  if (kind_->on_death) kind_->on_death(*this, killer);
  remove();
}

void Entity::run_on_deactivate(bool removal) {
  if (kind_->on_deactivate) kind_->on_deactivate(*this, removal);
}

void Entity::remove() {
  if (!valid_ || removing_) return;
  // Blocks a nested remove or deactivate from inside on_deactivate, while valid_ stays true so the
  // handler can still write fields.
  removing_ = true;
  std::shared_ptr<Object> keep = shared_from_this();
  run_on_deactivate(true);
  leave_world();
  // Its record, if any, goes with the next save of that section.
  if (record_section) server_.map().mark_section_modified(*record_section);
}

void Entity::deactivate() {
  if (!valid_ || removing_) return;
  removing_ = true;
  std::shared_ptr<Object> keep = shared_from_this();
  run_on_deactivate(false);
  leave_world();
}

// Invalid from now on; children stay where they are and this entity leaves its parent.
void Entity::leave_world() {
  valid_ = false;
  for (const ObjectRef& child : children()) child->detach();
  detach();
  if (PlayerLink* link = server_.entities().player_link()) link->object_removed(id_);
}

void Entity::run_on_activate(const std::string& saved_data, double seconds_away) {
  if (valid_ && kind_->on_activate) kind_->on_activate(*this, saved_data, seconds_away);
}

void Entity::run_on_step(double dtime, const MoveResult& move) {
  if (valid_ && kind_->on_step) kind_->on_step(*this, dtime, move);
}

bool Entity::run_on_punch(const ObjectRef& puncher, double t, const ToolProfile& profile, v3f dir,
                          double damage) {
  if (!valid_ || !kind_->on_punch) return false;
  return kind_->on_punch(*this, puncher, t, profile, dir, damage);
}

void Entity::run_on_right_click(const ObjectRef& clicker) {
  if (valid_ && kind_->on_right_click) kind_->on_right_click(*this, clicker);
}

std::string Entity::saved_data() {
  if (!valid_ || !kind_->get_saved_data) return "";
  return kind_->get_saved_data(*this);
}

bool Entity::run_set_item(const std::string& item) {
  if (!valid_ || !kind_->set_item) return false;
  kind_->set_item(*this, item);
  return true;
}

bool Entity::run_take_block(const Node& node, const Value& meta) {
  if (!valid_ || !kind_->take_block) return false;
  kind_->take_block(*this, node, meta);
  return true;
}

}  // namespace engine
