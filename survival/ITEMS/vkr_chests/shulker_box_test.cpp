/*
 * Follows a shulker box through its changes between block and item: placing, digging, explosions,
 * pistons, dyeing, dispensers and a restart. The contents are a block inventory while the box
 * stands and a text in the item's metadata while it is carried, and most tests compare one form
 * with the other. three_slots and three_slots_text describe the same contents in both forms and
 * must change together. The fixtures build a small stone floor with a player, and derived ones add
 * creative mode or a dispenser. Tests that loop over cases clear the cells and dropped items
 * between rounds, because the rounds share one world.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/signal_scene.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;

constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kDiamond = "vkr_core:diamond";

std::string box(std::string_view colour) { return shulker_box_name(colour); }

// The dyes are not part of the game yet: stand-ins of two of them.
engine::PackageSpec dye_standins() {
  return engine::testing::test_package("test_shulker_dyes", [](engine::Server& s) {
    for (const char* name : {"vkr_dye:red", "vkr_dye:blue"}) {
      if (s.registry().item(name)) continue;
      engine::ItemDef dye;
      // The names carry the prefix of another package than the one registering them, hence the
      // leading colon.
      dye.name = std::string(":") + name;
      s.registry().register_craft_item(dye);
    }
  });
}

// Slots 1, 5 and 27 of a box.
std::vector<ItemStack> three_slots() {
  // The vector starts with 27 empty stacks. The indexes count from 0, so slots 1, 5 and 27 are 0,
  // 4 and 26: the first, one in the middle and the last.
  std::vector<ItemStack> slots(kShulkerBoxSize);
  slots[0] = ItemStack(kDirt, 3);
  slots[4] = ItemStack(kStone);
  slots[26] = ItemStack(kDiamond, 64);
  return slots;
}
// Three entries more than a box has slots, to show that the surplus is dropped. The comma after
// the last entry is valid in table text.
std::string thirty_dirt() {
  std::string text = "return {";
  for (int i = 0; i < 30; ++i) text += "\"vkr_core:dirt\", ";
  return text + "}";
}
// The item strings of a list, for readable comparisons.
std::vector<std::string> strings(const std::vector<ItemStack>& list) {
  // Comparing texts makes a failed check print the item names and counts.
  std::vector<std::string> out;
  for (const ItemStack& st : list) out.push_back(st.to_string());
  return out;
}
// The contents text of three_slots, written out.
std::string three_slots_text() {
  // Tests compare this with the item's text character by character, so separators and spelling
  // matter. A count of 1 is left out, as in "vkr_core:stone", and an empty slot is written as an
  // empty text so that later items keep their places.
  std::string text = "return {";
  for (int i = 0; i < 27; ++i) {
    if (i > 0) text += ", ";
    text += i == 0    ? "\"vkr_core:dirt 3\""
            : i == 4  ? "\"vkr_core:stone\""
            : i == 26 ? "\"vkr_core:diamond 64\""
                      : "\"\"";
  }
  return text + "}";
}

// A scene in the air with a stone floor, the signal queue running, a player standing on
// the floor and the dye stand-ins.
class ShulkerBox : public testing::SignalScene {
 protected:
  void SetUp() override { open_with({}); }
  // Takes settings so that a derived fixture can start the same scene in another mode. The world
  // must be open before the floor is set, and the floor must lie there before the player joins on
  // it.
  void open_with(std::map<std::string, std::string> settings) {
    testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
    o.inserted.push_back(dye_standins());
    open(o);
    // Nine by nine stone blocks one cell below kBase, so blocks and levers placed near it have
    // something to stand on.
    for (int x = -4; x <= 4; ++x)
      for (int z = -4; z <= 4; ++z) set(kBase + v3i{x, -1, z}, kStone);
    // Two cells off on both axes, so the player's body doesn't fill the cells where the boxes go.
    p = &w->join("ana", engine::v3f(kBase) + engine::v3f{-2, -0.5, -2});
  }
  // Looks the metadata up anew on each call, as the tests keep replacing the block. The cell must
  // hold a block with metadata, because the result is used without a null check.
  engine::Inventory& inv(v3i at) { return s().map().meta(at)->inventory(); }
  // The box's inventory as a player's request names it.
  const std::string block = "block:" + engine::text_of(kBase);
  // Places the stack as the player would, on the floor at the cell; gives what the
  // player's hand holds afterwards.
  ItemStack place_as_player(v3i at, const ItemStack& stack) {
    testing::wield(*p, stack);
    // The click points at the block under the target cell, as a player clicking the floor would.
    // That block has to exist, and the cell itself should be free.
    s().interact().secondary(*p, engine::PointedThing::node(at - kY, at));
    return p->inventory().get_stack(p->wield_list(), p->wield_index());
  }
  // The dropped items at the cell, as stacks with their metadata.
  std::vector<ItemStack> dropped_at(v3i at, double radius = 1.0) {
    // Each item text is turned back into a stack, because the checks need the metadata as well as
    // the name.
    std::vector<ItemStack> out;
    for (const std::string& item : testing::dropped_items(*w, at, radius))
      out.push_back(s().registry().make_stack(item));
    return out;
  }
  // Belongs to the world and is set by open_with; after a restart it must not be used.
  engine::Player* p = nullptr;
};

TEST_F(ShulkerBox, ItsItemCarriesTheContentsWherever) {
  for (const char* colour : {"white", "dark_grey", "violet"}) {
    SCOPED_TRACE(colour);
    const v3i at = kBase, again = kBase + kX;
    place_as_player(at, ItemStack(box(colour)));
    ASSERT_EQ(this->at(at), box(colour));
    EXPECT_EQ(inv(at).get_size("main"), 27);
    inv(at).set_list("main", three_slots());
    // Clears what is lying about, so that the single item found afterwards can only come from this
    // dig.
    testing::clear_dropped_items(*w);
    testing::wield(*p, ItemStack("vkr_tools:pick_iron"));
    ASSERT_TRUE(testing::dig_as_player(*w, *p, at).dug);
    const std::vector<ItemStack> thrown = dropped_at(at);
    ASSERT_EQ(thrown.size(), 1u) << "one box item, no items falling out";
    EXPECT_EQ(thrown[0].get_name(), box(colour));
    EXPECT_EQ(thrown[0].get_count(), 1);
    // The whole inventory, empty slots included, must be written into the dug item, which is what
    // lets the next placement restore each stack to its own slot.
    EXPECT_EQ(thrown[0].meta().get_legacy_text(), three_slots_text());

    // Uses the neighbouring cell, so the contents can only have come from the item and not from
    // metadata left at the first cell.
    EXPECT_TRUE(place_as_player(again, thrown[0]).is_empty()) << "placing uses the box up";
    EXPECT_EQ(strings(inv(again).get_list("main")), strings(three_slots()));
    // Both cells are emptied so that the next colour starts from the same scene.
    s().map().set_block(again, {"air", 0, 0});
    s().map().set_block(at, {"air", 0, 0});
    testing::clear_dropped_items(*w);
  }
}

// The contents text comes from item metadata and may hold anything. Whatever it says, placing must
// give a box with 27 slots, and entries that can't be read are passed over without losing those
// that can.
TEST_F(ShulkerBox, ContentsTextThatDoesNotReadPlacesAnEmptyBox) {
  struct Case {
    const char* what;
    std::string text;
    int filled;  // the number of filled slots after placing
  };
  const Case cases[] = {
      {"no text: a crafted box", "", 0},
      {"not table text", "{{{ not a list", 0},
      {"a number", "return 5", 0},
      {"30 entries: the first 27 count", thirty_dirt(), 27},
      {"a list of two", "return {\"vkr_core:dirt 2\", \"vkr_core:stone\"}", 2},
      {"entries that are not texts", "return {1, true, \"vkr_core:stone\"}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ItemStack item(box("red"));
    item.meta().set_legacy_text(c.text);
    place_as_player(kBase, item);
    ASSERT_EQ(at(kBase), box("red"));
    EXPECT_EQ(inv(kBase).get_size("main"), 27);
    int filled = 0;
    // Only filled slots are counted. For the list {1, true, "vkr_core:stone"} the number and the
    // truth value give nothing and the stone gives one, so the sum is 1.
    for (const ItemStack& st : inv(kBase).get_list("main")) filled += st.is_empty() ? 0 : 1;
    EXPECT_EQ(filled, c.filled);
    s().map().set_block(kBase, {"air", 0, 0});
    testing::clear_dropped_items(*w);
  }
}

TEST_F(ShulkerBox, AnExplosionOrAPushingPistonLeavesTheFilledBoxItem) {
  // The piston stands directly behind the box on the Z axis, and the lever sits beside it, out of
  // the line of the push.
  const v3i piston = kBase - kZ, lever_at = piston - kX;
  struct Case {
    const char* what;
    std::function<void()> remove;
  };
  const Case cases[] = {
      {"TNT explosion", [&] { w->game().tnt->boom(engine::v3f(kBase + kX)); }},
      {"pushing piston",
       [&] {
         set(piston, "ohmlinks_pistons:piston_normal_off", 2);  // facing 2 pushes toward +Z
         // The lever is set and flipped only after the piston stands, and step_until then waits
         // for the extended block, since the signal needs some steps to arrive.
         lever(lever_at);
         flip(lever_at);
         step_until(piston, "ohmlinks_pistons:piston_normal_on", 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The floor is laid again in each round, because the explosion can tear holes into it.
    for (int x = -4; x <= 4; ++x)
      for (int z = -4; z <= 4; ++z) set(kBase + v3i{x, -1, z}, kStone);
    set(kBase, box("blue").c_str(), 0);
    inv(kBase).set_list("main", three_slots());
    // Comes after the scene is built and before the removal, so what is found later was thrown by
    // the removal alone.
    testing::clear_dropped_items(*w);
    c.remove();
    // Asks only that the box is gone and not for air, since the extended piston may fill the cell.
    EXPECT_NE(at(kBase), box("blue"));
    int boxes = 0;
    // Removed floor blocks may drop their own items; none of the box's falls out.
    // The pusher carries what lies in its way one cell on.
    for (const ItemStack& st : dropped_at(kBase, 2.5)) {
      // Dirt or diamonds on the ground would mean the contents spilled as well as staying in the
      // box item, which would double them.
      EXPECT_NE(st.get_name(), kDirt);
      EXPECT_NE(st.get_name(), kDiamond);
      if (st.get_name() == box("blue")) {
        ++boxes;
        EXPECT_EQ(st.meta().get_legacy_text(), three_slots_text());
      }
    }
    // Exactly one: none would mean the contents were lost, two that they were doubled.
    EXPECT_EQ(boxes, 1);
  }
}

TEST_F(ShulkerBox, ABoxNeverGoesIntoABox) {
  set(kBase, box("green").c_str(), 0);
  // The box must be open on the player's screen first, because a shift-click finds its target
  // through the ring of the form shown.
  s().interact().secondary(*p, engine::PointedThing::node(kBase, kBase + kY));
  ASSERT_FALSE(engine::testing::form_text_of(s(), "ana").empty());
  struct Case {
    const char* what;
    ItemStack stack;
    bool shift;  // shift-click, else a drag onto slot 3
    bool taken;
  };
  const Case cases[] = {
      {"dragging a box", ItemStack(box("red")), false, false},
      {"shift-clicking a box", ItemStack(box("green")), true, false},
      {"dragging a stack of dirt", ItemStack(kDirt, 20), false, true},
      {"shift-clicking a diamond", ItemStack(kDiamond), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts with an empty box, so is_empty alone tells whether the stack went in.
    inv(kBase).set_list("main", std::vector<ItemStack>(27));
    p->inventory().set_stack("main", 10, c.stack);
    if (c.shift)
      s().inventories().inventory_shift(*p, "current_player", "main", 10);
    else
      s().inventories().inventory_move(*p, "current_player", "main", 10, block, "main", 2, 0);
    EXPECT_EQ(inv(kBase).is_empty("main"), !c.taken);
    // A refused stack has to stay in the player's slot. Checking both ends shows that nothing
    // vanishes or doubles. The amount 0 in the drag moves the whole stack, as the 20 dirt show.
    EXPECT_EQ(p->inventory().get_stack("main", 10).is_empty(), c.taken);
  }
}

// Covers the three kinds of move separately, putting in, taking out and shifting within the box,
// because each could miss the check on its own.
TEST_F(ShulkerBox, TheProtectionCheckGuardsEveryPlayerMove) {
  // The box stands in an area of "owner".
  s().interact().set_protection_check(
      [this](v3i pos, const std::string& name) { return pos == kBase && name != "owner"; });
  engine::Player& owner = w->join("owner", p->get_pos());
  set(kBase, box("pink").c_str(), 0);
  for (engine::Player* who : {p, &owner}) {
    SCOPED_TRACE(who->name());
    const bool allowed = who == &owner;
    // The contents are reset for each player, so the second round doesn't depend on what the first
    // one moved.
    inv(kBase).set_list("main", std::vector<ItemStack>(27));
    inv(kBase).set_stack("main", 0, ItemStack(kDiamond, 2));
    who->inventory().set_stack("main", 10, ItemStack(kDirt));
    engine::Inventories& invs = s().inventories();
    EXPECT_EQ(invs.inventory_move(*who, "current_player", "main", 10, block, "main", 1, 0), allowed)
        << "put";
    // Takes one of the two diamonds. The owner's next move shifts the other to slot 5, which is
    // why slot 0 ends up empty for the owner and still holds both for ana.
    EXPECT_EQ(invs.inventory_move(*who, block, "main", 0, "current_player", "main", 11, 1), allowed)
        << "take";
    EXPECT_EQ(invs.inventory_move(*who, block, "main", 0, block, "main", 5, 0), allowed) << "move";
    EXPECT_EQ(inv(kBase).get_stack("main", 0).to_string(), allowed ? "" : "vkr_core:diamond 2");
    EXPECT_EQ(inv(kBase).get_stack("main", 1).to_string(), allowed ? kDirt : "");
    EXPECT_EQ(who->inventory().get_stack("main", 11).to_string(), allowed ? kDiamond : "");
  }
}

// The craft grid and its preview are used as a player would use them, because the contents are
// carried over by a craft hook and not by the recipe alone.
TEST_F(ShulkerBox, DyeingKeepsTheContents) {
  ItemStack filled(box("white"));
  filled.meta().set_legacy_text(three_slots_text());
  struct Case {
    const char* what;
    ItemStack source;
    const char* dye;
    std::string result;
  };
  const Case cases[] = {
      {"a filled white box dyed red", filled, "vkr_dye:red", three_slots_text()},
      {"an empty box dyed blue", ItemStack(box("violet")), "vkr_dye:blue", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the 36 slots so that slot 0 is free to take the result of each round.
    p->inventory().set_list("main", std::vector<ItemStack>(36));
    p->inventory().set_stack("craft", 0, c.source);
    p->inventory().set_stack("craft", 1, ItemStack(c.dye));
    // Taking the stack out of the preview is what carries out the craft and uses up the
    // ingredients.
    ASSERT_TRUE(s().inventories().inventory_move(*p, "current_player", "craftpreview", 0,
                                                 "current_player", "main", 0, 0));
    const ItemStack made = p->inventory().get_stack("main", 0);
    // The first 8 characters are "vkr_dye:", so "vkr_dye:red" leaves "red", the colour expected in
    // the box's name.
    EXPECT_EQ(made.get_name(), box(std::string_view(c.dye).substr(8)));
    EXPECT_EQ(made.meta().get_legacy_text(), c.result);
    EXPECT_TRUE(p->inventory().is_empty("craft"));
  }
}

// Creative mode: the box's own after-place handler decides whether the stack is used up.
class CreativeShulkerBox : public ShulkerBox {
 protected:
  void SetUp() override { open_with({{"creative_mode", "true"}}); }
};

// In creative mode an empty box stays in the hand and leaves no item when dug. A filled one is
// used up and drops itself, since a copy left in the hand would multiply its contents.
TEST_F(CreativeShulkerBox, OnlyAFilledBoxExistsOnce) {
  ItemStack filled(box("yellow"));
  filled.meta().set_legacy_text(three_slots_text());
  struct Case {
    const char* what;
    ItemStack placed;
    bool kept_in_hand;
    bool leaves_item;  // when removed again
  };
  const Case cases[] = {
      {"an empty box", ItemStack(box("yellow")), true, false},
      {"a filled box", filled, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ItemStack hand = place_as_player(kBase, c.placed);
    ASSERT_EQ(at(kBase), box("yellow"));
    EXPECT_EQ(!hand.is_empty(), c.kept_in_hand);
    testing::clear_dropped_items(*w);
    // The hand is emptied so that the box left over from placing plays no part in the digging.
    testing::wield(*p, ItemStack());
    ASSERT_TRUE(testing::dig_as_player(*w, *p, kBase).dug);
    const std::vector<ItemStack> thrown = dropped_at(kBase);
    ASSERT_EQ(thrown.size(), c.leaves_item ? 1u : 0u);
    if (c.leaves_item) {
      EXPECT_EQ(thrown[0].meta().get_legacy_text(), three_slots_text());
    }
  }
}

// A dispenser at kBase, its lever beside it, firing at the cell in front.
class DispensedShulkerBox : public ShulkerBox {
 protected:
  // The lever needs its support block in place beforehand. The steps after the flip give the
  // signal time to reach the dispenser and the dispenser time to act.
  void fire(v3i lever_at) {
    lever(lever_at);
    flip(lever_at);
    w->world().step(3);
  }
};

TEST_F(DispensedShulkerBox, ItSetsTheBoxFacingAwayWithItsContents) {
  ItemStack filled(box("cyan"));
  filled.meta().set_legacy_text(three_slots_text());
  struct Case {
    const char* dispenser;
    uint8_t state;
    v3i front;
    uint8_t facing;
  };
  // On the level the box faces two quarter turns from the dispenser's state: state 1 fires toward
  // -X and gives (1 + 2) mod 4 = 3. The upright dispensers have no sideways direction, and the box
  // gets facing 0.
  const Case cases[] = {
      {vkr_dispensers::kDispenser, 0, -kZ, 2},  {vkr_dispensers::kDispenser, 1, -kX, 3},
      {vkr_dispensers::kDispenser, 2, kZ, 0},   {vkr_dispensers::kDispenser, 3, kX, 1},
      {vkr_dispensers::kDispenserUp, 0, kY, 0}, {vkr_dispensers::kDispenserDown, 0, -kY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dispenser) + " " + std::to_string(c.state));
    // Two cells above kBase leaves a free cell between the dispenser and the floor, which the
    // downward case fires into.
    const v3i d = kBase + v3i{0, 2, 0};
    set(d, c.dispenser, c.state);
    set(d + c.front, "air");
    s().map().meta(d)->inventory().set_stack("main", 0, filled);
    // A lever on the side that is neither the front nor the back.
    const v3i lever_at = d + (c.front.x != 0 ? kZ : kX);
    set(lever_at - kY, kStone);
    fire(lever_at);
    EXPECT_EQ(at(d + c.front), box("cyan"));
    EXPECT_EQ(s().map().get_state(d + c.front), c.facing);
    EXPECT_EQ(strings(inv(d + c.front).get_list("main")), strings(three_slots()));
    // The box must have left the dispenser; otherwise its contents would exist twice.
    EXPECT_TRUE(s().map().meta(d)->inventory().is_empty("main"));
    // The cells differ from case to case, so each round clears its own, support block included,
    // before the next one builds.
    for (v3i cell : {d, d + c.front, lever_at, lever_at - kY}) set(cell, "air");
    testing::clear_dropped_items(*w);
  }
}

TEST_F(DispensedShulkerBox, ABlockedOrProtectedCellKeepsTheBox) {
  // The cell in front of the dispenser belongs to "owner"; the dispenser was placed by bob.
  const v3i d = kBase + v3i{0, 2, 0}, front = d - kZ;
  // The position is captured by value, and any name but "owner" is refused there. An empty placer
  // name is refused too, which the last case uses.
  s().interact().set_protection_check(
      [front](v3i pos, const std::string& name) { return pos == front && name != "owner"; });
  struct Case {
    const char* what;
    const char* in_front;
    const char* placer;
  };
  const Case cases[] = {
      {"a torch, which is not replaceable", "vkr_torches:torch", "bob"},
      {"a stone block", kStone, "bob"},
      {"air protected against the placer", "air", "bob"},
      {"air protected against nobody", "air", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(d, vkr_dispensers::kDispenser, 0);
    // Written after the dispenser is set, since the name is kept in that block's metadata. The
    // protection check is asked about this name.
    s().map().meta(d)->set_string(vkr_dispensers::kPlacerKey, c.placer);
    // The torch needs a block to stand on, so only its case gets a stone below the front cell.
    if (std::string(c.in_front) == "vkr_torches:torch") set(front - kY, kStone);
    set(front, c.in_front, 1);
    s().map().meta(d)->inventory().set_stack("main", 0, ItemStack(box("cyan")));
    const v3i lever_at = d + kX;
    set(lever_at - kY, kStone);
    fire(lever_at);
    EXPECT_EQ(at(front), c.in_front);
    EXPECT_EQ(s().map().meta(d)->inventory().get_stack("main", 0).get_name(), box("cyan"));
    // A refused box may not be thrown out as an item either; it stays in its slot.
    EXPECT_TRUE(dropped_at(front).empty());
    for (v3i cell : {d, front, front - kY, lever_at, lever_at - kY}) set(cell, "air");
  }
  // The hook itself refuses a protected cell, whoever calls it.
  const engine::ItemDef* def = s().registry().item(box("cyan"));
  const OnDispense* hook = vkr_dispensers::kOnDispense.get(*def);
  ASSERT_TRUE(hook && *hook);
  // Called directly, without a dispenser's own checks in between. A returned stack means the box
  // was not placed and goes back to the caller, and the cell must still be air afterwards.
  const std::optional<ItemStack> kept =
      (*hook)(ItemStack(box("cyan")), d, front, {"air", 0, 0}, {0, 0, -1}, "bob");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->get_name(), box("cyan"));
  EXPECT_EQ(at(front), "air");
}

TEST_F(ShulkerBox, TheVioletBoxHoldsTheHelpOfAllSixteen) {
  Doc& doc = *w->game().doc;
  for (std::string_view colour : kShulkerColours) {
    SCOPED_TRACE(std::string(colour));
    // Asks for a help entry under each colour's own name, so the lookup has to work for all of
    // them.
    EXPECT_TRUE(doc.entry_exists("nodes", box(colour)));
    const engine::NodeDef& def = *s().registry().block(box(colour));
    // An unset limit reads as 0 and fails the check. Boxes must not stack, since each item carries
    // contents of its own.
    EXPECT_EQ(def.stack_max.value_or(0), 1);
    EXPECT_EQ(def.group("container"), 3);
    EXPECT_EQ(def.group("dig_by_piston"), 1);
  }
  EXPECT_EQ(std::size(kShulkerColours), 16u);
}

TEST_F(ShulkerBox, TheFormsOfStoredBoxesAndEnderChestsAreRenewedOnce) {
  const v3i b = kBase + v3i{0, 0, 3}, e = kBase + v3i{1, 0, 3};
  set(b, box("black").c_str(), 0);
  inv(b).set_list("main", three_slots());
  // A recognisable wrong form stands in for an outdated one, so any renewal shows as a change.
  s().map().meta(b)->set_string("formspec", "size[1,1]");
  set(e, kEnderChest, 0);
  s().map().meta(e)->set_string("formspec", "size[1,1]");
  std::map<std::string, double> introduced = s().rules().introduced();
  // Removing the rule's entry makes the world look as if it had never run it, so the next start
  // runs it on both blocks. The name must match the one given at registration.
  introduced.erase("vkr_chests:update_formspecs_0_51_0");
  s().rules().restore_introduced(introduced);
  ASSERT_TRUE(restart());
  for (const v3i cell : {b, e}) {
    // Spells the position as the rule's log line does, without spaces, for instance "(1,0,3)".
    const std::string line = "[vkr_chests] Node formspec updated at (" + std::to_string(cell.x) +
                             "," + std::to_string(cell.y) + "," + std::to_string(cell.z) + ")";
    EXPECT_EQ(w->world().log_count(line, engine::LogLevel::Action), 1u) << line;
    EXPECT_NE(s().map().find_meta(cell)->get_string("formspec"), "size[1,1]");
  }
  // Renewing runs the construct handler again on a box in use, which must not empty its inventory.
  EXPECT_EQ(strings(inv(b).get_list("main")), strings(three_slots())) << "the box keeps its items";
  w->step_seconds(1);
  // The second start finds the rule recorded as run, so no further line may be logged for either
  // block.
  ASSERT_TRUE(restart());
  EXPECT_EQ(w->world().log_count("[vkr_chests] Node formspec updated", engine::LogLevel::Action),
            0u);
}

}  // namespace
}  // namespace survival
