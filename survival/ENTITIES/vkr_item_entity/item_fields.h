// The entity fields of a dropped item, by name, and typed reads and writes of them.
#pragma once

#include <optional>

#include "engine/core/geometry.h"
#include "engine/core/value.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival::item_fields {

// Saved with the item (and `kInstaCollect`, which other packages set).
inline constexpr const char* kItemstring = "itemstring";
inline constexpr const char* kAlwaysCollect = "always_collect";
inline constexpr const char* kAge = "age";
inline constexpr const char* kInstaCollect = vkr_item_entity::kInstaCollect.name;
inline constexpr const char* kFlowing = "_flowing";
inline constexpr const char* kRemoved = "_removed";
// Set again at every activation.
inline constexpr const char* kPhysicalState = "physical_state";
inline constexpr const char* kMagnetTimer = "_magnet_timer";
inline constexpr const char* kMagnetActive = "_magnet_active";
inline constexpr const char* kCollectorTimer = "_collector_timer";
inline constexpr const char* kForce = "_force";
inline constexpr const char* kForceStart = "_forcestart";
inline constexpr const char* kForceTimer = "_forcetimer";

inline bool flag(const engine::Entity& e, const char* name) { return e.field(name).truthy(); }
inline double number(const engine::Entity& e, const char* name, double def = 0) {
  return e.field(name).as_number(def);
}
inline const std::string& text(const engine::Entity& e, const char* name) {
  return e.field(name).as_string();
}

// Vectors are kept as tables {x = .., y = .., z = ..}; absent when not set.
inline std::optional<engine::v3f> vector(const engine::Entity& e, const char* name) {
  const engine::Value& v = e.field(name);
  if (!v.is_table()) return std::nullopt;
  return engine::v3f{v.get("x").as_number(), v.get("y").as_number(), v.get("z").as_number()};
}
inline void set_vector(engine::Entity& e, const char* name, std::optional<engine::v3f> v) {
  if (!v) {
    e.set_field(name, engine::Value());
    return;
  }
  engine::Value t = engine::Value::table();
  t.set("x", v->x);
  t.set("y", v->y);
  t.set("z", v->z);
  e.set_field(name, t);
}

}  // namespace survival::item_fields
