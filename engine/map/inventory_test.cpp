/*
 * Exercises list handling, change reports, the item operations and both stored forms of an
 * inventory. Inventories are built from item strings with with_list and read back as strings with
 * slots, so cases and expectations share one notation. The tests of refused input start from known
 * contents, or from an empty inventory, and check that these are still there afterwards. A
 * registry is set up only where add_item or room_for_item needs stack maxima.
 */
#include "engine/map/inventory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {
namespace {

// A registry with a few items: stones stack to 99 (the default), pebbles to 5, a tool to 1.
struct Items {
  // Must stay declared before reg, which is constructed with it: members are initialised in the
  // order of declaration.
  Logger log;
  Registry reg{log};
  Items() {
    log.set_stderr_enabled(false);
    reg.set_current_package("t");
    NodeDef stone;
    stone.name = "t:stone";
    reg.register_block(stone);
    ItemDef pebble;
    pebble.name = "t:pebble";
    pebble.stack_max = 5;
    reg.register_craft_item(pebble);
    ItemDef pick;
    // No stack_max is set here; that a tool stacks to one comes from its registration, and the
    // case of two picks relies on it.
    pick.name = "t:pick";
    reg.register_tool(pick);
  }
};

// Slots as item strings ("" for empty), for compact expectations.
std::vector<std::string> slots(const Inventory& inv, const std::string& list) {
  std::vector<std::string> out;
  for (const ItemStack& s : inv.get_list(list)) out.push_back(s.is_empty() ? "" : s.to_string());
  return out;
}

// The size is set first because set_stack refuses a list that does not exist. The result of
// set_stack is not checked, so an item it refused would show up as an empty slot.
Inventory with_list(const std::vector<std::string>& items, const std::string& list = "main") {
  Inventory inv;
  inv.set_size(list, static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i)
    inv.set_stack(list, static_cast<int>(i), ItemStack::from_string(items[i]));
  return inv;
}

TEST(Inventory, SizesIndicesAndLists) {
  Inventory inv = with_list({"t:stone 3", "t:pebble 2", "t:stone"});
  inv.set_size("main", 2);  // shrinking drops the stacks past n
  EXPECT_EQ(slots(inv, "main"), (std::vector<std::string>{"t:stone 3", "t:pebble 2"}));
  inv.set_size("main", 4);  // growing keeps the others
  EXPECT_EQ(slots(inv, "main"), (std::vector<std::string>{"t:stone 3", "t:pebble 2", "", ""}));
  EXPECT_TRUE(inv.get_stack("main", -1).is_empty());
  // With four slots the last index is 3, so 4 is the first one out of range.
  EXPECT_TRUE(inv.get_stack("main", 4).is_empty());
  EXPECT_FALSE(inv.set_stack("main", 4, ItemStack("t:stone")));
  EXPECT_FALSE(inv.set_stack("nope", 0, ItemStack("t:stone")));
  EXPECT_EQ(inv.get_size("nope"), 0);
  EXPECT_TRUE(inv.is_empty("nope"));

  // set_list keeps the size of an existing list and creates a missing one with the given size.
  inv.set_list("main", {ItemStack("t:pick"), ItemStack(), ItemStack("t:stone", 9),
                        ItemStack("t:stone"), ItemStack("t:stone")});
  // Five stacks went into a list of four slots, so the fifth is dropped; the empty second one
  // clears the pebbles that were there.
  EXPECT_EQ(slots(inv, "main"), (std::vector<std::string>{"t:pick", "", "t:stone 9", "t:stone"}));
  inv.set_list("craft", {ItemStack("t:stone")});
  EXPECT_EQ(inv.get_size("craft"), 1);
  EXPECT_EQ(inv.lists(), (std::vector<std::string>{"main", "craft"}));
  inv.remove_list("main");
  EXPECT_EQ(inv.lists(), (std::vector<std::string>{"craft"}));
}

// Three reports are expected from four calls: the creation, the stack and the width. The repeated
// set_size must neither report nor raise the revision.
TEST(Inventory, ChangesAreCountedAndReported) {
  Inventory inv;
  std::vector<std::string> seen;
  inv.set_on_change([&](const std::string& list) { seen.push_back(list); });
  inv.set_size("a", 2);
  // Taken after the list is created, so that the next check isolates the repeated set_size.
  const uint64_t r = inv.revision();
  inv.set_size("a", 2);  // no change
  EXPECT_EQ(inv.revision(), r);
  inv.set_stack("a", 1, ItemStack("t:stone"));
  inv.set_width("a", 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "a"}));
  EXPECT_GT(inv.revision(), r);
}

// One call of add_item: the slots before, the stack added, the slots after and what is left over.
// An empty leftover also means that room_for_item must say yes.
struct AddCase {
  std::vector<std::string> before;
  std::string add;
  std::vector<std::string> after;
  std::string leftover;
};

TEST(Inventory, AddItemFillsMatchingStacksFirstThenEmptySlots) {
  Items items;
  // In the second case 9 pebbles meet a stack of 4 with a maximum of 5: one tops up the first
  // slot, 5 fill the next and 3 go into the last. In the third case the other slot holds stone, so
  // only one pebble fits and 8 come back.
  const std::vector<AddCase> cases = {
      // The matching stack in a later slot is filled before the empty first slot.
      {{"", "t:stone 98"}, "t:stone 3", {"t:stone 2", "t:stone 99"}, ""},
      {{"t:pebble 4", "", ""}, "t:pebble 9", {"t:pebble 5", "t:pebble 5", "t:pebble 3"}, ""},
      {{"t:pebble 4", "t:stone"}, "t:pebble 9", {"t:pebble 5", "t:stone"}, "t:pebble 8"},
      // Tools stack to one; different wear never stacks.
      {{"t:pick", ""}, "t:pick", {"t:pick", "t:pick"}, ""},
      {{"t:pebble 1 7", ""}, "t:pebble 2", {"t:pebble 1 7", "t:pebble 2"}, ""},
      {{"t:stone 99"}, "t:stone", {"t:stone 99"}, "t:stone"},
  };
  for (const AddCase& c : cases) {
    Inventory inv = with_list(c.before);
    ItemStack left = inv.add_item(items.reg, "main", ItemStack::from_string(c.add));
    EXPECT_EQ(slots(inv, "main"), c.after) << c.add;
    EXPECT_EQ(left.is_empty() ? "" : left.to_string(), c.leftover) << c.add;
    // Needs its own inventory, since add_item has already changed the first one.
    Inventory fresh = with_list(c.before);
    EXPECT_EQ(fresh.room_for_item(items.reg, "main", ItemStack::from_string(c.add)),
              c.leftover.empty())
        << c.add;
    EXPECT_EQ(slots(fresh, "main"), c.before) << "room_for_item changed the list";
  }
  Inventory inv;
  // Without a list nothing can be placed, so the whole stack comes back.
  EXPECT_EQ(inv.add_item(items.reg, "missing", ItemStack("t:stone", 2)).get_count(), 2);
}

TEST(Inventory, ContainsAndRemoveFromTheLastSlotBackwards) {
  // Has the same item name as the plain stones and differs only by metadata, which lets the test
  // tell matching by name from matching by metadata.
  ItemStack named("t:stone", 1);
  named.meta().set_string("name", "Rocky");
  Inventory inv = with_list({"t:stone 3", "", "t:stone 2", "t:pebble"});
  inv.set_stack("main", 1, named);

  // The stones in slots 0, 1 and 2 number 3 + 1 + 2 = 6, so 6 is the largest request that
  // succeeds.
  EXPECT_TRUE(inv.contains_item("main", ItemStack("t:stone", 6)));
  EXPECT_FALSE(inv.contains_item("main", ItemStack("t:stone", 7)));
  EXPECT_TRUE(inv.contains_item("main", named, true));
  ItemStack two_named = named;
  two_named.set_count(2);
  EXPECT_FALSE(inv.contains_item("main", two_named, true));  // only one with that metadata
  EXPECT_TRUE(inv.contains_item("main", two_named, false));
  EXPECT_FALSE(inv.contains_item("other", ItemStack("t:stone")));

  // The request carries no metadata, so the named stone counts as a match like the plain ones.
  ItemStack removed = inv.remove_item("main", ItemStack("t:stone", 3));
  EXPECT_EQ(removed.get_count(), 3);
  EXPECT_EQ(removed.get_name(), "t:stone");
  // Slot 2 (2 items) first, then the named stone of slot 1.
  EXPECT_EQ(inv.get_stack("main", 2).get_count(), 0);
  EXPECT_TRUE(inv.get_stack("main", 1).is_empty());
  EXPECT_EQ(inv.get_stack("main", 0).get_count(), 3);

  // With metadata only equal metadata is taken.
  inv.set_stack("main", 1, named);
  EXPECT_EQ(inv.remove_item("main", named).get_count(), 1);
  EXPECT_EQ(inv.get_stack("main", 0).get_count(), 3);
  // Slot 0 still holds three plain stones, yet none is taken for a request with metadata.
  EXPECT_TRUE(inv.remove_item("main", named).is_empty());
}

TEST(Inventory, TableFormRoundTrip) {
  // Wear, quotes and a line break check that the item string carries everything through the table
  // form.
  ItemStack book("t:stone", 2, 5);
  book.meta().set_string("title", "a \"quoted\"\nline");
  Inventory inv = with_list({"t:stone 3", ""});
  inv.set_size("craft", 3);
  // Comes after set_size, since a width for a missing list is ignored.
  inv.set_width("craft", 3);
  inv.set_stack("craft", 2, book);

  Value t = inv.to_table();
  EXPECT_EQ(t.get("main").get(1).as_string(), "t:stone 3");
  EXPECT_EQ(t.get("main").get(2).as_string(), "");
  // Only lists with a width other than 0 are entered here, so "main" has no entry and must read
  // back as 0.
  EXPECT_EQ(t.get("__width").get("craft").as_number(), 3);

  Inventory back;
  ASSERT_TRUE(back.from_table(t));
  EXPECT_EQ(back.get_list("main"), inv.get_list("main"));
  EXPECT_EQ(back.get_list("craft"), inv.get_list("craft"));
  EXPECT_EQ(back.get_width("craft"), 3);
  EXPECT_EQ(back.get_width("main"), 0);
}

// "air", "ignore" and "unknown" are blocks, not items: every write of a stack of them is
// refused with nothing changed, and a stored one reads as an empty slot.
TEST(Inventory, WritesOfReservedNamesAreRefused) {
  Items items;
  // Gives the three writing calls one signature, so that each reserved name runs through all of
  // them.
  struct Write {
    const char* what;
    std::function<bool(Inventory&, const ItemStack&)> write;  // true: the write was taken
  };
  const Write writes[] = {
      {"set_stack", [](Inventory& inv, const ItemStack& s) { return inv.set_stack("main", 1, s); }},
      {"set_list",
       [](Inventory& inv, const ItemStack& s) {
         // The first stack is acceptable and would replace the pebbles in slot 0, so a list
         // written before the check of the second stack would show.
         return inv.set_list("main", {ItemStack("t:stone"), s});
       }},
      {"add_item",
       [&items](Inventory& inv, const ItemStack& s) {
         // add_item refuses by handing back the stack as it was, so anything else counts as a
         // write that was taken.
         return !(inv.add_item(items.reg, "main", s) == s);
       }},
  };
  for (const char* name : {"air", "ignore", "unknown"}) {
    for (const Write& w : writes) {
      SCOPED_TRACE(std::string(w.what) + " " + name);
      // The empty middle slot gives each write a place to go, so a refusal cannot come from a lack
      // of room.
      Inventory inv = with_list({"t:pebble 2", "", "t:stone"});
      const std::string before = inv.serialize();
      // The revision is compared as well as the contents, since a refused write must not count as
      // a change.
      const uint64_t revision = inv.revision();
      EXPECT_FALSE(w.write(inv, ItemStack(name, 5)));
      EXPECT_EQ(inv.serialize(), before);
      EXPECT_EQ(inv.revision(), revision);
    }
    SCOPED_TRACE(std::string("stored ") + name);
    Value t = with_list({"t:stone"}).to_table();
    // Adds a second entry after the stone, so the expected list has two slots with the last one
    // empty.
    t.get("main").set(Key(2.0), Value(std::string(name) + " 3"));
    Inventory from_table;
    ASSERT_TRUE(from_table.from_table(t));
    EXPECT_EQ(slots(from_table, "main"), (std::vector<std::string>{"t:stone", ""}));
    Inventory stored = with_list({"t:stone", "t:pebble"});
    std::string text = stored.serialize();
    // The exact stored form of the second slot. It is replaced by a reserved name with its own
    // correct length, such as "3:air", so the text stays well formed and only the name is put to
    // the test.
    const std::string pebble = "8:t:pebble\n";
    text.replace(text.find(pebble), pebble.size(),
                 std::to_string(std::strlen(name)) + ":" + name + "\n");
    Inventory from_text;
    ASSERT_TRUE(from_text.deserialize(text));
    EXPECT_EQ(slots(from_text, "main"), (std::vector<std::string>{"t:stone", ""}));
  }
}

TEST(Inventory, MalformedTablesChangeNothing) {
  auto list = [](std::vector<Value> v) { return Value::list(std::move(v)); };
  // Builds a table with a single entry.
  auto rec = [](const char* k, Value v) {
    Value t = Value::table();
    t.set(Key(k), std::move(v));
    return t;
  };
  // Has two entries, at 1 and 3, so it is not a plain list from 1 to n.
  Value gap = Value::table();
  gap.set(Key(1), Value("t:stone"));
  gap.set(Key(3), Value("t:stone"));
  // In order: no table at all, a list that is no table, an item that is no string, an item string
  // that does not parse, a gap, a fractional width, a width without its list, and a list under a
  // number instead of a name.
  const std::vector<Value> bad = {
      Value("main"),
      rec("main", Value("t:stone")),
      rec("main", list({Value(3)})),
      rec("main", list({Value("t:stone -1")})),
      rec("main", gap),
      [&] {
        Value t = rec("main", list({Value("")}));
        t.set(Key("__width"), rec("main", Value(1.5)));
        return t;
      }(),
      [&] {
        Value t = rec("main", list({Value("")}));
        t.set(Key("__width"), rec("other", Value(2)));
        return t;
      }(),
      [] {
        Value t = Value::table();
        t.set(Key(1), Value::list({}));
        return t;
      }(),
  };
  for (const Value& t : bad) {
    // Starts with contents, so that a partly applied table would be noticed.
    Inventory inv = with_list({"t:stone 4"});
    EXPECT_FALSE(inv.from_table(t));
    EXPECT_EQ(slots(inv, "main"), (std::vector<std::string>{"t:stone 4"}));
  }
}

TEST(Inventory, StorageTextRoundTripAndDamage) {
  ItemStack odd("t:stone", 7, 100);
  // The length is given explicitly because the text contains a zero byte, which would otherwise
  // end it. The line break, colon and quote check that stored strings are read by length and not
  // by searching.
  odd.meta().set_string("note", std::string("a\nb\0c:\"", 7));
  Inventory inv = with_list({"t:stone 3", "", "t:pick 1 65535"});
  inv.set_size(std::string("we:ird\nname", 11), 2);
  inv.set_stack(std::string("we:ird\nname", 11), 1, odd);
  inv.set_width("main", 3);
  // A list without slots must survive too; it is stored as a single line.
  inv.set_size("empty", 0);

  const std::string text = inv.serialize();
  Inventory back;
  ASSERT_TRUE(back.deserialize(text));
  EXPECT_EQ(back.lists(), inv.lists());
  for (const std::string& l : inv.lists()) {
    EXPECT_EQ(back.get_list(l), inv.get_list(l)) << l;
    EXPECT_EQ(back.get_width(l), inv.get_width(l)) << l;
  }

  // Every truncation and a few damaged forms are refused and change nothing.
  for (size_t n = 0; n < text.size(); ++n) {
    Inventory probe = with_list({"t:stone"});
    EXPECT_FALSE(probe.deserialize(text.substr(0, n))) << n;
    EXPECT_EQ(probe.get_size("main"), 1);
  }
  // In order: an extra byte at the end, a different header, a list count the remaining bytes
  // cannot hold, an item of correct length that does not parse, a length of 99 reaching past the
  // end, and two lists of the same name.
  for (const std::string& bad :
       {text + "x", std::string("inventory 2\n0\n"), std::string("inventory 1\n99999999\n"),
        std::string("inventory 1\n1\n1 0 4:main\n9:t:stone x\n"),
        std::string("inventory 1\n1\n1 0 4:main\n99:t:stone\n"),
        std::string("inventory 1\n2\n0 0 1:a\n0 0 1:a\n")}) {
    Inventory probe;
    EXPECT_FALSE(probe.deserialize(bad)) << bad;
    EXPECT_TRUE(probe.empty());
  }
}

}  // namespace
}  // namespace engine
