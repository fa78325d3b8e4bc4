/*
 * Checks that lists and rings are read from a parsed form in the order they stand, and that the
 * ring walk wraps around and skips copies of its start.
 */
#include "engine/forms/form_inventory.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FormInventory, ListsAndRingsInFormOrder) {
  // The label's text is "list", which must not count as a `list` element, and the commas in
  // block:(1,-2,3) must stay inside one location.
  const std::vector<FormElement> form = parse_form(
      "size[8,9]list[block:(1,-2,3);main;0,0;8,4;0]ring[block:(1,-2,3);main]"
      "list[current_player;main;0,5;8,4;0]label[0,0;list]ring[current_player;main]"
      "list[current_player;craft;0,0;3,3;0]");
  EXPECT_EQ(form_lists(form), (std::vector<FormListRef>{{"block:(1,-2,3)", "main"},
                                                        {"current_player", "main"},
                                                        {"current_player", "craft"}}));
  EXPECT_EQ(form_rings(form),
            (std::vector<FormListRef>{{"block:(1,-2,3)", "main"}, {"current_player", "main"}}));
}

TEST(FormInventory, RingNextIsCyclic) {
  // b and c share a location and differ in the list name, so both members have to take part in the
  // comparison.
  const FormListRef a{"current_player", "main"}, b{"block:(0,0,0)", "src"},
      c{"block:(0,0,0)", "fuel"}, d{"standalone:x", "main"};
  struct Case {
    std::vector<FormListRef> ring;
    FormListRef from;
    std::optional<FormListRef> next;
  };
  const Case cases[] = {
      {{a, b, c}, a, b},      {{a, b, c}, c, a}, {{a, b, c}, d, std::nullopt},
      {{a}, a, std::nullopt}, {{a, a, b}, a, b}, {{}, a, std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(ring_next(k.ring, k.from), k.next);
}

}  // namespace
}  // namespace engine
