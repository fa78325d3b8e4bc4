/*
 * Checks reading and writing of table text against each other and against exact expected strings.
 * Most tests loop over a list of cases, and the failing text is printed with the check. Refusals
 * are tested together with their log line, using a fresh Logger whose stderr output is switched
 * off. Some tests fill a table's map directly through table_ptr(), to get entries that Value::set
 * would not keep. The last test holds serialize_fields to the result of serialize, log lines
 * included.
 */
#include "engine/core/table_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/field_text.h"

namespace engine {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The counter is an int because an unsigned char would wrap at 255 and never end the loop. The
// result has NUL, both quoting characters, the control bytes and bytes that are not valid UTF-8.
std::string all_bytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// Builds a table from mixed number and string keys in the order given, so a test can insert them
// unsorted. The list is taken by value so that its values can be moved out.
Value record(std::vector<std::pair<Key, Value>> entries) {
  Value t = Value::table();
  for (auto& [k, v] : entries) t.set(k, std::move(v));
  return t;
}

// A string key is found, replaced and removed by its text (std::string, string_view or a
// literal) exactly as by a Key, never a number key of the same digits; a table filled by
// text keeps the order of one filled by Keys, numbers first, then strings bytewise.
TEST(TableText, TextKeysActAsStringKeysInTheSameOrder) {
  // The position in this list is the stored value, so "b" holds 0 and "1" holds 6. "\xff" shows
  // that bytes compare as unsigned, and "1" must stay apart from the number key 1.
  const std::vector<std::string> names = {"b", "a", "\xff", "_collector_timer_long", "ab", "", "1"};
  Value by_key = Value::table();
  Value by_text = Value::table();
  for (size_t i = 0; i < names.size(); ++i) {
    by_key.set(Key(names[i]), Value(static_cast<int>(i)));
    by_text.set(std::string_view(names[i]), Value(static_cast<int>(i)));
  }
  // The number keys go in last and in falling order, yet must come out first and rising.
  for (Value* t : {&by_key, &by_text}) {
    t->set(Key(2), Value("two"));
    t->set(Key(1), Value("one"));
  }
  // The loop below watches only the end of the first table, so equal sizes must be asserted before
  // it.
  ASSERT_EQ(by_key.table_ptr()->size(), by_text.table_ptr()->size());
  for (auto a = by_key.table_ptr()->begin(), b = by_text.table_ptr()->begin();
       a != by_key.table_ptr()->end(); ++a, ++b)
    EXPECT_TRUE(a->first == b->first);
  EXPECT_TRUE(by_key.deep_equal(by_text));
  EXPECT_EQ(serialize(by_key), serialize(by_text));
  EXPECT_EQ(by_key.table_ptr()->begin()->first.number(), 1);

  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    EXPECT_EQ(by_text.get(n).as_int(-1), static_cast<int64_t>(i)) << n;
    EXPECT_EQ(by_text.get(std::string_view(n)).as_int(-1), static_cast<int64_t>(i)) << n;
    EXPECT_EQ(by_text[n.c_str()].as_int(-1), static_cast<int64_t>(i)) << n;
    EXPECT_TRUE(by_text.has(n)) << n;
  }
  EXPECT_EQ(by_text.get("1").as_int(-1), 6);  // the string "1", not the number 1
  EXPECT_EQ(by_text.get(Key(1)).as_string(), "one");
  EXPECT_TRUE(by_text.get("c").is_nil());
  // The length is part of the key: "a" followed by a NUL byte is not "a".
  EXPECT_FALSE(by_text.has(std::string_view("a\0", 2)));

  by_text.set("a", Value("again"));
  EXPECT_EQ(by_text.get(Key("a")).as_string(), "again");
  // Setting nil removes the entry. Seven names and two number keys make 9, and without "b" 8 are
  // left, which is names.size() + 1.
  by_text.set("b", Value());
  EXPECT_FALSE(by_text.has(Key("b")));
  EXPECT_EQ(by_text.table_ptr()->size(), names.size() + 1);
  // Setting nil under a key that is not there must not add an entry.
  by_text.set("missing", Value());
  EXPECT_EQ(by_text.table_ptr()->size(), names.size() + 1);
  EXPECT_TRUE(Value(3).get("a").is_nil());  // reads of a non-table give nil
}

// Writing then reading gives an equal value, and writing that gives the same text.
TEST(TableText, RoundTrips) {
  // The numbers sit at the edges of the writer's two number forms: 9007199254740992 is the last
  // one written through int64_t, and 9007199254740994 already takes the floating-point path. The
  // smallest subnormal and the largest double show that the shortest text loses nothing.
  const std::vector<Value> cases = {
      Value(),
      Value(true),
      Value(false),
      Value(0),
      Value(-7),
      Value(0.1),
      Value(1e-300),
      Value(4.9406564584124654e-324),
      Value(std::numeric_limits<double>::max()),
      Value(-std::numeric_limits<double>::max()),
      Value(9007199254740992.0),
      Value(9007199254740994.0),
      Value(-9007199254740993.0 * 4),
      Value(123456789012345678.0),
      Value(1.0 / 3),
      Value(kInf),
      Value(-kInf),
      Value(""),
      Value(all_bytes()),
      Value(std::string("a\0b", 3)),
      Value("\\\"\n\r\t\\0\\x41"),
      Value::table(),
      Value::list({1, 2.5, "three", true, Value::list({Value::list({}), Value::list({-0.25})})}),
      record({{"name", "x"}, {"pos", record({{"x", 1}, {"y", -2.5}, {"z", 3}})}, {1, 1}, {2, 2}}),
      record({{0, "zero"},
              {-1, "minus"},
              {1.5, "half"},
              {kInf, "inf"},
              {"end", 1},
              {"a b", 2},
              {"", 3}}),
      record({{1, "a"}, {3, "c"}, {std::string("\0\xff", 2), all_bytes()}}),
      record(
          {{1e300, 1e-300}, {-1e300, 0.1}, {"list", Value::list({0.1, 0.2, 0.30000000000000004})}}),
  };
  for (const Value& v : cases) {
    auto text = serialize(v);
    // Without a text there is nothing to print, so the value's type is shown instead.
    ASSERT_TRUE(text) << static_cast<int>(v.type());
    auto back = deserialize(*text);
    ASSERT_TRUE(back) << *text;
    EXPECT_TRUE(back->deep_equal(v)) << *text;
    // An equal value is not enough: the second text must match the first byte for byte, which
    // makes the form canonical.
    EXPECT_EQ(serialize(*back), text);
  }
}

TEST(TableText, NegativeZeroKeepsItsSign) {
  auto text = serialize(Value(-0.0));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "return -0");
  auto back = deserialize(*text);
  ASSERT_TRUE(back && back->is_number());
  // -0.0 == 0.0 is true, so a comparison of values would miss a lost sign; signbit sees it.
  EXPECT_TRUE(std::signbit(back->as_number()));
}

TEST(TableText, CanonicalText) {
  // Each text is compared byte for byte, so a change in spacing, key order or number form shows up
  // here. In the row with keys 10, -1, 1, 2 and 0.5, the run takes 1 and 2, and then -1, 0.5 and
  // 10 follow in rising order. In the row of odd names the order is bytewise: '1' is below '_',
  // which is below 'a', and the first byte of "é" is above them all.
  const std::vector<std::pair<Value, std::string>> cases = {
      {record({{"pos", record({{"z", 3}, {"y", -2.5}, {"x", 1}})}, {"name", "x"}, {2, 2}, {1, 1}}),
       R"(return {1, 2, name = "x", pos = {x = 1, y = -2.5, z = 3}})"},
      {Value(), "return nil"},
      {Value(true), "return true"},
      {Value::table(), "return {}"},
      {Value(1), "return 1"},
      {Value(-2.5), "return -2.5"},
      {Value(0.1), "return 0.1"},
      {Value(1e-300), "return 1e-300"},
      {Value(9007199254740992.0), "return 9007199254740992"},
      {Value(18014398509481984.0), "return 18014398509481984"},
      {Value(123456789012345678.0), "return 123456789012345680"},
      {Value(1e100), "return 1e+100"},
      {Value(kInf), "return 1e999"},
      {Value(-kInf), "return -1e999"},
      {Value(std::string("q\"b\\s\n\x01\x7f\x1f\xc3\xa9 ~", 13)),
       R"(return "q\"b\\s\010\001\127\031é ~")"},
      {Value(std::string("\x01"
                         "2",
                         2)),
       R"(return "\0012")"},
      // Positional run stops at the first gap; other keys: numbers ascending, then strings.
      {record({{"b", 1}, {"a", 2}, {10, 3}, {-1, 4}, {1, 5}, {2, 6}, {0.5, 7}}),
       "return {5, 6, [-1] = 4, [0.5] = 7, [10] = 3, a = 2, b = 1}"},
      {record({{1, "a"}, {3, "c"}}), R"(return {"a", [3] = "c"})"},
      // Keys that are not names: keywords, leading digits, blanks, empty, non-ASCII.
      {record({{"end", 1}, {"1a", 2}, {"a b", 3}, {"", 4}, {"_ok9", 5}, {"é", 6}}),
       R"(return {[""] = 4, ["1a"] = 2, _ok9 = 5, ["a b"] = 3, ["end"] = 1, ["é"] = 6})"},
      {record({{kInf, 1}, {-kInf, 2}}), "return {[-1e999] = 2, [1e999] = 1}"},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(serialize(v), expected);
}

// Covers what the reader accepts beyond the writer's own form: free blanks, ';' as separator, a
// trailing separator, hex and short decimal escapes, leading zeros and exponents. For example
// "25e-1" comes back as 2.5, and 1e-400 is too small for a double and becomes 0.
TEST(TableText, ReadsEveryForm) {
  // Each text reads, and its canonical text is the expected one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"return {1, 2, name = \"x\", pos = {x = 1, y = -2.5, z = 3}}",
       R"(return {1, 2, name = "x", pos = {x = 1, y = -2.5, z = 3}})"},
      {"  \n\treturn\n{ 1 ;2, [ \"k\" ]\n=\ttrue , } \r\n", "return {1, 2, k = true}"},
      {"return{}", "return {}"},
      {"return\"x\"", R"(return "x")"},
      {R"(return "\x41\x6a\65\0\t\r\n\\\"\255")", "return \"AjA\\000\\009\\013\\010\\\\\\\"\xff\""},
      {R"(return "\1234")", R"(return "{4")"},
      {"return 1E+3", "return 1000"},
      {"return 25e-1", "return 2.5"},
      {"return 007", "return 7"},
      {"return -0.0", "return -0"},
      {"return 1e999", "return 1e999"},
      {"return -1e400", "return -1e999"},
      {"return 1e-400", "return 0"},
      {"return 123456789012345678901234567890", "return 1.2345678901234568e+29"},
      {"return {nil, 2}", "return {[2] = 2}"},
      {"return {a = nil, [1] = nil}", "return {}"},
      // A positional field wins over an explicit key for the same index.
      {"return {[1] = \"a\", \"b\"}", R"(return {"b"})"},
      {"return {\"b\", [1] = \"a\"}", R"(return {"b"})"},
      {"return {a = 1, a = 2}", "return {a = 2}"},
      {"return {[2.0] = 1, [1] = 0}", "return {0, 1}"},
      {"return {true, false, nil}", "return {true, false}"},
      {"return {[\"return\"] = 1, nil_ = 2, trueish = 3}",
       "return {nil_ = 2, [\"return\"] = 1, trueish = 3}"},
      {"return \"raw\nnewline\"", R"(return "raw\010newline")"},
  };
  for (const auto& [text, expected] : cases) {
    auto v = deserialize(text);
    // Stops the test before an absent value is dereferenced in the next check.
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(serialize(*v), expected) << text;
  }
}

// nested(2) gives "return {{}}", so depth is the number of tables, counting the outermost.
std::string nested(int depth) {
  return "return " + std::string(depth, '{') + std::string(depth, '}');
}

TEST(TableText, MalformedTextIsAbsentAndLogged) {
  // The texts fail at different stages. "returnnil" is one word and not the keyword, "return - 1"
  // has a blank where a digit must follow the sign, and "{a == 1}" finds a second '=' where the
  // value should start. The last text is given its length of 9, because the NUL byte would
  // otherwise end the literal.
  const std::vector<std::string> cases = {
      "",
      "   ",
      "return",
      "{}",
      "1",
      "returnnil",
      "return1",
      "RETURN 1",
      "return {",
      "return {1,",
      "return {1, 2",
      "return }",
      "return {{}",
      "return {}}",
      "return {1 2}",
      "return {,}",
      "return {1,,2}",
      "return {1;;}",
      "return os.execute('x')",
      "return f()",
      "return function() end",
      "return x",
      "return {x}",
      "return {a = b}",
      "return {a}",
      "return {end = 1}",
      "return {true = 1}",
      "return {a == 1}",
      "return 1 junk",
      "return 1 2",
      "return nil nil",
      "return 1;",
      "return 'single'",
      "return \"abc",
      "return \"abc\\\"",
      R"(return "\q")",
      R"(return "\256")",
      R"(return "\x4")",
      R"(return "\xg0")",
      "return \"\\",
      "return .5",
      "return 5.",
      "return 1e",
      "return 1e+",
      "return 1.2.3",
      "return 1abc",
      "return 0x10",
      "return --1",
      "return -",
      "return - 1",
      "return +1",
      "return inf",
      "return nan",
      "return -nan",
      "return {[nil] = 1}",
      "return {[true] = 1}",
      "return {[{}] = 1}",
      "return {[1] 2}",
      "return {[1] = }",
      "return {[1 = 2}",
      "return {a = 1} -- comment",
      "return {...}",
      "return #{}",
      "return {} .. {}",
      nested(65),
      std::string("return \"\0", 9),
  };
  for (const auto& text : cases) {
    // A new logger for each text, so that a warning from an earlier one cannot satisfy the check.
    Logger log;
    log.set_stderr_enabled(false);
    EXPECT_FALSE(deserialize(text, &log)) << text;
    EXPECT_TRUE(log.contains("[engine]", LogLevel::Warning)) << text;
  }
}

TEST(TableText, NestingLimitIs64) {
  EXPECT_TRUE(deserialize(nested(64)));
  EXPECT_FALSE(deserialize(nested(65)));

  Value deep = Value::table();
  // Starts from one table and wraps it 63 times, which makes exactly 64 levels. Wrapping it once
  // more below gives 65, which the writer must refuse just as the reader does.
  for (int i = 1; i < 64; ++i) deep = Value::list({deep});
  auto text = serialize(deep);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, nested(64));
  Logger log;
  log.set_stderr_enabled(false);
  EXPECT_FALSE(serialize(Value::list({deep}), &log));
  EXPECT_TRUE(log.contains("[engine]", LogLevel::Error));
}

TEST(TableText, SizeLimitIs16MiB) {
  // The shell is the 9 bytes around the string's content, so filling it with the limit minus 9
  // letters gives a text of exactly 16 MiB.
  const std::string shell = "return \"\"";
  std::string fits = "return \"" + std::string(kTableTextMaxBytes - shell.size(), 'a') + "\"";
  ASSERT_EQ(fits.size(), kTableTextMaxBytes);
  auto v = deserialize(fits);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_string().size(), kTableTextMaxBytes - shell.size());
  EXPECT_EQ(serialize(*v), fits);

  Logger log;
  log.set_stderr_enabled(false);
  // A trailing blank is allowed by the grammar, so it is the size alone that makes this text fail.
  EXPECT_FALSE(deserialize(fits + " ", &log));
  EXPECT_TRUE(log.contains("[engine]", LogLevel::Warning));
  // One more letter takes the written text one byte over the limit.
  EXPECT_FALSE(serialize(Value(v->as_string() + "a"), &log));
  EXPECT_TRUE(log.contains("[engine]", LogLevel::Error));
}

TEST(TableText, SharedTablesAreWrittenEachTimeWithinTheLimit) {
  // The same table appears twice side by side. It is not its own ancestor, so it must be written
  // twice and not be taken for a cycle.
  Value leaf = Value::list({1, "x"});
  auto text = serialize(Value::list({leaf, leaf}));
  EXPECT_EQ(text, R"(return {{1, "x"}, {1, "x"}})");

  // Sharing doubles the text at every level: refused once it passes 16 MiB, early.
  Value t = Value(std::string(1024, 'z'));
  // Forty levels stay below the depth limit, so it is the size that stops this. Written out, the
  // text would hold 2^40 copies of a 1 KiB string; the writer gives up after roughly 16 thousand,
  // and without that early stop the test would not finish.
  for (int i = 0; i < 40; ++i) t = Value::list({t, t});
  Logger log;
  log.set_stderr_enabled(false);
  EXPECT_FALSE(serialize(t, &log));
  EXPECT_TRUE(log.contains("[engine]", LogLevel::Error));
}

TEST(TableText, UnwritableValuesAreAbsentWithAnError) {
  Value cycle = Value::table();
  cycle.set("self", cycle);
  Value indirect = Value::table();
  // The way back to the table leads through two lists, so comparing a table with its direct parent
  // alone would miss this cycle.
  indirect.set(1, Value::list({Value::list({indirect})}));
  Value nan_key = Value::table();
  // Puts the entry straight into the map, without going through set.
  nan_key.table_ptr()->emplace(Key(kNaN), Value(1));
  const std::vector<Value> cases = {Value(kNaN), cycle, indirect, nan_key,
                                    Value::list({1, nan_key})};
  for (const Value& v : cases) {
    Logger log;
    log.set_stderr_enabled(false);
    EXPECT_FALSE(serialize(v, &log));
    // Exactly one line, although the failure passes back through several nested tables.
    EXPECT_EQ(log.count("[engine]", LogLevel::Error), 1u);
    // A cycle must be recognised as such, not noticed because the text grew past the size limit.
    EXPECT_FALSE(log.contains("16 MiB"));
  }
  cycle.set("self", Value());  // break the cycles so the tables are freed
  indirect.set(1, Value());
}

TEST(TableText, NaNEntriesAreLeftOutWithAWarning) {
  Logger log;
  log.set_stderr_enabled(false);
  Value t = record({{1, 1}, {2, kNaN}, {3, 3}, {"n", kNaN}, {"k", "v"}});
  // The NaN under key 2 ends the positional run, so 3 is written with its index. Closing the gap
  // would move it to index 2 when read back.
  EXPECT_EQ(serialize(t, &log), R"(return {1, [3] = 3, k = "v"})");
  // One warning for key 2 and one for "n": the entry that ends the run must not be reported twice.
  EXPECT_EQ(log.count("[engine]", LogLevel::Warning), 2u);
  EXPECT_EQ(log.count("[engine]", LogLevel::Error), 0u);
}

TEST(TableText, NilValuesInATableAreLeftOut) {
  Value t = Value::table();
  // set would drop a nil, so these entries are placed in the map directly. The nil under key 1
  // ends the run before it starts, which is why 2 is written as "[2] = 2".
  t.table_ptr()->emplace(Key(1), Value());
  t.table_ptr()->emplace(Key(2), Value(2));
  t.table_ptr()->emplace(Key("gone"), Value());
  EXPECT_EQ(serialize(t), "return {[2] = 2}");
}

// A record written field by field reads exactly as the table of the same fields written
// whole: names in bytewise order whatever order they are given in, names that are not
// plain written in brackets, nil fields left out, NaN fields left out with the same
// warning, nested tables and escapes the same, and a nested NaN key refused by both.
TEST(TableText, FieldsAreWrittenAsTheTableOfTheSameFields) {
  Value nested = record({{1, Value("a")}, {"x", Value(0.5)}});
  Value bad = Value::table();
  bad.set(Key(kNaN), Value(1));
  const Value nil;
  // Keeps the fields as a list rather than a table, so that their given order and the nil ones are
  // still there for serialize_fields.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Value>> fields;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"unsorted names",
       {{"itemstring", Value("vkr_core:dirt 5")},
        {"age", Value(12.25)},
        {"_flowing", Value(false)}}},
      {"nil fields", {{"b", nil}, {"a", Value(true)}, {"c", nil}}},
      {"only nil", {{"a", nil}}},
      {"names in brackets", {{"a b", Value(1)}, {"1x", Value(2)}, {"", Value(3)}, {"z", Value(4)}}},
      {"NaN value", {{"age", Value(kNaN)}, {"x", Value(-0.0)}}},
      {"escapes and infinities", {{"s", Value(all_bytes())}, {"n", Value(kInf)}}},
      {"nested table", {{"always_collect", nested}, {"_removed", Value(true)}}},
      {"nested NaN key", {{"t", bad}, {"a", Value(1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value whole = Value::table();
    std::vector<NamedField> fields;
    for (const auto& [name, v] : c.fields) {
      if (!v.is_nil()) whole.set(std::string_view(name), v);
      // Stores a pointer to the value inside the case, which outlives the call below.
      fields.push_back({name, &v});
    }
    // Separate loggers, so that the lines from the two ways of writing can be compared one by one.
    Logger by_table, by_fields;
    const std::optional<std::string> expected = serialize(whole, &by_table);
    // For the nested NaN key both results are absent, and two absent optionals compare equal.
    EXPECT_EQ(serialize_fields(fields, &by_fields), expected);
    // The loop reads both lists by one index, so their sizes must match first.
    ASSERT_EQ(by_fields.lines().size(), by_table.lines().size());
    for (size_t i = 0; i < by_table.lines().size(); ++i)
      EXPECT_EQ(by_fields.lines()[i].text, by_table.lines()[i].text);
  }
  // Beyond the short list kept on the stack.
  std::vector<Value> values;
  // Forty fields exceed the 32 pointers kept on the stack, so this takes the path through the
  // vector.
  for (int i = 0; i < 40; ++i) values.emplace_back(i);
  std::vector<std::string> names;
  // Names run from f39 down to f0, so the list needs real sorting. The order is bytewise, not
  // numeric: "f10" comes before "f2".
  for (int i = 39; i >= 0; --i) names.push_back("f" + std::to_string(i));
  Value whole = Value::table();
  std::vector<NamedField> fields;
  for (int i = 0; i < 40; ++i) {
    whole.set(std::string_view(names[i]), values[i]);
    // Both vectors are complete by now. Growing values after taking these addresses could move its
    // elements and leave the pointers dangling.
    fields.push_back({names[i], &values[i]});
  }
  EXPECT_EQ(serialize_fields(fields), serialize(whole));
}

}  // namespace
}  // namespace engine
