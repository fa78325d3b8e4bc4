// Test helpers of the inventory screens: reading the elements of a player's inventory
// screen and open form, closing forms as a player would, filling lists, and finding the
// dropped items thrown near a player.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/forms/form.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"

namespace survival::inventory_test {

using Elements = std::vector<engine::FormElement>;

// The inventory screen as the player is shown it (with the form prefix).
inline Elements inventory_elements(engine::Server& s, const engine::Player& p) {
  return engine::parse_form(s.screens().inventory_form_shown(p));
}

// The elements of one kind, in form order.
inline Elements of_kind(const Elements& elements, const std::string& kind) {
  Elements out;
  for (const engine::FormElement& e : elements)
    if (e.kind == kind) out.push_back(e);
  return out;
}

// The element of that kind whose argument `arg` is `value`.
inline std::optional<engine::FormElement> find_element(const Elements& elements,
                                                       const std::string& kind, size_t arg,
                                                       const std::string& value) {
  for (const engine::FormElement& e : elements)
    if (e.kind == kind && e.arg(arg) == value) return e;
  return std::nullopt;
}

inline bool has_image(const Elements& elements, const std::string& picture) {
  return find_element(elements, "image", 2, picture).has_value();
}

// The names of the picture buttons and item buttons, in form order.
inline std::vector<std::string> button_names(const Elements& elements) {
  std::vector<std::string> out;
  for (const engine::FormElement& e : elements)
    if (e.kind == "imagebutton" || e.kind == "itembutton") out.push_back(e.arg(3));
  return out;
}

// The tooltip text of a named element ("" when it has none).
inline std::string tooltip_of(const Elements& elements, const std::string& name) {
  std::optional<engine::FormElement> t = find_element(elements, "tooltip", 0, name);
  return t ? t->arg(1) : "";
}

// Whether a label's text contains `text` (labels carry colour escapes around their text).
inline bool has_label(const Elements& elements, const std::string& text) {
  for (const engine::FormElement& e : of_kind(elements, "label"))
    if (e.arg(1).find(text) != std::string::npos) return true;
  return false;
}

// Closes the form as a player would (its close field).
inline bool close_form(engine::Server& s, engine::Player& p, const std::string& form) {
  return s.screens().submit_form(p, form, {{"quit", "true"}});
}

// Fills every empty slot of the player's main list with single tools, which never stack.
inline void fill_main(engine::Player& p, const std::string& tool = "vkr_tools:pick_stone") {
  engine::Inventory& inv = p.inventory();
  for (int i = 0; i < inv.get_size("main"); ++i)
    if (inv.get_stack("main", i).is_empty()) inv.set_stack("main", i, engine::ItemStack(tool));
}

// How many items of that name the list holds.
inline int count_of(const engine::Player& p, const std::string& list, const std::string& item) {
  int n = 0;
  for (const engine::ItemStack& s : p.inventory().get_list(list))
    if (s.get_name() == item) n += s.get_count();
  return n;
}

// The dropped items within `radius` of the player.
inline std::vector<engine::ObjectRef> dropped_near(engine::Server& s, const engine::Player& p,
                                                   double radius = 3) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(p.get_pos(), radius))
    if (engine::Entity* e = o->entity(); e && o->is_valid() && e->field("itemstring").is_string())
      out.push_back(o);
  return out;
}

inline std::string itemstring_of(const engine::ObjectRef& o) {
  return o->entity()->field("itemstring").as_string();
}

}  // namespace survival::inventory_test
