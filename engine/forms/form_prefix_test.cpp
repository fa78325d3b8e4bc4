/*
 * Checks where a prefix lands in form text, which forms refuse it, and that the rest of the text
 * is left as written.
 */
#include "engine/forms/form_prefix.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FormPrefix, InsertedAfterTheLeadingSize) {
  struct Case {
    std::string_view text, prefix, result;
  };
  // Only a `size` that comes first moves the insertion point: with a label before it the prefix
  // goes to offset 0. A `noprefix[]` counts wherever it stands, even as the last element.
  const Case cases[] = {
      {"size[8,9]label[0,0;hi]", "bgimage[0,0;8,9;bg.png;true]",
       "size[8,9]bgimage[0,0;8,9;bg.png;true]label[0,0;hi]"},
      // the form's own text stays as it was written
      {"  size[8, 9]\n label[0,0;a\\,b]", "P[]", "  size[8, 9]P[]\n label[0,0;a\\,b]"},
      {"label[0,0;hi]size[8,9]", "P[]", "P[]label[0,0;hi]size[8,9]"},
      {"", "P[]", "P[]"},
      {"size[8,9]", "P[]", "size[8,9]P[]"},
      {"size[8,9]label[0,0;hi]", "", "size[8,9]label[0,0;hi]"},
      {"size[8,9]noprefix[]label[0,0;hi]", "P[]", "size[8,9]noprefix[]label[0,0;hi]"},
      {"size[8,9]label[0,0;x]noprefix[]", "P[]", "size[8,9]label[0,0;x]noprefix[]"},
      // "noprefix" inside a text is not the element
      {"size[8,9]label[0,0;noprefix\\[\\]]", "P[]", "size[8,9]P[]label[0,0;noprefix\\[\\]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_prefix(c.text, c.prefix), c.result) << c.text;
}

TEST(FormPrefix, NoprefixDetection) {
  EXPECT_TRUE(form_has_noprefix("size[1,1]noprefix[]"));
  EXPECT_FALSE(form_has_noprefix("size[1,1]label[0,0;noprefix]"));
  // Naming the vector type selects the overload for parsed elements; the two calls above go
  // through the text overload.
  EXPECT_FALSE(form_has_noprefix(std::vector<FormElement>{}));
}

}  // namespace
}  // namespace engine
