// Entity kinds (initial properties, handlers, default fields) and the entity object with
// its own fields.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/defs.h"
#include "engine/objects/object.h"
#include "engine/world/physics.h"

namespace engine {

class Entity;

// A registered kind of entity. Handlers are optional.
struct EntityKind {
  std::string name;
  ObjectProperties initial_properties;

  std::function<void(Entity& self, const std::string& saved_data, double seconds_away)> on_activate;
  std::function<void(Entity& self, bool removal)> on_deactivate;
  std::function<void(Entity& self, double dtime, const MoveResult& move)> on_step;
  // true: the punch is handled (no damage is taken).
  std::function<bool(Entity& self, const ObjectRef& puncher, double time_from_last_punch,
                     const ToolProfile& profile, v3f dir, double damage)>
      on_punch;
  std::function<void(Entity& self, const ObjectRef& killer)> on_death;
  std::function<void(Entity& self, const ObjectRef& clicker)> on_right_click;
  std::function<std::string(Entity& self)> get_saved_data;
  // The two replaceable platform kinds: the dropped item and the falling block.
  std::function<void(Entity& self, const std::string& item)> set_item;
  std::function<void(Entity& self, const Node& node, const Value& meta)> take_block;

  // The default fields of the kind's entities (values and callbacks).
  CustomFields custom;
  // Own fields that each entity of the kind keeps in a fixed slot (the names in slot
  // order, see EntitySlot): the kind's handlers reach them without a name lookup.
  std::vector<std::string> slots;
  std::string origin_package;
};

class Entity : public Object {
 public:
  Entity(Server& server, uint32_t id, std::shared_ptr<const EntityKind> kind);

  Entity* entity() override { return this; }
  std::string kind_name() const override { return kind_->name; }
  const EntityKind& kind() const { return *kind_; }
  std::shared_ptr<const EntityKind> kind_ref() const { return kind_; }

  // The own field, else the kind's default field of that name (nil when neither). The
  // kind's slot fields are among the own fields, reached by name here.
  const Value& field(std::string_view name) const;
  void set_field(std::string_view name, Value v);  // nil removes the own field
  // The own fields that are not slot fields (a table).
  const Value& own_fields() const { return fields_; }
  // Replaces every own field, the slot fields included.
  void set_own_fields(Value table);
  // The own field in slot i of the kind's slots, else the kind's default (nil when neither;
  // nil for a slot the kind does not have).
  const Value& slot(size_t i) const {
    if (i < slots_.size() && !slots_[i].is_nil()) return slots_[i];
    return i < kind_->slots.size() ? kind_->custom.get(kind_->slots[i]) : nil_;
  }
  void set_slot(size_t i, Value v) {
    if (valid_ && i < slots_.size()) slots_[i] = std::move(v);
  }

  // The kind's reactions to punches and right clicks (Object::punch, right_click).
  bool on_punched(const ObjectRef& puncher, double time_from_last_punch, const ToolProfile& profile,
                  v3f dir, double damage) override {
    return run_on_punch(puncher, time_from_last_punch, profile, dir, damage);
  }
  void on_killed(const ObjectRef& killer) override { die(killer); }
  void on_right_clicked(const ObjectRef& clicker) override { run_on_right_click(clicker); }

  // Moves the entity (as Object::set_pos); the search index follows it into a new section.
  void set_pos(v3f p) override;
  // Health falling to 0 from above kills the entity (its on_death, then its removal).
  void set_health(double hp, const HpReason& reason = {}) override;
  // on_deactivate(removal = true) at once; invalid at once; dropped at the end of the step.
  void remove() override;
  // Runs on_death (once) and removes the entity.
  void die(const ObjectRef& killer);
  // Leaves the active world without removal: on_deactivate(removal = false), invalid at
  // once (its saved data has been asked for before, as the saving rule says).
  void deactivate();

  // Handler calls (no-ops on a removed entity or without the handler).
  void run_on_activate(const std::string& saved_data, double seconds_away);
  void run_on_step(double dtime, const MoveResult& move);
  // true when the kind handled the punch.
  bool run_on_punch(const ObjectRef& puncher, double t, const ToolProfile& profile, v3f dir,
                    double damage);
  void run_on_right_click(const ObjectRef& clicker);
  std::string saved_data();
  bool run_set_item(const std::string& item);
  bool run_take_block(const Node& node, const Value& meta);

  // Engine state: the section holding this entity's static record and the text last asked
  // for it (saving rule), the section it was last seen in, and the last move.
  std::optional<v3i> record_section;
  std::string record_data;
  std::optional<v3i> seen_section;
  MoveResult last_move;
  // The section the search index lists it under (absent while it is not listed).
  std::optional<v3i> indexed_section;

 private:
  void run_on_deactivate(bool removal);
  void leave_world();

  // The index of a slot field's name, or absent.
  std::optional<size_t> slot_of(std::string_view name) const;

  static inline const Value nil_;
  std::shared_ptr<const EntityKind> kind_;
  Value fields_ = Value::table();
  std::vector<Value> slots_;
  bool dying_ = false;
  bool removing_ = false;
};

// Typed access to an own field that a kind keeps in a slot: the constant names the slot's
// index in EntityKind::slots and the field's name; T as for CustomField (bool, double, int,
// std::string, or Value for a field of mixed forms). A read of another type gives the
// fallback.
template <class T>
class EntitySlot {
 public:
  constexpr EntitySlot(size_t slot_index, const char* field_name)
      : index(slot_index), name(field_name) {}

  size_t index;
  const char* name;

  // The field's name, for reads and writes by name (Entity::field).
  constexpr operator std::string_view() const { return name; }
  const Value& value(const Entity& e) const { return e.slot(index); }
  T get(const Entity& e, T fallback = T{}) const {
    const Value& v = value(e);
    if constexpr (std::is_same_v<T, bool>)
      return v.as_bool(fallback);
    else if constexpr (std::is_same_v<T, double>)
      return v.is_number() ? v.as_number() : fallback;
    else if constexpr (std::is_integral_v<T>)
      return v.is_number() ? static_cast<T>(v.as_int()) : fallback;
    else if constexpr (std::is_same_v<T, std::string>)
      return v.as_string(fallback);
    else if constexpr (std::is_same_v<T, Value>)
      return v.is_nil() ? fallback : v;
    else
      static_assert(sizeof(T) == 0, "a slot holds bool, a number, a text or a Value");
  }
  bool has(const Entity& e) const { return !value(e).is_nil(); }
  // A nil Value clears the slot.
  void set(Entity& e, T v) const { e.set_slot(index, Value(std::move(v))); }
  void erase(Entity& e) const { e.set_slot(index, Value()); }
};

// The names of a kind's slots (EntityKind::slots), from its slot constants in index order;
// a constant out of its place is a RegistrationError.
template <class... Slot>
std::vector<std::string> slot_names(const Slot&... slots) {
  std::vector<std::string> names;
  auto add = [&names](size_t index, const char* name) {
    if (index != names.size())
      throw RegistrationError(std::string("entity slot \"") + name + "\" is not at its index");
    names.emplace_back(name);
  };
  (add(slots.index, slots.name), ...);
  return names;
}

}  // namespace engine
