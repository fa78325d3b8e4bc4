/*
 * Picks the `list` and `ring` elements out of a parsed form as (location, list) pairs and walks a
 * ring to find where a stack goes next.
 */
#include "engine/forms/form_inventory.h"

#include <string_view>

namespace engine {

namespace {

std::vector<FormListRef> refs_of(const std::vector<FormElement>& form, std::string_view kind) {
  std::vector<FormListRef> out;
  for (const FormElement& e : form) {
    if (e.kind == kind) out.push_back({e.arg(0), e.arg(1)});
  }
  return out;
}

}  // namespace

std::vector<FormListRef> form_lists(const std::vector<FormElement>& form) {
  return refs_of(form, "list");
}

std::vector<FormListRef> form_rings(const std::vector<FormElement>& form) {
  return refs_of(form, "ring");
}

std::optional<FormListRef> ring_next(const std::vector<FormListRef>& ring,
                                     const FormListRef& from) {
  for (size_t i = 0; i < ring.size(); ++i) {
    if (ring[i] != from) continue;
    // Starting at k = 1 and wrapping tries the other positions once: in {a, a, b} from a, k = 1
    // meets a again and is skipped, k = 2 gives b.
    for (size_t k = 1; k < ring.size(); ++k) {
      const FormListRef& next = ring[(i + k) % ring.size()];
      if (next != from) return next;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace engine
