// The inventory lists a form shows and its shift-click ring, as (location, list) pairs
// for the server's access and shift-click checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/forms/form.h"

namespace engine {

// A list as the form names it; `location` is the form's text (current_player,
// current_block, block:(x,y,z), player:<name>, standalone:<name>), unresolved.
struct FormListRef {
  std::string location;
  std::string list;
  bool operator==(const FormListRef&) const = default;
};

// The `list` elements, in form order (repeats kept).
std::vector<FormListRef> form_lists(const std::vector<FormElement>& form);
// The `ring` elements, in form order: the shift-click ring.
std::vector<FormListRef> form_rings(const std::vector<FormElement>& form);

// Where a shift-click on `from` sends the stack: the first ring entry after the first
// occurrence of `from`, cyclically, that is not `from` itself; absent when `from` is in no
// ring or the ring holds nothing else. Callers resolve locations to one spelling first.
std::optional<FormListRef> ring_next(const std::vector<FormListRef>& ring, const FormListRef& from);

}  // namespace engine
