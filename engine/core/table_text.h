// Table text: the platform's data-only text form of a Value ("return {1, name = "x"}"),
// read without evaluating anything and written in one canonical line.
// Part of the engine's surface for games.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/value.h"

namespace engine {

// Limits shared by reading and writing, so every written text reads back.
inline constexpr size_t kTableTextMaxBytes = size_t{16} * 1024 * 1024;
inline constexpr int kTableTextMaxDepth = 64;

// Reads "return <value>". Absent (and a warning line when a logger is given) for any text
// that does not match the grammar, tables nested deeper than 64, text over 16 MiB, or a
// nil key; a number too large for a double reads as an infinity.
std::optional<Value> deserialize(std::string_view text, Logger* log = nullptr);

// Writes "return " and the value on one line: positional entries 1..n first, then every
// other entry sorted (numbers ascending, then strings bytewise), separated by ", ".
// Entries whose value is NaN are left out (warning line). Absent with an error line for a
// NaN as the whole value, a NaN key, a cycle, nesting deeper than 64 or a text that
// would exceed 16 MiB (neither could be read back).
std::optional<std::string> serialize(const Value& v, Logger* log = nullptr);

}  // namespace engine
