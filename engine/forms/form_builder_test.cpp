/*
 * Fixes the exact text that form_number and the builder produce, and checks that parsing it gives
 * back equal elements. The two checks complement each other: the literal text catches a change in
 * layout or escaping, and the round trip catches elements that the parser would shape differently.
 */
#include "engine/forms/form_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(FormNumber, ShortestPlainForm) {
  struct Case {
    double x;
    std::string_view text;
  };
  // 0.1 + 0.2 differs from 0.3 only in the 17th digit, so 14 digits give "0.3". In
  // 123456789012345678 the digits after the 14th are 5678, which rounds the last 4 up to 5.
  const Case cases[] = {
      {0.5, "0.5"},        {1, "1"},
      {-2.25, "-2.25"},    {1e-5, "1e-05"},
      {0.1 + 0.2, "0.3"},  {100000, "100000"},
      {1e15, "1e+15"},     {123456789012345678.0, "1.2345678901235e+17"},
      {-0.0, "0"},         {0, "0"},
      {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(form_number(c.x), c.text) << c.x;
}

TEST(FormBuilder, WritesReadableCanonicalText) {
  FormBuilder b;
  b.size(8, 8.5)
      .label(0.5, 0, "Chest; [locked], 50%")
      .list("block:(10,-2,3)", "main", 0, 1, 8, 4)
      .list("current_player", "main", 0, 4.5, 8, 4, 8)
      .ring("block:(10,-2,3)", "main")
      .ring("current_player", "main")
      .textlist(0, 0, 3, 2, "pick", {"a,1", "b"}, 1)
      .tooltip("pick", "Choose")
      .field(0, 0, 2, 1, "n", "Name", "C:\\x");
  EXPECT_EQ(b.text(),
            "size[8,8.5]"
            "label[0.5,0;Chest\\; \\[locked\\]\\, 50%]"
            "list[block:(10,-2,3);main;0,1;8,4;0]"
            "list[current_player;main;0,4.5;8,4;8]"
            "ring[block:(10,-2,3);main]"
            "ring[current_player;main]"
            "textlist[0,0;3,2;pick;a\\,1,b;1;false]"
            "tooltip[pick;Choose]"
            "field[0,0;2,1;n;Name;C:\\\\x]");
  // Holds only if escaped commas stay inside their part and the bare ones in the locations do not
  // split it.
  EXPECT_EQ(parse_form(b.text()), b.elements());
}

TEST(FormBuilder, EmptyListsStayWellFormed) {
  FormBuilder b;
  b.textlist(0, 0, 1, 1, "l", {}).tabs(0, 0, "t", {}).table(0, 0, 1, 1, "c", {});
  EXPECT_EQ(parse_form(b.text()), b.elements());
  // `tabs` has no size argument, so its list sits one index earlier than in the other two.
  for (const FormElement& e : b.elements()) EXPECT_TRUE(e.items(e.kind == "tabs" ? 2 : 3).empty());
}

TEST(FormBuilder, AppendAndGenericElements) {
  FormBuilder b;
  // "broken[" has no ']', so only the two elements before it are added; the blanks between them
  // are not kept.
  b.append("size[1,2] label[0,0;x] broken[").element("custom", {{"a", "b"}, {"c"}}).noprefix();
  EXPECT_EQ(b.text(), "size[1,2]label[0,0;x]custom[a,b;c]noprefix[]");
}

}  // namespace
}  // namespace engine
