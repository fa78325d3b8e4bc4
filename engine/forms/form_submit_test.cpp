/*
 * Runs submissions against one form that holds the submitting kinds, then against small forms for
 * shared names, column counts and escaped names. The forms come mostly from FormBuilder, so the
 * tests also depend on it placing names and items at the argument positions the check reads.
 * Refusals are tested through both halves of the result: a refused field must be absent from
 * `accepted` and listed in `dropped`.
 */
#include "engine/forms/form_submit.h"

#include <gtest/gtest.h>

#include "engine/forms/form_builder.h"

namespace engine {
namespace {

// The order matters for the tables: "single" stands before `tablecols` and so has one column,
// while "tbl" after it has three, which puts its seven cells in rows of 3, 3 and 1. The list
// "empty" has no item that an index could name, and the label and the inventory list are there as
// elements that submit nothing.
std::vector<FormElement> sample_form() {
  FormBuilder b;
  b.size(8, 9)
      .button(0, 0, 1, 1, "ok", "OK")
      .exitbutton(0, 0, 1, 1, "leave", "Leave")
      .imagebutton(0, 0, 1, 1, "img.png", "ib", "IB")
      .exitimagebutton(0, 0, 1, 1, "img.png", "eib", "EIB")
      .itembutton(0, 0, 1, 1, "default:stone", "itb", "ITB")
      .field(0, 0, 1, 1, "name", "Name", "")
      .textarea(0, 0, 1, 1, "notes", "Notes", "")
      .textarea(0, 0, 1, 1, "", "Read only", "text")
      .textlist(0, 0, 1, 1, "tl", {"a", "b", "c"})
      .textlist(0, 0, 1, 1, "empty", {})
      .tabs(0, 0, "tb", {"One", "Two"})
      .checkbox(0, 0, "cb", "Check")
      .table(0, 0, 1, 1, "single", {"a", "b"})
      .tablecols({"text", "text", "text"})
      .table(0, 0, 1, 1, "tbl", {"a", "b", "c", "d", "e", "f", "g"})
      .label(0, 0, "lbl")
      .list("current_player", "main", 0, 0, 8, 4);
  return b.elements();
}

// An accepted value is expected back unchanged, so a text that gets repaired does not fit this
// table.
struct Case {
  std::string_view name;
  std::string value;
  bool accepted;
};

TEST(CheckSubmission, OneFieldAtATime) {
  // Index cases sit on both sides of each limit: the textlist has 3 items, so 1 and 3 pass while 0
  // and 4 fail. For "tbl", 2:3 is cell (2 - 1) * 3 + 3 = 6 of 7, and 1:4 fails on the column
  // although cell 4 exists.
  const Case cases[] = {
      {"ok", "OK", true},
      {"leave", "Leave", true},
      {"ib", "IB", true},
      {"eib", "x", true},
      {"itb", "ITB", true},
      {"name", "any text; [at all]", true},
      {"notes", "two\nlines", true},
      {"", "text", false},  // the read-only textarea sends nothing
      {"lbl", "x", false},
      {"unknown", "x", false},
      {"main", "x", false},
      {"quit", "true", true},
      {"key_enter", "true", true},
      {"enter_field", "name", true},
      {"tl", "select:1", true},
      {"tl", "activate:3", true},
      {"tl", "select:0", false},
      {"tl", "select:4", false},
      {"tl", "select:01", false},
      {"tl", "select:", false},
      {"tl", "select:-1", false},
      {"tl", "select:1x", false},
      {"tl", "select:99999999999999999999999", false},
      {"tl", "1", false},
      {"tl", "choose:1", false},
      {"empty", "select:1", false},
      {"tb", "1", true},
      {"tb", "2", true},
      {"tb", "0", false},
      {"tb", "3", false},
      {"tb", "", false},
      {"tb", "+1", false},
      {"cb", "true", true},
      {"cb", "false", true},
      {"cb", "TRUE", false},
      {"cb", "1", false},
      {"single", "select:2:1", true},  // no column count before it: one column
      {"single", "select:1:2", false},
      {"single", "select:3:1", false},
      {"tbl", "select:1:1", true},
      {"tbl", "activate:2:3", true},
      {"tbl", "select:3:1", true},  // the last, partial row
      {"tbl", "select:3:2", false},
      {"tbl", "select:1:4", false},
      {"tbl", "select:0:1", false},
      {"tbl", "select:1", false},
      {"tbl", "select:1:1:1", false},
      {"tbl", "pick:1:1", false},
  };
  const std::vector<FormElement> form = sample_form();
  for (const Case& c : cases) {
    const std::string name(c.name);
    // One field per submission means the whole result can be compared, so a stray entry in either
    // half fails the test.
    const SubmitCheck r = check_submission(form, {{name, c.value}});
    if (c.accepted) {
      EXPECT_EQ(r.accepted, (std::map<std::string, std::string>{{name, c.value}}))
          << c.name << "=" << c.value;
      EXPECT_TRUE(r.dropped.empty());
    } else {
      EXPECT_TRUE(r.accepted.empty()) << c.name << "=" << c.value;
      EXPECT_EQ(r.dropped, std::vector<std::string>{name});
    }
  }
}

TEST(CheckSubmission, TextLengthLimit) {
  const std::vector<FormElement> form = sample_form();
  // The limit is inclusive: exactly kMaxFormTextBytes passes and one byte more is dropped. The
  // reserved name `quit` has no element here, so it shows that the fallback path applies the same
  // limit.
  const std::string longest(kMaxFormTextBytes, 'x');
  EXPECT_EQ(check_submission(form, {{"name", longest}}).accepted.at("name"), longest);
  EXPECT_EQ(check_submission(form, {{"quit", longest + "x"}}).dropped,
            std::vector<std::string>{"quit"});
  EXPECT_EQ(check_submission(form, {{"notes", longest + "x"}}).dropped,
            std::vector<std::string>{"notes"});
}

TEST(CheckSubmission, InvalidUtf8BytesBecomeQuestionMarks) {
  struct Utf8Case {
    std::string in, out;
  };
  // Each bad byte yields one '?', so the output is as long as the input. A zero byte is valid
  // UTF-8 and must survive, which is why that case gives its length explicitly instead of ending
  // at the zero.
  const Utf8Case cases[] = {
      {"plain", "plain"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xa9", "\xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xa9"},
      {"a\xff"
       "b",
       "a?b"},
      {"\xe2\x82", "??"},                       // cut short
      {"\xc0\xaf", "??"},                       // overlong
      {"\xe0\x80\xaf", "???"},                  // overlong
      {"\xed\xa0\x80", "???"},                  // surrogate
      {"\xf4\x90\x80\x80", "????"},             // above U+10FFFF
      {"\x80x\xe2\x82\xac", "?x\xe2\x82\xac"},  // a stray continuation byte
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  const std::vector<FormElement> form = sample_form();
  for (const Utf8Case& c : cases) {
    const SubmitCheck r = check_submission(form, {{"name", c.in}});
    ASSERT_EQ(r.accepted.count("name"), 1u);
    EXPECT_EQ(r.accepted.at("name"), c.out);
  }
}

TEST(CheckSubmission, MixedSubmissionKeepsTheGoodFields) {
  const SubmitCheck r = check_submission(
      sample_form(),
      {{"ok", "OK"}, {"tl", "select:9"}, {"cb", "true"}, {"forged", "1"}, {"quit", "true"}});
  EXPECT_EQ(r.accepted,
            (std::map<std::string, std::string>{{"cb", "true"}, {"ok", "OK"}, {"quit", "true"}}));
  // The names come out sorted because the submitted fields are walked as a std::map.
  EXPECT_EQ(r.dropped, (std::vector<std::string>{"forged", "tl"}));
}

TEST(CheckSubmission, SharedNameTakesAnyMatchingRule) {
  FormBuilder b;
  b.checkbox(0, 0, "x", "X").field(0, 0, 1, 1, "x", "X", "");
  // The checkbox comes first and refuses "hello", which must not end the search: the field of the
  // same name takes it as text.
  EXPECT_EQ(check_submission(b.elements(), {{"x", "hello"}}).accepted.at("x"), "hello");
}

TEST(CheckSubmission, NearestColumnCountApplies) {
  FormBuilder b;
  b.tablecols({"a", "b"})
      .tablecols({"a", "b", "c", "d"})
      .table(0, 0, 1, 1, "t", {"1", "2", "3", "4"});
  b.tablecols({"a"});  // after the table: no effect on it
  // With four columns, 1:4 is the last of the 4 cells and 2:1 would be cell 5. Two columns would
  // refuse 1:4 and accept 2:1, so the pair shows which count was used.
  EXPECT_EQ(check_submission(b.elements(), {{"t", "select:1:4"}}).accepted.size(), 1u);
  EXPECT_EQ(check_submission(b.elements(), {{"t", "select:2:1"}}).accepted.size(), 0u);
}

TEST(CheckSubmission, FieldsCheckedAgainstParsedText) {
  const std::vector<FormElement> form =
      parse_form("size[8,9]button[0,0;1,1;go\\,now;Go]textlist[0,0;1,1;l;a,b;0;false]");
  const SubmitCheck r = check_submission(form, {{"go,now", "Go"}, {"l", "activate:2"}});
  EXPECT_EQ(r.accepted.size(), 2u);
  EXPECT_TRUE(r.dropped.empty());
}

}  // namespace
}  // namespace engine
