// The table text of a record of named fields, written without building its table.
// Part of the engine's surface for games.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/value.h"

namespace engine {

// One field of a record: its name and its value (null or nil: left out).
struct NamedField {
  std::string_view name;
  const Value* value = nullptr;
};

// The text serialize() writes for a table holding exactly these fields under their names
// (names distinct): the same order, the same NaN entries left out with a warning line, the
// same refusals. What is saved of an object every few seconds is written with it without
// allocating a table and its keys first.
std::optional<std::string> serialize_fields(std::span<const NamedField> fields,
                                            Logger* log = nullptr);

}  // namespace engine
