/*
 * Tests form text in both directions: elements from the builder or a generator are serialized,
 * parsed and compared, and text already in canonical form must come back unchanged. Other tests
 * fix how blanks and escapes are normalised, how arguments split into parts, and where parsing
 * stops on malformed text. The typed accessors are tested on a single element. Several tests share
 * the form from every_kind(), and one of them addresses its elements by position.
 */
#include "engine/forms/form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/forms/form_builder.h"

namespace engine {
namespace {

// A text holding every character the syntax gives a meaning to, and blanks.
const std::string kNasty = "a,b;c[d]e\\f g\n\\";

// The awkward text goes into nearly every string slot, so a missing escape in any of these kinds
// breaks the round trip. TextsComeBackWhole uses fixed indexes into this sequence; inserting or
// moving a call shifts them.
std::vector<FormElement> every_kind() {
  const std::string& t = kNasty;
  FormBuilder b;
  b.size(8, 9.5)
      .noprefix()
      .backdrop(t, true)
      .bgimage(0, 0, 8, 9, t, true)
      .slotcolors(t, t, t, t, t)
      .label(0.25, 1, t)
      .image(1, 2, 3, 4, t)
      .itemimage(1, 2, 3, 4, t)
      .button(1, 2, 3, 4, t, t)
      .exitbutton(1, 2, 3, 4, t, t)
      .imagebutton(1, 2, 3, 4, t, t, t)
      .exitimagebutton(1, 2, 3, 4, t, t, t)
      .itembutton(1, 2, 3, 4, t, t, t)
      .field(1, 2, 3, 4, t, t, t)
      .enterclose(t, false)
      .textarea(1, 2, 3, 4, t, t, t)
      .textlist(1, 2, 3, 4, t, {t, "", t}, 2, true)
      .tabs(1, 2, t, {t, t}, 1, false, true)
      .checkbox(1, 2, t, t, true)
      .tableopts({t, "color=#fff"})
      .tablecols({t, "text"})
      .table(1, 2, 3, 4, t, {t, t, t, t}, 1)
      .list("block:(1,-2,3)", t, 0, 0, 8, 4, 8)
      .list(t, "main", 0, 0, 8, 4)
      .ring("current_player", t)
      .ring(t, "main")
      .box(1, 2, 3, 4, t)
      .tooltip(t, t)
      .tooltip(t, t, t, t)
      .tooltiparea(1, 2, 3, 4, t, t, t)
      .element("unknownkind", {{t, t}, {t}});
  return b.elements();
}

TEST(FormText, EveryKindRoundTrips) {
  const std::vector<FormElement> elements = every_kind();
  const std::string text = serialize_form(elements);
  const FormParse parsed = parse_form_checked(text);
  EXPECT_FALSE(parsed.error_at.has_value());
  ASSERT_EQ(parsed.elements.size(), elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(parsed.elements[i], elements[i]) << elements[i].kind;
  }
  // Comparing the text again shows that serializing is stable, not just that the elements compare
  // equal.
  EXPECT_EQ(serialize_form(parsed.elements), text);
}

TEST(FormText, TextsComeBackWhole) {
  const std::vector<FormElement> e = parse_form(serialize_form(every_kind()));
  // Positions count from 0 in the order of every_kind(): size is 0, label 5, textlist 16 and the
  // two lists 22 and 23. The kind is checked first so that a shifted index shows up plainly.
  EXPECT_EQ(e[5].kind, "label");
  EXPECT_EQ(e[5].arg(1), kNasty);
  EXPECT_EQ(e[5].number(0, 0), 0.25);
  EXPECT_EQ(e[16].kind, "textlist");
  // The empty item in the middle has to survive, or the later items would change their numbers.
  EXPECT_EQ(e[16].items(3), (std::vector<std::string>{kNasty, "", kNasty}));
  EXPECT_EQ(e[22].kind, "list");
  // The commas in the location do not split it, so the argument has a single part.
  EXPECT_EQ(e[22].part_count(0), 1u);
  EXPECT_EQ(e[22].arg(0), "block:(1,-2,3)");
  EXPECT_EQ(e[23].arg(0), kNasty);
}

// A fixed linear congruential sequence: the same elements on every run.
struct Lcg {
  uint64_t s = 12345;
  uint32_t next(uint32_t n) {
    // The unsigned product wraps modulo 2^64, which is the generator's modulus.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The high bits are used because the low bits of such a sequence repeat after short periods. n
    // must not be 0.
    return static_cast<uint32_t>(s >> 33) % n;
  }
};

FormElement random_element(Lcg& r) {
  static constexpr std::string_view kKinds[] = {"label", "list", "ring", "x_1", "field", "Q"};
  static constexpr std::string_view kChars = "ab \n\\[];,:\t\x01\xff()";
  FormElement e;
  e.kind = std::string(kKinds[r.next(std::size(kKinds))]);
  const uint32_t nargs = r.next(5);
  for (uint32_t i = 0; i < nargs; ++i) {
    // The parser does not split the first argument of `list` and `ring` at commas, so several
    // parts there would read back as one and the comparison would fail.
    const bool whole = i == 0 && (e.kind == "list" || e.kind == "ring");
    const uint32_t nparts = whole ? 1 : 1 + r.next(4);
    std::vector<std::string> arg;
    for (uint32_t j = 0; j < nparts; ++j) {
      std::string part;
      const uint32_t len = r.next(6);
      // The characters include the separators, brackets, backslash, blanks, a control byte and a
      // byte that is not valid UTF-8, all of which must come back unchanged.
      for (uint32_t k = 0; k < len; ++k) part += kChars[r.next(kChars.size())];
      arg.push_back(part);
    }
    e.args.push_back(arg);
  }
  // One lone empty part reads back as no arguments; keep the element well-formed.
  if (e.args.size() == 1 && e.args[0].size() == 1 && e.args[0][0].empty()) e.args.clear();
  return e;
}

TEST(FormText, GeneratedElementsRoundTrip) {
  Lcg r;
  for (int round = 0; round < 500; ++round) {
    std::vector<FormElement> elements;
    const uint32_t n = r.next(6);
    // n may be 0, so the empty form is covered as well.
    for (uint32_t i = 0; i < n; ++i) elements.push_back(random_element(r));
    const std::string text = serialize_form(elements);
    const FormParse parsed = parse_form_checked(text);
    ASSERT_FALSE(parsed.error_at.has_value()) << text;
    ASSERT_EQ(parsed.elements, elements) << text;
    ASSERT_EQ(serialize_form(parsed.elements), text);
  }
}

TEST(FormText, CanonicalTextIsIdentity) {
  // These hold the cases where text could lose something: empty items, arguments made only of
  // separators, unknown kinds, and blanks inside a label.
  const std::string_view texts[] = {
      "",
      "size[8,9]",
      "noprefix[]size[8,9]",
      "label[0,0;a\\,b\\;c\\[d\\]e\\\\f]",
      "list[block:(1,2,3);main;0,0.5;8,4;0]ring[block:(1,2,3);main]ring[current_player;main]",
      "textlist[0,0;4,3;l;one,two,,three;0;false]",
      "x[;]y[,]z[;;,;]",
      "unknown_kind[a;b,c]label[0,0; leading and trailing ]",
  };
  for (std::string_view t : texts) {
    const FormParse parsed = parse_form_checked(t);
    EXPECT_FALSE(parsed.error_at.has_value()) << t;
    EXPECT_EQ(serialize_form(parsed.elements), t);
  }
}

TEST(FormText, NonCanonicalTextIsNormalised) {
  struct Case {
    std::string_view text, canonical;
  };
  const Case cases[] = {
      {" size[8,9]\n\tlabel[0,0;hi]\r\n", "size[8,9]label[0,0;hi]"},
      {"list[block:(1\\,2\\,3);main]", "list[block:(1,2,3);main]"},  // the commas need no escape
      {"label[0,0;C:\\dir]", "label[0,0;C:\\\\dir]"},  // a backslash before a letter is kept
      {"label[0,0;a,b]", "label[0,0;a,b]"},
  };
  for (const Case& c : cases) EXPECT_EQ(serialize_form(parse_form(c.text)), c.canonical) << c.text;
}

TEST(FormText, StructureOfArguments) {
  // Empty brackets give no arguments, but a separator makes empty ones: ";" yields two arguments
  // of one empty part each, "," yields one argument of two empty parts.
  const std::vector<FormElement> e = parse_form("a[]b[;]c[,]d[x,y;z]list[p:(1,2);l,m]");
  ASSERT_EQ(e.size(), 5u);
  EXPECT_TRUE(e[0].args.empty());
  EXPECT_EQ(e[1].args, (std::vector<std::vector<std::string>>{{""}, {""}}));
  EXPECT_EQ(e[2].args, (std::vector<std::vector<std::string>>{{"", ""}}));
  EXPECT_EQ(e[3].args, (std::vector<std::vector<std::string>>{{"x", "y"}, {"z"}}));
  // Only the first argument of a list is taken whole.
  EXPECT_EQ(e[4].args, (std::vector<std::vector<std::string>>{{"p:(1,2)"}, {"l", "m"}}));
}

TEST(FormText, MalformedTextKeepsWhatParsed) {
  struct Case {
    std::string_view text;
    size_t kept;
    size_t error_at;
  };
  // The offset is that of the first byte that cannot be accepted, or the text's length when it
  // ends inside an element. In "size[1,2]lab-el[x]" the first element takes 9 bytes and "lab" 3
  // more, so the '-' is at 12.
  const Case cases[] = {
      {"size[8,9]label[0,0;hi", 1, 21},                       // unterminated
      {"size[8,9]label[0,0;a[b]button[0,0;1,1;b;B]", 1, 20},  // bare '[' inside
      {"garbage", 0, 7},
      {"size[1,2] garbage size[3,4]", 1, 17},  // blank between a word and '['
      {"[1,2]", 0, 0},
      {"]", 0, 0},
      {"size[1,2]label[x\\", 1, 17},  // backslash at the end
      {"size[1,2]lab-el[x]", 1, 12},
      {"size[1,2]\xc3\xa9[x]", 1, 9},
      {"a[b]]", 1, 4},
  };
  for (const Case& c : cases) {
    const FormParse parsed = parse_form_checked(c.text);
    EXPECT_EQ(parsed.elements.size(), c.kept) << c.text;
    EXPECT_EQ(parsed.error_at, c.error_at) << c.text;
  }
}

TEST(FormText, EveryCutOfATextKeepsAPrefixOfItsElements) {
  const std::string text = serialize_form(every_kind());
  const FormParse full = parse_form_checked(text);
  // The range includes both ends: cut 0 is the empty text and cut text.size() the whole one.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const FormParse part = parse_form_checked(std::string_view(text).substr(0, cut));
    ASSERT_LE(part.elements.size(), full.elements.size());
    for (size_t i = 0; i < part.elements.size(); ++i) ASSERT_EQ(part.elements[i], full.elements[i]);
    const size_t n = part.elements.size();
    // Complete exactly when the cut falls on an element's end.
    ASSERT_EQ(part.error_at.has_value(), cut != (n == 0 ? 0 : full.ends[n - 1])) << cut;
  }
}

TEST(FormText, InvalidKindIsLeftOutOfTheText) {
  // A blank, an empty name and a bracket each make a kind that could not be read back, so those
  // elements are skipped while their valid neighbours stay.
  const std::vector<FormElement> e = {
      {"size", {{"1", "2"}}}, {"bad kind", {{"x"}}}, {"", {}}, {"a[b", {}}, {"label", {{"t"}}}};
  EXPECT_EQ(serialize_form(e), "size[1,2]label[t]");
}

TEST(FormText, TypedAccessors) {
  // Arguments and parts count from 0: argument 0 has seven parts, argument 2 is empty and argument
  // 3 is "a". The [0] copies the element out, so it outlives the temporary vector.
  const FormElement e = parse_form("e[ 1.5 ,1e3,abc,inf,nan,-3,0x10;true,false,yes;;a]")[0];
  // Blanks around a number are accepted here, though arg(0) below still returns them.
  EXPECT_EQ(e.number(0, 0), 1.5);
  EXPECT_EQ(e.number(0, 1), 1000.0);
  EXPECT_EQ(e.number(0, 2), std::nullopt);
  EXPECT_EQ(e.number(0, 3), std::nullopt);
  EXPECT_EQ(e.number(0, 4), std::nullopt);
  EXPECT_EQ(e.number(0, 6), std::nullopt);
  // An index past the last part or argument gives an absent value, or an empty string from arg()
  // and part(), so callers need no bounds check first.
  EXPECT_EQ(e.number(0, 9), std::nullopt);
  EXPECT_EQ(e.number(7, 0), std::nullopt);
  EXPECT_EQ(e.integer(0, 5), -3);
  // A number with a fraction is not cut down to an integer: 1.5 gives no value.
  EXPECT_EQ(e.integer(0, 0), std::nullopt);
  EXPECT_EQ(e.boolean(1, 0), true);
  EXPECT_EQ(e.boolean(1, 1), false);
  EXPECT_EQ(e.boolean(1, 2), std::nullopt);
  EXPECT_EQ(e.arg(0), " 1.5 ,1e3,abc,inf,nan,-3,0x10");
  EXPECT_EQ(e.arg(9), "");
  EXPECT_EQ(e.part(1, 7), "");
  // An empty argument counts as no items, not as one empty item.
  EXPECT_TRUE(e.items(2).empty());
  EXPECT_EQ(e.items(3), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace engine
