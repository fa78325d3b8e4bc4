// The entity fields of a dropped item: each kept in a slot of the entity (reached by name
// as well), and reads and writes of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/value.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival::item_fields {

// Saved with the item (and `kInstaCollect`, which other packages set by its name).
inline constexpr engine::EntitySlot<std::string> kItemstring{0, "itemstring"};
inline constexpr engine::EntitySlot<engine::Value> kAlwaysCollect{1, "always_collect"};
inline constexpr engine::EntitySlot<double> kAge{2, "age"};
inline constexpr engine::EntitySlot<bool> kInstaCollect{3, vkr_item_entity::kInstaCollect.name};
inline constexpr engine::EntitySlot<bool> kFlowing{4, "_flowing"};
inline constexpr engine::EntitySlot<bool> kRemoved{5, "_removed"};
// Set again at every activation.
inline constexpr engine::EntitySlot<bool> kPhysicalState{6, "physical_state"};
inline constexpr engine::EntitySlot<double> kMagnetTimer{7, "_magnet_timer"};
inline constexpr engine::EntitySlot<bool> kMagnetActive{8, "_magnet_active"};
inline constexpr engine::EntitySlot<double> kCollectorTimer{9, "_collector_timer"};
inline constexpr engine::EntitySlot<engine::Value> kForce{10, "_force"};
inline constexpr engine::EntitySlot<engine::Value> kForceStart{11, "_forcestart"};
inline constexpr engine::EntitySlot<double> kForceTimer{12, "_forcetimer"};

// The slots of the dropped-item kind, in order.
inline std::vector<std::string> slot_names() {
  return engine::slot_names(kItemstring, kAlwaysCollect, kAge, kInstaCollect, kFlowing, kRemoved,
                            kPhysicalState, kMagnetTimer, kMagnetActive, kCollectorTimer, kForce,
                            kForceStart, kForceTimer);
}

template <class T>
bool flag(const engine::Entity& e, const engine::EntitySlot<T>& slot) {
  return slot.value(e).truthy();
}
template <class T>
double number(const engine::Entity& e, const engine::EntitySlot<T>& slot, double def = 0) {
  return slot.value(e).as_number(def);
}
template <class T>
const std::string& text(const engine::Entity& e, const engine::EntitySlot<T>& slot) {
  return slot.value(e).as_string();
}
// Any value (nil clears the field).
template <class T>
void put(engine::Entity& e, const engine::EntitySlot<T>& slot, engine::Value v) {
  e.set_slot(slot.index, std::move(v));
}

// Vectors are kept as tables {x = .., y = .., z = ..}; absent when not set.
inline std::optional<engine::v3f> vector(const engine::Entity& e,
                                         const engine::EntitySlot<engine::Value>& slot) {
  const engine::Value& v = slot.value(e);
  if (!v.is_table()) return std::nullopt;
  return engine::v3f{v.get("x").as_number(), v.get("y").as_number(), v.get("z").as_number()};
}
inline void set_vector(engine::Entity& e, const engine::EntitySlot<engine::Value>& slot,
                       std::optional<engine::v3f> v) {
  if (!v) {
    put(e, slot, engine::Value());
    return;
  }
  engine::Value t = engine::Value::table();
  t.set("x", v->x);
  t.set("y", v->y);
  t.set("z", v->z);
  put(e, slot, t);
}

}  // namespace survival::item_fields
