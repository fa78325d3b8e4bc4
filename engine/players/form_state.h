// The form a player has open and the record of forms shown, closed and submitted.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/forms/form.h"

namespace engine {

struct OpenForm {
  std::string name;  // "" for a stored form (its block is `block`)
  std::string text;  // the effective text (with the player's prefix)
  std::vector<FormElement> elements;
  std::optional<v3i> block;  // a stored form: the block that holds it
  uint64_t serial = 0;       // tells apart two showings of the same name
};

struct FormEvent {
  enum class Kind { Shown, Closed, Submitted, Dropped };
  Kind kind = Kind::Shown;
  std::string player;
  std::string name;
  std::string text;          // Shown: the effective text
  std::optional<v3i> block;  // stored forms
  Fields fields;             // Submitted: the accepted fields; Dropped: what was sent
  double time = 0;
  uint64_t order = 0;  // Screens::next_order() when it was recorded
};

}  // namespace engine
