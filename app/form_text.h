// Forms as text a person reads: one line per element in reading order (top to bottom,
// left to right), with the items of the lists the form shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/forms/form.h"
#include "engine/players/inventory_location.h"

namespace engine {
class Inventory;
}

namespace quarry {

// What a form's lists refer to: the player who sees it, the block whose stored form it is,
// and a reader of the inventories (null where the player cannot see one).
struct FormContext {
  std::string player;
  std::optional<engine::v3i> block;
  std::function<const engine::Inventory*(const engine::InventoryLocation&)> inventory;
};

// The element lines, each indented by two blanks:
// - labels and read-only text areas as their text (a line each);
// - buttons as "[name] Label" (exit buttons add "(closes the form)"); image and item buttons
//   without a label show their tooltip's text instead, without either "[name] image";
// - fields and text areas as their label, then "name: value";
// - check boxes as "[name] Label: true"; tabs as "name (tabs): 1 A (current) | 2 B";
// - text lists and tables as "name (list):" / "name (table):" and one line per item or row;
// - lists as "list block:(x,y,z):src 1 slot" ("from N" when they start later), then one
//   line per stack they show, "    N: item count";
// - images and item images as "image NAME" / "item NAME";
// - a tooltip under the element it belongs to;
// - an element of an unknown kind as its form text.
// Sizes, backgrounds, boxes, colours, rings and table options print nothing. Colour
// escapes are removed and control bytes shown as '?'.
std::vector<std::string> readable_form(const std::vector<engine::FormElement>& elements,
                                       const FormContext& context);

}  // namespace quarry
