// The entity fields of a falling block, each kept in a slot of the entity.
#pragma once

#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/world/entity.h"

namespace survival::falling_fields {

// The block: name, light byte and state byte.
inline constexpr engine::EntitySlot<engine::Value> kNode{0, "node"};
// Its metadata table: `fields` and `inventory`.
inline constexpr engine::EntitySlot<engine::Value> kMeta{1, "meta"};
// Where the fall began, rounded to whole numbers.
inline constexpr engine::EntitySlot<engine::Value> kStartpos{2, "_startpos"};
// The names of the players it has struck (unset until the first).
inline constexpr engine::EntitySlot<engine::Value> kHitPlayers{3, "_hit_players"};
// The saved data's key of the metadata's inventory lists.
inline constexpr const char* kInv = "_inv";

inline std::vector<std::string> slot_names() {
  return engine::slot_names(kNode, kMeta, kStartpos, kHitPlayers);
}

}  // namespace survival::falling_fields
