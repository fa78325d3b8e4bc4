// Forms read as text: each kind of element as a person reads it, in reading order, with
// the items of the lists a form shows.
#include "app/form_text.h"

#include <gtest/gtest.h>

#include "engine/map/inventory.h"

namespace quarry {
namespace {

using Lines = std::vector<std::string>;

// Parses the text and prints it in one go. The default context has neither a block nor a reader of
// inventories, which is enough for forms without lists.
Lines read(const std::string& text, const FormContext& ctx = {}) {
  return readable_form(engine::parse_form(text), ctx);
}

TEST(FormText, EachKindOfElement) {
  struct Case {
    const char* what;
    std::string text;
    Lines printed;
  };
  // Some rows depend on how C++ reads them. "\\[" puts a backslash before the bracket in the form
  // text, which makes it plain text, and the printed line shows the bracket alone. The literal is
  // split after \x07 because b and e are hex digits and would be taken into the escape. In the
  // last row the button comes first with y 0; the two labels share y 2, so x 0 goes before x 5.
  // The 2 in the tabs, text list and table rows picks the second entry, as the count starts at 1.
  const Case cases[] = {
      {"a label, a line of text each", "label[0,0;Two\nlines]", {"  Two", "  lines"}},
      {"a button", "button[0,0;2,1;go;Go on]", {"  [go] Go on"}},
      {"an exit button", "exitbutton[0,0;2,1;close;Close]", {"  [close] Close (closes the form)"}},
      {"an image button without a label shows its image",
       "imagebutton[0,0;1,1;book.png;guide;]",
       {"  [guide] book.png"}},
      {"an image button without a label shows its tooltip instead",
       "imagebutton[0,0;1,1;book.png;guide;]tooltip[guide;Recipe book]",
       {"  [guide] Recipe book"}},
      {"an image button with a label shows the label only",
       "exitimagebutton[0,0;1,1;book.png;guide;Guide]",
       {"  [guide] Guide (closes the form)"}},
      {"an item button", "itembutton[0,0;1,1;pkg:stone;pick;]", {"  [pick] pkg:stone"}},
      {"a field: its label, then name and value",
       "field[0,0;4,1;text;Enter sign text:;hello]",
       {"  Enter sign text:", "  text: hello"}},
      {"a field without a label", "field[0,0;4,1;q;;]", {"  q: "}},
      {"a text area of several lines",
       "textarea[0,0;4,2;note;;one\ntwo]",
       {"  note: one", "    two"}},
      {"a read-only text area is text", "textarea[0,0;4,2;;Help;Read me]", {"  Help", "  Read me"}},
      {"an image",
       "image[0,0;1,1;fire.png^\\[lowpart:50:fg.png]",
       {"  image fire.png^[lowpart:50:fg.png"}},
      {"an item image", "itemimage[0,0;1,1;pkg:stone]", {"  item pkg:stone"}},
      {"a check box", "checkbox[0,0;loud;Loud sounds;true]", {"  [loud] Loud sounds: true"}},
      {"tabs", "tabs[0,0;tab;One,Two;2;false;true]", {"  tab (tabs): 1 One | 2 Two (current)"}},
      {"a text list",
       "textlist[0,0;3,3;pick;Apple,Pear;2;false]",
       {"  pick (list):", "    1: Apple", "    2: Pear (selected)"}},
      {"a table takes its columns from tablecols",
       "tablecols[text;text]table[0,0;4,4;t;a,b,c,d;2]",
       {"  t (table):", "    1: a | b", "    2: c | d (selected)"}},
      {"a tooltip under its element",
       "button[0,0;1,1;b;B]tooltip[b;Press it]",
       {"  [b] B", "    tooltip: Press it"}},
      {"a tooltip area", "tooltiparea[0,0;1,1;Hover here]", {"  tooltip area: Hover here"}},
      {"what is only looks prints nothing",
       "size[4,4]noprefix[]backdrop[#000;false]bgimage[0,0;4,4;bg.png;true]"
       "slotcolors[#000;#111;#222;#333;#444]box[0,0;1,1;#fff]ring[current_player;main]",
       {}},
      {"an element of an unknown kind as its text", "sparkle[1,2;3]", {"  sparkle[1,2;3]"}},
      {"colour escapes go, control bytes show as '?'",
       "label[0,0;\x1b(c:#ff0000)Red\x1b(c:) and\x07"
       "bell]",
       {"  Red and?bell"}},
      {"reading order: by row, then by column",
       "label[5,2;third]label[0,2;second]button[3,0;1,1;b;first]",
       {"  [b] first", "  second", "  third"}},
  };
  // The row's description is printed on a failure, and the rows after it still run.
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.printed) << c.what;
}

// A list names where it lives as the console's requests do, says how many slots it shows
// and lists the stacks in them; the block of a stored form stands for current_block.
TEST(FormText, ListsShowTheirStacks) {
  engine::Inventory block_inv, player_inv;
  block_inv.set_size("src", 1);
  block_inv.set_stack("src", 0, engine::ItemStack("pkg:ore", 3));
  // 32 slots are fewer than the 36 that a 9 by 3 view from slot 9 would reach, so that row tests
  // the cut to 23.
  player_inv.set_size("main", 32);
  // Slot 2 lies in the first row of nine, slots 0 to 8, and slot 9 just behind it, so the two
  // views of this list show one stack each and not the same one.
  player_inv.set_stack("main", 2, engine::ItemStack("pkg:dirt", 5));
  player_inv.set_stack("main", 9, engine::ItemStack("pkg:coal", 1));
  FormContext ctx;
  ctx.player = "ana";
  ctx.block = engine::v3i{-9, 2, -9};
  // Captures the two inventories by reference and returns pointers to them; they are declared
  // before ctx and outlive the calls below.
  ctx.inventory = [&](const engine::InventoryLocation& loc) -> const engine::Inventory* {
    using Kind = engine::InventoryLocation::Kind;
    if (loc.kind == Kind::Block && loc.pos == engine::v3i{-9, 2, -9}) return &block_inv;
    // The viewing player can be named in two ways, and both must lead to the same inventory. The
    // printed name is player:main for both.
    if (loc.kind == Kind::CurrentPlayer || (loc.kind == Kind::Player && loc.name == "ana"))
      return &player_inv;
    // Null is how a reader says that the player can't see an inventory; the list then prints as
    // not there.
    return nullptr;
  };
  struct Case {
    const char* what;
    std::string text;
    Lines printed;
  };
  // The first two rows reach one block by two routes, current_block and its position, and must
  // print the same. The last two both end in "(not there)" for different reasons: the reader
  // returns null for standalone:bag, while the block's inventory is found but has no list named
  // fuel. There the slot count is the form's own width times height, 2 by 1 and 1 by 1, as there
  // is no list to measure.
  const Case cases[] = {
      {"the stored form's block",
       "list[current_block;src;0,0;1,1;]",
       {"  list block:(-9,2,-9):src 1 slot", "    0: pkg:ore 3"}},
      {"a block named by its position",
       "list[block:(-9,2,-9);src;0,0;1,1;]",
       {"  list block:(-9,2,-9):src 1 slot", "    0: pkg:ore 3"}},
      {"the player's own list from a start index",
       "list[current_player;main;0,0;9,3;9]",
       {"  list player:main 23 slots from 9", "    9: pkg:coal"}},
      {"the first row of the player's list",
       "list[player:ana;main;0,0;9,1;]",
       {"  list player:main 9 slots", "    2: pkg:dirt 5"}},
      {"a list the form cannot reach",
       "list[standalone:bag;main;0,0;2,1;]",
       {"  list detached:bag:main 2 slots (not there)"}},
      {"a list its inventory does not hold",
       "list[current_block;fuel;0,0;1,1;]",
       {"  list block:(-9,2,-9):fuel 1 slot (not there)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text, ctx), c.printed) << c.what;
}

}  // namespace
}  // namespace quarry
