/*
 * Runs hoppers in a live test world and checks what they pull, push, swallow and refuse, and how
 * placement, power, digging and protection affect them. The fixture's helpers build blocks with
 * filled lists around the hopper cell, the world steps for some seconds, and the inventories are
 * read back as item strings and compared. Table cases share one world, so the cells a case has
 * used are emptied before the next one starts; a container left standing would feed or drain the
 * next hopper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/ITEMS/vkr_hoppers/vkr_hoppers.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using namespace vkr_hoppers;

constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kCobble = "vkr_core:cobble";
constexpr const char* kCoal = "vkr_core:coal_lump";
constexpr const char* kIron = "vkr_core:iron_ingot";
constexpr const char* kFurnace = "vkr_furnaces:furnace";
constexpr const char* kLavaBucket = "vkr_buckets:bucket_lava";
constexpr const char* kEmptyBucket = "vkr_buckets:bucket_empty";
constexpr const char* kJukebox = "vkr_jukebox:jukebox";
constexpr const char* kSlab = "test_hopper:slab";

using Stacks = std::vector<std::string>;

// A block whose lower half is solid, as a bottom slab.
engine::PackageSpec slab_standin() {
  return engine::testing::test_package("test_hopper", [](engine::Server& s) {
    engine::NodeDef slab;
    slab.name = std::string(":") + kSlab;
    slab.drawtype = "nodebox";
    // The top face lies at the centre of the slab's own cell. With the slab in the cell above a
    // hopper, that is 1.0 above the hopper's centre, where a full block would end at 1.5.
    slab.box = engine::NodeBox::fixed_boxes({{{-0.5, -0.5, -0.5}, {0.5, 0.0, 0.5}}});
    slab.groups = {{"cracky", 3}};
    s.registry().register_block(slab);
  });
}

// A hopper scene in the air: the hopper at kBase, a player standing near on a floor far
// below it, the signal queue running.
class Hoppers : public testing::SignalScene {
 protected:
  const v3i kH = kBase, kAbove = kBase + kY, kBelow = kBase - kY;
  void SetUp() override {
    testing::SurvivalWorldOptions o = testing::with_standins();
    o.inserted.push_back(slab_standin());
    open(o);
    // Without random velocity, where a dropped item lands depends on its start position alone.
    w->game().vkr_item_entity->item_drop_settings.random_item_velocity = false;
    // The floor blocks are centred 6 below kBase, so their top faces lie at -5.5, the height at
    // which the player joins. Cells at -5 are the first free ones above the floor and serve the
    // placing and digging tests.
    for (int x = -4; x <= 4; ++x)
      for (int z = -4; z <= 4; ++z) set(kBase + v3i{x, -6, z}, kStone);
    p = &w->join("ana", engine::v3f(kBase) + engine::v3f{-2, -5.5, -1});
  }
  // Returns the block's own inventory by reference, so a write through it changes the world at
  // once. The cell must already hold the block with its lists.
  engine::Inventory& inv(v3i at) { return s().map().meta(at)->inventory(); }
  // Sets a block with its lists filled (item strings, "" for an empty slot).
  void put(v3i at, const std::string& name, const std::string& list = "main", Stacks items = {},
           uint8_t state = 0) {
    set(at, name, state);
    // Writes only as many slots as there are items, from slot 0 up; with no items the lists stay
    // as the new block has them.
    for (size_t i = 0; i < items.size(); ++i)
      inv(at).set_stack(list, static_cast<int>(i), s().registry().make_stack(items[i]));
  }
  Stacks list(v3i at, const std::string& name = "main") {
    Stacks out;
    // A count of one is written without its number: one dirt reads "vkr_core:dirt", four read
    // "vkr_core:dirt 4", and an empty slot reads "".
    for (const ItemStack& st : inv(at).get_list(name)) out.push_back(st.to_string());
    return out;
  }
  // The first n slots of a list.
  Stacks head(v3i at, size_t n, const std::string& name = "main") {
    Stacks all = list(at, name);
    // Also pads a list shorter than n with empty strings, so a missing slot compares like an empty
    // one.
    all.resize(n);
    return all;
  }
  // A hopper as a placement by a player leaves it, with the placer's name.
  void hopper(v3i at, Stacks items = {}, const std::string& placer = "ana",
              const char* name = kHopper, uint8_t facing = 0) {
    put(at, name, "main", std::move(items), facing);
    // Written after the block is set, because the name belongs to the metadata of the new block.
    // The hopper acts with this name's rights, as the protection test shows.
    s().map().meta(at)->set_string(kPlacerKey, placer);
  }
  engine::Player* p = nullptr;
};

TEST_F(Hoppers, OneItemPerSecondComesDownFromAboveAndGoesOnBelow) {
  put(kAbove, kChest, "main", {"", "vkr_core:dirt 5", "vkr_core:cobble 2"});
  hopper(kH);
  put(kBelow, kChest);
  // One second carries an item the whole way: the upper chest goes from 5 dirt to 4 and the lower
  // one already holds 1. The empty slot 0 is passed over, and the cobble waits while the dirt
  // stack lasts.
  w->step_seconds(1.0);
  EXPECT_EQ(head(kAbove, 3), (Stacks{"", "vkr_core:dirt 4", "vkr_core:cobble 2"}));
  EXPECT_EQ(head(kBelow, 2), (Stacks{kDirt, ""}));
  // Three more moves leave 5 - 4 = 1 dirt above and 4 below, with nothing held back in the
  // hopper's five slots.
  w->step_seconds(3.0);
  EXPECT_EQ(head(kAbove, 3), (Stacks{"", "vkr_core:dirt", "vkr_core:cobble 2"}));
  EXPECT_EQ(head(kBelow, 2), (Stacks{"vkr_core:dirt 4", ""}));
  EXPECT_EQ(list(kH), (Stacks(5, "")));
}

TEST_F(Hoppers, TheSourcesAndDestinationsOfTheExchange) {
  const v3i left = kAbove - kX, right = kAbove;  // facing 0: the left half lies at x - 1
  struct Case {
    const char* what;
    std::function<void()> build;
    // The hopper's full list of five slots after one second; check looks at the other container
    // and may be null.
    Stacks hopper_after;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a large chest above: its left half first",
       [&] {
         set(left, kChest);
         set(right, kChest);
         // Slot 26 is the last of the left half and the dirt lies in slot 0 of the right one, so
         // cobble coming out first proves that the halves are searched one after the other and not
         // by slot number.
         inv(left).set_stack("main", 26, ItemStack(kCobble));
         inv(right).set_stack("main", 0, ItemStack(kDirt));
         hopper(kH);
       },
       {kCobble, "", "", "", ""},
       [&] { EXPECT_EQ(list(right)[0], kDirt); }},
      {"a large chest above, the left half empty: the right half",
       [&] {
         set(left, kChest);
         set(right, kChest);
         // Two items, so that the one left behind in slot 3 shows that a single item moved.
         inv(right).set_stack("main", 3, ItemStack(kDirt, 2));
         hopper(kH);
       },
       {kDirt, "", "", "", ""},
       [&] { EXPECT_EQ(list(right)[3], kDirt); }},
      {"a furnace above: its output",
       [&] {
         put(kAbove, kFurnace, "dst", {"vkr_core:iron_ingot 2"});
         // The cobble waiting in the source slot must stay there; only the output list may be
         // drained.
         inv(kAbove).set_stack("src", 0, ItemStack(kCobble));
         hopper(kH);
       },
       {kIron, "", "", "", ""},
       [&] { EXPECT_EQ(list(kAbove, "src")[0], kCobble); }},
      {"a jukebox above gives nothing",
       [&] {
         put(kAbove, kJukebox, "main", {"vkr_jukebox:record_1"});
         hopper(kH);
       },
       {"", "", "", "", ""},
       nullptr},
      {"an ender chest above gives nothing",
       [&] {
         set(kAbove, kEnderChest);
         // The items shown by an ender chest lie in a list of the player, so this is where a wrong
         // pull would be seen.
         p->inventory().set_stack(kEnderList, 0, ItemStack(kDirt));
         hopper(kH);
       },
       {"", "", "", "", ""},
       [&] { EXPECT_EQ(p->inventory().get_stack(kEnderList, 0).to_string(), kDirt); }},
      {"the first stack that does not fit moves nothing, though a later one would",
       [&] {
         hopper(kH, {kCobble, kDirt});
         // The 27 stacks of 63 leave no free slot for the cobble, though one dirt would still fit
         // on any of them. The cobble comes first and ends the attempt, so the dirt stays too.
         put(kBelow, kChest, "main", Stacks(27, "vkr_core:dirt 63"));
       },
       {kCobble, kDirt, "", "", ""},
       [&] { EXPECT_EQ(list(kBelow)[0], "vkr_core:dirt 63"); }},
      {"a shulker box is skipped on its way into a shulker box",
       [&] {
         // Unlike a stack that does not fit, a shulker box bound for another one does not end the
         // search: the dirt in the second slot moves in the same second.
         hopper(kH, {shulker_box_name("red"), kDirt});
         put(kBelow, shulker_box_name("blue"));
       },
       {shulker_box_name("red"), "", "", "", ""},
       [&] { EXPECT_EQ(list(kBelow)[0], kDirt); }},
      {"a shulker box goes into a chest",
       [&] {
         hopper(kH, {shulker_box_name("red")});
         put(kBelow, kChest);
       },
       {"", "", "", "", ""},
       [&] { EXPECT_EQ(list(kBelow)[0], shulker_box_name("red")); }},
      {"a jukebox below takes nothing",
       [&] {
         hopper(kH, {kDirt});
         put(kBelow, kJukebox);
       },
       {kDirt, "", "", "", ""},
       [&] { EXPECT_TRUE(inv(kBelow).is_empty("main")); }},
      {"a large chest below: the left half, then the right half",
       [&] {
         hopper(kH, {kDirt});
         set(kBelow - kX, kChest);
         set(kBelow, kChest);
         // With 27 full stacks the left half has no room, so the dirt must land in slot 0 of the
         // right half.
         inv(kBelow - kX).set_list("main", std::vector<ItemStack>(27, ItemStack(kCobble, 64)));
       },
       {"", "", "", "", ""},
       [&] { EXPECT_EQ(list(kBelow)[0], kDirt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.build();
    // One second is time for one exchange, so the expected lists differ from the built ones by at
    // most one item in each direction.
    w->step_seconds(1.0);
    EXPECT_EQ(list(kH), c.hopper_after);
    if (c.check) c.check();
    // Clears the cells of both large chests as well as the hopper, whichever of them the case has
    // used.
    for (v3i cell : {left, right, kH, kBelow, kBelow - kX}) set(cell, "air");
  }
}

TEST_F(Hoppers, FurnacesAreFedAndEmptiedByTheirRules) {
  const v3i side_front = kH - kX;  // a side hopper of facing 0 points at x - 1
  struct Case {
    const char* what;
    v3i furnace;
    const char* hopper_name;
    Stacks hopper_items;
    // An empty list leaves the fuel slot empty.
    Stacks fuel_before;
    Stacks src_after, fuel_after;
    Stacks hopper_after;
  };
  // A side hopper passes over what the fuel slot will not take and tries the next stack. With dirt
  // and coal the coal moves; with lava and coal the coal joins the coal already there, 1 + 1 = 2;
  // with an empty fuel slot the lava bucket, being first, goes in and the coal stays.
  const Case cases[] = {
      {"a hopper above puts any item into the source",
       kBelow,
       kHopper,
       {kDirt},
       {},
       {kDirt},
       {""},
       {"", "", "", "", ""}},
      {"a side hopper puts only fuel into the fuel slot",
       side_front,
       kHopperSide,
       {kDirt, kCoal},
       {},
       {""},
       {kCoal},
       {kDirt, "", "", "", ""}},
      {"a side hopper keeps a lava bucket while the fuel slot holds fuel",
       side_front,
       kHopperSide,
       {kLavaBucket, kCoal},
       {kCoal},
       {""},
       {"vkr_core:coal_lump 2"},
       {kLavaBucket, "", "", "", ""}},
      {"a side hopper gives a lava bucket to an empty fuel slot",
       side_front,
       kHopperSide,
       {kLavaBucket, kCoal},
       {},
       {""},
       {kLavaBucket},
       {"", kCoal, "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hopper(kH, c.hopper_items, "ana", c.hopper_name, 0);
    put(c.furnace, kFurnace, "fuel", c.fuel_before);
    w->step_seconds(1.0);
    EXPECT_EQ(list(c.furnace, "src"), c.src_after);
    EXPECT_EQ(list(c.furnace, "fuel"), c.fuel_after);
    EXPECT_EQ(list(kH), c.hopper_after);
    // One item enters the furnace in each of the four cases, so the timer has to run after all of
    // them, whether the item went to the source or to the fuel.
    EXPECT_TRUE(s().map().timer(c.furnace).is_started()) << "a move into a furnace starts it";
    for (v3i cell : {kH, c.furnace}) set(cell, "air");
  }

  // A hopper below takes the output, else what in the fuel slot is no fuel.
  struct Below {
    const char* what;
    Stacks dst, fuel;
    Stacks hopper_after;
  };
  // The first row fills both slots to show the order: the iron leaves and the bucket waits. The
  // second has no output, so the bucket may go. The coal of the third must stay, or a hopper would
  // rob a furnace of its fuel.
  const Below below[] = {
      {"the output first", {kIron}, {kEmptyBucket}, {kIron, "", "", "", ""}},
      {"then the empty bucket of burnt lava", {}, {kEmptyBucket}, {kEmptyBucket, "", "", "", ""}},
      {"never fuel", {}, {kCoal}, {"", "", "", "", ""}},
  };
  for (const Below& c : below) {
    SCOPED_TRACE(c.what);
    put(kAbove, kFurnace, "dst", c.dst);
    // Reads the first fuel entry without asking whether there is one, so a new row must name a
    // fuel.
    inv(kAbove).set_stack("fuel", 0, s().registry().make_stack(c.fuel[0]));
    hopper(kH);
    w->step_seconds(1.0);
    EXPECT_EQ(list(kH), c.hopper_after);
    for (v3i cell : {kH, kAbove}) set(cell, "air");
  }
}

TEST_F(Hoppers, ItemsLyingOnTheFunnelAreSwallowed) {
  // Four of the five slots are full, which leaves one free slot with room for 64. In the second
  // list that slot holds one cobble, which leaves room for 63: a lying stack is taken whole or not
  // at all.
  const Stacks four_full(4, "vkr_core:dirt 64");
  Stacks almost = four_full;
  almost.push_back(kCobble);
  struct Case {
    const char* what;
    const char* above;  // the block above the hopper
    engine::v3f drop;   // where the item starts, from the hopper's centre
    std::string item;   // the dropped stack
    Stacks hopper_before;
    bool swallowed;
    // Rows that leave this out test the plain hopper.
    const char* hopper = kHopper;
  };
  // The start heights put the item just over the surface it should rest on: 1.6 is above the
  // slab's top at 1.0, 1.8 above the full block's at 1.5, and 1.2 above the stone beside, which
  // ends at 0.5.
  const Case cases[] = {
      {"on the funnel", "air", {0.2, 0.6, -0.1}, "vkr_core:dirt 3", {}, true},
      {"on the funnel of a side hopper",
       "air",
       {0, 0.6, 0},
       "vkr_core:dirt 3",
       {},
       true,
       kHopperSide},
      {"on a slab above", kSlab, {0, 1.6, 0}, "vkr_core:dirt 3", {}, true},
      {"on a full block above", kStone, {0, 1.8, 0}, "vkr_core:dirt 3", {}, false},
      {"on the block beside", "air", {1.0, 1.2, 0}, "vkr_core:dirt 3", {}, false},
      {"under a chest", kChest, {0, 0.4, 0}, "vkr_core:dirt 3", {}, false},
      {"64 with room for 64", "air", {0, 0.6, 0}, "vkr_core:cobble 64", four_full, true},
      {"64 with room for 63", "air", {0, 0.6, 0}, "vkr_core:cobble 64", almost, false},
      {"on a disabled hopper", "air", {0, 0.6, 0}, "vkr_core:dirt 3", {}, false, kHopperDisabled},
      {"on a disabled side hopper",
       "air",
       {0, 0.6, 0},
       "vkr_core:dirt 3",
       {},
       false,
       kHopperSideDisabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(kH + kX, kStone);  // what lies beside the hopper rests on it
    hopper(kH, c.hopper_before, "ana", c.hopper);
    set(kAbove, c.above);
    // The reference is kept so that the object can still be asked about after it has been removed
    // from the world.
    engine::ObjectRef item =
        s().entities().spawn_item(engine::v3f(kH) + c.drop, s().registry().make_stack(c.item));
    ASSERT_TRUE(item);
    w->step_seconds(3.0);
    EXPECT_EQ(!item->is_valid(), c.swallowed);
    Stacks after = c.hopper_before;
    if (c.swallowed) {
      // An emptied item string on the removed entity shows that its stack exists only in the
      // hopper now, not twice.
      EXPECT_EQ(item->entity()->field("itemstring").as_string(), "") << "emptied first";
      // The stack goes whole into the slot after those already filled, slot 4 when four are full.
      after.push_back(c.item);
    }
    after.resize(5);
    EXPECT_EQ(list(kH), after);
    // An item that was not swallowed would otherwise lie there for the hopper of the next case.
    testing::clear_dropped_items(*w);
    for (v3i cell : {kH, kAbove, kH + kX}) set(cell, "air");
  }
}

TEST_F(Hoppers, PlacingAgainstASideGivesASideHopperPointingIntoIt) {
  // The player stands on the floor; the blocks to point at stand around a cell near them.
  const v3i floor_cell = kBase + v3i{0, -5, 0};  // on the floor
  struct Case {
    const char* what;
    v3i under, above;  // the pointed block and the cell before its face
    const char* expect;
    uint8_t facing;
    v3i placed;
  };
  // The facings by the direction in which the hopper points are 0 for -X, 1 for +Z, 2 for +X and 3
  // for -Z. In the first row the pointed block is at +X of the cell, which gives 2.
  const Case cases[] = {
      {"the -X face: dx 1", floor_cell + kX, floor_cell, kHopperSide, 2, floor_cell},
      {"the +X face: dx -1", floor_cell - kX, floor_cell, kHopperSide, 0, floor_cell},
      {"the -Z face: dz 1", floor_cell + kZ, floor_cell, kHopperSide, 1, floor_cell},
      {"the +Z face: dz -1", floor_cell - kZ, floor_cell, kHopperSide, 3, floor_cell},
      {"the top face", floor_cell - kY, floor_cell, kHopper, 0, floor_cell},
      {"the bottom face of a ceiling", floor_cell + kY, floor_cell, kHopper, 0, floor_cell},
      {"tall grass, pointed from -X", floor_cell, floor_cell - kX, kHopperSide, 2, floor_cell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the grass row points at the cell itself. Grass gives way to the hopper, so the hopper
    // stands in the pointed cell and not in the one before its face, yet its direction still comes
    // from the two cells.
    const bool grass = c.under == floor_cell;
    set(c.under, grass ? "vkr_flowers:tallgrass" : kStone);
    // Two hoppers, so that the one left in hand can be checked: a side hopper in the world must
    // not rename the stack.
    testing::wield(*p, ItemStack(kHopper, 2));
    s().interact().secondary(*p, engine::PointedThing::node(c.under, c.above));
    EXPECT_EQ(at(c.placed), c.expect);
    EXPECT_EQ(s().map().get_state(c.placed), c.facing);
    EXPECT_EQ(s().map().meta(c.placed)->get_string(kPlacerKey), "ana");
    EXPECT_EQ(p->inventory().get_stack(p->wield_list(), p->wield_index()).to_string(), kHopper)
        << "one used, the stack keeps its name";
    // The floor block stays, since the other rows need the floor whole.
    for (v3i cell : {c.under, c.placed})
      if (cell != floor_cell - kY) set(cell, "air");
  }
  // A chest pointed at opens instead, unless the player sneaks.
  const v3i chest = floor_cell + kX;
  set(chest, kChest);
  testing::wield(*p, ItemStack(kHopper));
  s().interact().secondary(*p, engine::PointedThing::node(chest, chest + kY));
  EXPECT_EQ(at(chest + kY), "air");
  // Finding the text at position 0 is a prefix test, so the form's name may go on after it.
  EXPECT_EQ(engine::testing::form_name_of(s(), "ana").rfind("vkr_chests:chest", 0), 0u);
  engine::Controls sneak;
  sneak.sneak = true;
  p->set_controls(sneak);
  s().interact().secondary(*p, engine::PointedThing::node(chest, chest + kY));
  EXPECT_EQ(at(chest + kY), kHopper);
}

TEST_F(Hoppers, PowerDisablesAHopperWithItsFacingAndItems) {
  struct Case {
    const char* name;
    const char* disabled;
    uint8_t facing;
  };
  for (const Case c :
       {Case{kHopper, kHopperDisabled, 0}, Case{kHopperSide, kHopperSideDisabled, 3}}) {
    SCOPED_TRACE(c.name);
    hopper(kH, {"vkr_core:dirt 2"}, "ana", c.name, c.facing);
    const v3i lever_at = kH + kX;
    set(lever_at - kY, kStone);
    lever(lever_at);
    flip(lever_at);
    ASSERT_TRUE(step_until(kH, c.disabled));
    EXPECT_EQ(s().map().get_state(kH), c.facing);
    // The chest comes only after the hopper is disabled, so nothing can have been pulled from it
    // before.
    put(kAbove, kChest, "main", {kCobble});
    w->step_seconds(2.0);
    // No container stands at the outlet, so a hopper that still worked would show itself by taking
    // the cobble.
    EXPECT_EQ(list(kH), (Stacks{"vkr_core:dirt 2", "", "", "", ""})) << "it moves nothing";
    EXPECT_EQ(list(kAbove)[0], kCobble);
    flip(lever_at);
    ASSERT_TRUE(step_until(kH, c.name));
    EXPECT_EQ(s().map().get_state(kH), c.facing);
    // The change to the disabled block and back must keep the metadata; without the placer's name
    // the hopper would lose its right to move items in protected places.
    EXPECT_EQ(s().map().meta(kH)->get_string(kPlacerKey), "ana");
    w->step_seconds(1.0);
    EXPECT_EQ(list(kAbove)[0], "") << "enabled again, it pulls";
    for (v3i cell : {kH, kAbove, lever_at, lever_at - kY}) set(cell, "air");
  }
}

TEST_F(Hoppers, AHopperPlacedBesideAPoweredLeverIsDisabledAtOnce) {
  const v3i lever_at = kH + kX;
  set(lever_at - kY, kStone);
  lever(lever_at);
  flip(lever_at);
  // The signal settles before the hopper exists. No later change reaches the hopper, so its
  // placement itself has to look for power.
  w->step_seconds(0.5);
  place(kH, kHopper);
  EXPECT_TRUE(step_until(kH, kHopperDisabled, 0.2));
}

TEST_F(Hoppers, TheSideHopperSharesTheHopperHelp) {
  Doc& doc = *w->game().doc;
  EXPECT_TRUE(doc.entry_exists("nodes", kHopper));
  EXPECT_TRUE(doc.entry_exists("nodes", kHopperSide));
  EXPECT_FALSE(doc.entry_exists("nodes", kHopperDisabled));
  EXPECT_FALSE(doc.entry_exists("nodes", kHopperSideDisabled));
  // Older worlds' item name is the hopper.
  EXPECT_EQ(s().registry().make_stack("vkr_hoppers:hopper_item").get_name(), kHopper);
}

TEST_F(Hoppers, DiggingAnyHopperGivesTheHopperAndThrowsItsItems) {
  const v3i at_floor = kBase + v3i{1, -5, 0};
  for (const char* name : {kHopper, kHopperDisabled, kHopperSide, kHopperSideDisabled}) {
    SCOPED_TRACE(name);
    hopper(at_floor, {"vkr_core:dirt 7", "", "vkr_core:cobble 3"}, "ana", name);
    // Removes what the previous round threw out, which would be counted again.
    testing::clear_dropped_items(*w);
    testing::wield(*p, ItemStack("vkr_tools:pick_iron"));
    ASSERT_TRUE(testing::dig_as_player(*w, *p, at_floor).dug);
    std::vector<std::string> items = testing::dropped_items(*w, at_floor, 1.5);
    // The order in which the items are found does not matter. Whichever of the four forms was dug,
    // the block itself comes back as the plain hopper.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Stacks{"vkr_core:cobble 3", "vkr_core:dirt 7", kHopper}));
    EXPECT_EQ(s().map().find_meta(at_floor), nullptr) << "no metadata is left behind";
  }
}

// A player's hopper beside another player's protected containers leaves them alone.
TEST_F(Hoppers, AHopperMovesOnlyWhereItsPlacerMayBuild) {
  // Answers true where the named player may not build. The hopper's own cell is left out, so a
  // refusal can only come from the containers around it; an empty name is not "owner" and is
  // refused as well.
  s().interact().set_protection_check([this](v3i pos, const std::string& name) {
    return (pos == kAbove || pos == kBelow || pos == kH - kX) && name != "owner";
  });
  struct Case {
    const char* what;
    const char* placer;
    bool moves;
  };
  const Case cases[] = {
      {"placed by another player", "bob", false},
      {"set without a placer", "", false},
      {"placed by the owner", "owner", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drains the chest above, fills the chest below.
    put(kAbove, kChest, "main", {kCobble});
    hopper(kH, {kDirt}, c.placer);
    put(kBelow, kChest);
    // For the owner both directions work within this second: the cobble leaves the upper chest and
    // the hopper's dirt reaches the lower one.
    w->step_seconds(1.0);
    EXPECT_EQ(list(kAbove)[0], c.moves ? "" : kCobble);
    EXPECT_EQ(list(kBelow)[0], c.moves ? kDirt : "");
    for (v3i cell : {kAbove, kH, kBelow}) set(cell, "air");
    // Feeds the furnace in front.
    hopper(kH, {kCoal}, c.placer, kHopperSide, 0);
    // A side hopper of facing 0 points at x - 1, the third protected cell.
    put(kH - kX, kFurnace);
    w->step_seconds(1.0);
    EXPECT_EQ(list(kH - kX, "fuel")[0], c.moves ? kCoal : "");
    for (v3i cell : {kH, kH - kX}) set(cell, "air");
  }
}

}  // namespace
}  // namespace survival
