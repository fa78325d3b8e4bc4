// The text form of a position: "(x,y,z)" with each coordinate in the plain number form.
// Part of the engine's surface for games.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/geometry.h"

namespace engine {

// "(" + x + "," + y + "," + z + ")", each coordinate as fmt_plain writes it.
std::string pos_to_text(const std::array<double, 3>& p);

// A block position as pos_to_text writes it: "(x,y,z)".
std::string text_of(v3i p);

// Three comma-separated decimal numbers, blanks allowed around each, optionally inside
// one pair of parentheses; anything else (including non-finite results) gives absent.
std::optional<std::array<double, 3>> text_to_pos(std::string_view text);

}  // namespace engine
