/*
 * Tests the item string in both directions, then the stack operations and the typed metadata
 * reads. The string tests compare exact text as well as round trips, since a matching error in
 * writer and parser would pass a round trip alone. The stack tests concentrate on the borders
 * where a stack becomes empty.
 */
#include "engine/core/item_stack.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Takes the stack by value, so a case table can build a stack with metadata in one expression.
ItemStack with_meta(ItemStack s,
                    std::initializer_list<std::pair<const char*, const char*>> fields) {
  for (const auto& [k, v] : fields) s.meta().set_string(k, v);
  return s;
}

TEST(ItemStringTest, WritesOnlyTheFieldsThatAreNeeded) {
  struct Case {
    ItemStack stack;
    const char* text;
  };
  // Each row adds one need: a count other than 1, then wear, which forces the count out, then
  // metadata, which forces both. The inner quotes are escaped because the table text sits inside a
  // string literal.
  const Case cases[] = {
      {ItemStack(), ""},
      {ItemStack("pkg:a"), "pkg:a"},
      {ItemStack("pkg:a", 5), "pkg:a 5"},
      {ItemStack("pkg:pick", 1, 300), "pkg:pick 1 300"},
      {with_meta(ItemStack("pkg:a"), {{"k", "v"}}), "pkg:a 1 0 \"return {k = \\\"v\\\"}\""},
      {with_meta(ItemStack("vkr_books:written_book"), {{"author", "ana"}, {"title", "Log"}}),
       "vkr_books:written_book 1 0 \"return {author = \\\"ana\\\", title = \\\"Log\\\"}\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.stack.to_string(), c.text);
    EXPECT_EQ(ItemStack::from_string(c.text), c.stack) << c.text;
  }
}

TEST(ItemStringTest, MetadataWithAnyBytesRoundTrips) {
  ItemStack s("pkg:book", 3, 65535);
  // Quotes, newline, tab and backslash all have to survive two levels of quoting.
  s.meta().set_string("text", "a \"quoted\" line\nsecond\tline \\ end");
  s.meta().set_string("with space", "x");
  // The explicit length is needed, since construction from a plain C string would stop at the zero
  // byte.
  s.meta().set_string("nul", std::string("a\0b", 3));
  s.meta().set_legacy_text("legacy");
  std::string text = s.to_string();
  // The newline in the metadata must be written as an escape, keeping the item string on one line.
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  auto back = ItemStack::parse(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(*back, s);
  EXPECT_EQ(back->meta().get_string("nul"), std::string("a\0b", 3));
  EXPECT_EQ(back->meta().get_legacy_text(), "legacy");
  EXPECT_EQ(back->get_wear(), 65535);
}

TEST(ItemStringTest, BlanksAroundAndBetweenFieldsAreAccepted) {
  EXPECT_EQ(ItemStack::from_string("  pkg:a 3  "), ItemStack("pkg:a", 3));
  EXPECT_EQ(ItemStack::from_string("pkg:a  3"), ItemStack("pkg:a", 3));
  auto empty = ItemStack::parse("   ");
  // Blank text is a valid empty stack, so parse returns a value here, unlike for malformed text.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->is_empty());
}

TEST(ItemStringTest, MalformedTextGivesTheEmptyStack) {
  // The rows follow the field order: bad counts, bad wear, then bad metadata. The last group
  // covers an unclosed literal, a literal whose content is no table text, text after the literal,
  // a nested table, a call and a bare table; the final row has quotes in the name.
  const char* cases[] = {
      "pkg:a 0",
      "pkg:a -1",
      "pkg:a +2",
      "pkg:a x",
      "pkg:a 1.5",
      "pkg:a 99999999999",
      "pkg:a 1 65536",
      "pkg:a 1 -1",
      "pkg:a 1 0x10",
      "pkg:a 1 0 junk",
      "pkg:a 1 0 \"unterminated",
      "pkg:a 1 0 \"return {\"",
      "pkg:a 1 0 \"return {k = 1}\" extra",
      "pkg:a 1 0 \"return {k = {1}}\"",
      "pkg:a 1 0 \"return os.exit()\"",
      "pkg:a 1 0 {}",
      "\"pkg:a\"",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(ItemStack::parse(text).has_value()) << text;
    // from_string hides the failure as an empty stack, so only parse can tell malformed text from
    // empty text.
    EXPECT_TRUE(ItemStack::from_string(text).is_empty()) << text;
  }
}

TEST(ItemStackTest, CountRulesKeepEmptyStacksNameless) {
  ItemStack s("pkg:a", 5);
  s.set_count(0);
  EXPECT_TRUE(s.is_empty());
  EXPECT_EQ(s.get_name(), "");
  s.set_count(4);  // nothing to count
  EXPECT_TRUE(s.is_empty());
  // Naming an empty stack yields one item; the earlier set_count(4) left no trace.
  s.set_name("pkg:b");
  EXPECT_EQ(s, ItemStack("pkg:b", 1));
  EXPECT_TRUE(ItemStack("", 5).is_empty());
  EXPECT_TRUE(ItemStack("pkg:a", -3).is_empty());
  ItemStack worn("pkg:a", 1, 7);
  worn.set_name("");
  EXPECT_EQ(worn, ItemStack());
}

TEST(ItemStackTest, TakeAndPeek) {
  ItemStack s = with_meta(ItemStack("pkg:a", 5, 2), {{"k", "v"}});
  // Asking for more than the stack holds is capped at 5, and peek leaves the source unchanged.
  ItemStack peeked = s.peek(9);
  EXPECT_EQ(peeked.get_count(), 5);
  EXPECT_EQ(s.get_count(), 5);
  ItemStack taken = s.take(2);
  EXPECT_EQ(taken.get_count(), 2);
  EXPECT_EQ(taken.get_wear(), 2);
  EXPECT_EQ(taken.meta().get_string("k"), "v");
  EXPECT_EQ(s.get_count(), 3);
  EXPECT_TRUE(s.take(0).is_empty());
  EXPECT_EQ(s.take(10).get_count(), 3);
  EXPECT_TRUE(s.is_empty());
  // Taking the last items also removes the name, not just the count.
  EXPECT_EQ(s.get_name(), "");
}

TEST(ItemStackTest, AddWearBreaksOnlyAbove65535) {
  struct Case {
    uint16_t wear;
    double amount;
    bool broke;
    uint16_t after;
  };
  // The pairs 535 and 536 on 65000 sit on either side of the limit. A broken stack reads wear 0
  // because it was cleared, while 10 - 30 stops at 0 without breaking.
  const Case cases[] = {
      {65000, 535, false, 65535}, {65535, 0, false, 65535}, {65535, 1, true, 0},
      {65000, 536, true, 0},      {100, 0.99, false, 100},  {100, 10.7, false, 110},
      {100, -30, false, 70},      {10, -30, false, 0},
  };
  for (const Case& c : cases) {
    ItemStack s("pkg:pick", 1, c.wear);
    EXPECT_EQ(s.add_wear(c.amount), c.broke) << c.wear << " + " << c.amount;
    EXPECT_EQ(s.is_empty(), c.broke);
    EXPECT_EQ(s.get_wear(), c.after);
  }
  ItemStack empty;
  // An amount above the limit still returns false, as an empty stack has nothing to break.
  EXPECT_FALSE(empty.add_wear(70000));
}

TEST(ItemStackTest, StackingNeedsEqualNameWearAndMetadata) {
  ItemStack a("pkg:a", 3);
  EXPECT_TRUE(a.item_can_stack(ItemStack("pkg:a", 10)));
  EXPECT_FALSE(a.item_can_stack(ItemStack("pkg:b", 1)));
  EXPECT_FALSE(a.item_can_stack(ItemStack("pkg:a", 1, 1)));
  // Equal name and wear are not enough: text under the empty key is metadata too and blocks
  // stacking.
  EXPECT_FALSE(a.item_can_stack(with_meta(ItemStack("pkg:a"), {{"", "legacy"}})));
  EXPECT_TRUE(a.item_can_stack(ItemStack()));
}

TEST(ItemMetaTest, TypedReadsOfUnreadableTextGiveZero) {
  ItemMeta m;
  m.set_int("n", -42);
  m.set_float("f", 0.5);
  // A leading number does not count: the whole text must be a decimal, so "12abc" reads as 0.
  m.set_string("junk", "12abc");
  EXPECT_EQ(m.get_int("n"), -42);
  EXPECT_EQ(m.get_string("f"), "0.5");
  EXPECT_EQ(m.get_float("f"), 0.5);
  EXPECT_EQ(m.get_int("junk"), 0);
  EXPECT_EQ(m.get_float("junk"), 0);
  EXPECT_EQ(m.get_int("missing"), 0);
  m.set_string("n", "");
  EXPECT_FALSE(m.contains("n"));
  // By now the map holds only "f" and "junk", and both must come back unchanged.
  EXPECT_EQ(ItemMeta::from_text(m.to_text()), m);
  // Well-formed text that yields a number is refused just like the unclosed table, because
  // metadata has to be a table.
  EXPECT_FALSE(ItemMeta::from_text("return 5"));
  EXPECT_FALSE(ItemMeta::from_text("return {"));
}

}  // namespace
}  // namespace engine
