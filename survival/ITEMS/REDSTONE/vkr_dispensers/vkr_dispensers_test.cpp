/*
 * Powers a real dispenser in a test world and checks what each pulse leaves in its slots, in the
 * cell in front and among the dropped items. The fixture builds the block, a lever beside it and a
 * floor under the front cell; a test then fills slots, pulses the lever and compares. Slots are
 * picked at random, so most tests fill a single slot to make the outcome certain. The lever keeps
 * its position between pulses, so each test has to track whether it is on. Later tests also cover
 * placing, digging, protection and the load rule across restarts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using namespace vkr_dispensers;

constexpr const char* kStriker = "test:striker";  // acts also on a solid block
constexpr const char* kEgg = "test:walker";       // a spawn egg and its creature
constexpr const char* kHelmet = "gearward:helmet_iron";
constexpr const char* kWaterBucket = "vkr_buckets:bucket_water";
constexpr const char* kEmptyBucket = "vkr_buckets:bucket_empty";

// Two items for the tests: one with a hook that logs and wears itself, and one in the spawn_egg
// group with an entity of the same name.
engine::PackageSpec standins() {
  return engine::testing::test_package("test_dispensed", [](engine::Server& s) {
    engine::ItemDef striker;
    // The leading colon is only for registration; stacks and lookups use the name without it.
    striker.name = std::string(":") + kStriker;
    kDispenseIntoWalkable.set(striker, true);
    kOnDispense.set(striker, OnDispense([&s](ItemStack stack, v3i, v3i, const engine::Node&,
                                             engine::v3f, const std::string&) {
                      s.log().action("[test] striker used");
                      // The added wear tells the stack returned by the hook from one that was
                      // never touched.
                      stack.add_wear(1000);
                      return std::optional<ItemStack>(stack);
                    }));
    striker.stack_max = 1;
    s.registry().register_craft_item(striker);
    engine::ItemDef egg;
    egg.name = std::string(":") + kEgg;
    egg.groups = {{"spawn_egg", 1}};
    s.registry().register_craft_item(egg);
    s.entities().register_entity(std::string(":") + kEgg, {});
  });
}

// A dispenser at kBase facing 0 throws toward -Z; a lever beside it powers it.
class Dispenser : public testing::SignalScene {
 protected:
  // The lever stands on the +X side, clear of the front cell at -Z.
  const v3i kD = kBase, kFront = kBase - kZ, kLever = kBase + kX;
  void SetUp() override {
    testing::SurvivalWorldOptions o;  // every package: the armor and its lists
    o.insert_before = "vkr_autogroup";
    o.inserted.push_back(standins());
    open(o);
    place(kD, kDispenser, 0);
    lever(kLever);
    set(kFront - kY, "vkr_core:stone");  // dropped items come to rest on it
  }
  // Dereferences the metadata directly, so the cell must hold a block that has some.
  engine::Inventory& inv(v3i p) { return s().map().meta(p)->inventory(); }
  // Looked up anew on every call, so it still works after a test has removed and replaced the
  // block at kD.
  engine::Inventory& mine() { return s().map().meta(kD)->inventory(); }
  void fill(int slot, const ItemStack& stack) { mine().set_stack("main", slot, stack); }
  ItemStack slot(int i) { return mine().get_stack("main", i); }
  // One power pulse.
  void pulse() {
    // The dispenser acts when power turns on, so one pulse uses at most one item; the second flip
    // turns the lever off, ready for the next.
    flip(kLever);
    w->world().step(3);
    flip(kLever);
    w->world().step(3);
  }
  std::vector<std::string> dropped(v3i p) { return testing::dropped_items(*w, p, 1.5); }
};

TEST_F(Dispenser, OneItemOfARandomNonEmptySlotIsDroppedInFront) {
  pulse();  // empty: nothing
  EXPECT_TRUE(dropped(kFront).empty());

  fill(4, ItemStack("vkr_core:cobble", 64));
  flip(kLever);
  w->world().step(2);
  EXPECT_EQ(slot(4).get_count(), 63);
  // The tiny radius of 0.1 shows that the item lies at the centre of the cell and was not thrown.
  std::vector<engine::ObjectRef> items = s().entities().objects_in_radius(engine::v3f(kFront), 0.1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_LT(items[0]->get_velocity().y, 0.01);
  EXPECT_EQ(std::abs(items[0]->get_velocity().x) + std::abs(items[0]->get_velocity().z), 0);
  EXPECT_EQ(dropped(kFront), (std::vector<std::string>{"vkr_core:cobble"}));
  // Switches the power off again; otherwise the first flip of the next pulse would turn it off
  // instead of on.
  flip(kLever);
  w->world().step(2);

  // Two slots: each is chosen now and then.
  testing::clear_dropped_items(*w);
  fill(0, ItemStack("vkr_core:dirt", 64));
  // With even draws, the chance that all 16 pulses pick the same slot is 2 in 65536.
  for (int i = 0; i < 16; ++i) pulse();
  EXPECT_LT(slot(0).get_count(), 64);
  EXPECT_LT(slot(4).get_count(), 63);
  // Slot 4 starts at 63 after the first drop, so 127 items less 16 leaves 111: every pulse took
  // exactly one.
  EXPECT_EQ(slot(0).get_count() + slot(4).get_count(), 64 + 63 - 16);
}

// A solid block in front holds back cobble, the egg and the water bucket; only the item flagged to
// act on walkable blocks is used.
TEST_F(Dispenser, InFrontOfASolidBlockOnlyItemsThatActOnItLeave) {
  set(kFront, "vkr_core:stone");
  struct Case {
    const char* item;
    bool stays;
  };
  for (const Case c : {Case{"vkr_core:cobble", true}, Case{kEgg, true}, Case{kWaterBucket, true},
                       Case{kStriker, false}}) {
    SCOPED_TRACE(c.item);
    // Clears the log so that the striker's line can only come from this case.
    w->world().clear_log();
    fill(0, ItemStack(c.item));
    pulse();
    if (c.stays) {
      EXPECT_EQ(slot(0).to_string(), c.item);
      EXPECT_FALSE(w->world().logged("[test] striker used"));
    } else {
      EXPECT_TRUE(w->world().logged("[test] striker used"));
      EXPECT_EQ(slot(0).get_name(), kStriker);  // the hook's result takes its place
      EXPECT_GT(slot(0).get_wear(), 0);
    }
    fill(0, ItemStack());
  }
  // Neither a dropped item nor a creature from the egg has appeared near the front cell.
  EXPECT_TRUE(s().entities().objects_in_radius(engine::v3f(kFront), 1.5).empty());

  // Shears carry no hook: dropped like any item, as is an item without a definition.
  s().map().remove_block(kFront);
  for (const char* item : {"vkr_tools:shears", "test:no_such_item"}) {
    fill(0, ItemStack(item));
    pulse();
    EXPECT_TRUE(slot(0).is_empty()) << item;
    EXPECT_EQ(dropped(kFront), (std::vector<std::string>{item}));
    // The next pass compares the whole list of drops, so this one's item has to go first.
    testing::clear_dropped_items(*w);
  }
}

// Filling one bucket out of a stack of three leaves no slot for the result, so it has to end up in
// the world.
TEST_F(Dispenser, AFilledBucketThatFitsNowhereIsDroppedInFront) {
  set(kFront, "vkr_core:water_source");
  // Full cobble stacks take the other eight slots, and the two buckets left keep slot 5 occupied.
  for (int i = 0; i < 9; ++i) fill(i, ItemStack("vkr_core:cobble", 64));
  fill(5, ItemStack(kEmptyBucket, 3));
  // Each pulse picks slot 5 with a chance of 1 in 9, so the loop repeats until that stack shrinks,
  // for 40 pulses at most. Pulses that pick cobble take from the other slots, which is why only
  // water buckets are counted below.
  for (int i = 0; i < 40 && slot(5).get_count() == 3; ++i) pulse();
  EXPECT_EQ(slot(5).to_string(), std::string(kEmptyBucket) + " 2");
  EXPECT_NE(at(kFront), "vkr_core:water_source");
  const std::vector<std::string> items = dropped(kFront);
  // (The filled bucket carries its liquid's level in its metadata.)
  EXPECT_EQ(std::count_if(items.begin(), items.end(),
                          [](const std::string& i) { return i.rfind(kWaterBucket, 0) == 0; }),
            1);
}

// Covers the stand first, in both cells it may occupy, then a player, then a slot that is already
// worn.
TEST_F(Dispenser, ArmorGoesOntoAStandOrAPlayerInFront) {
  // A stand in front, or one lower in front.
  for (v3i stand : {kFront, kFront - kY}) {
    set(stand, "gearward_stand:armor_stand");
    fill(0, ItemStack(kHelmet));
    pulse();
    EXPECT_TRUE(slot(0).is_empty());
    EXPECT_EQ(inv(stand).get_stack("armor_head", 0).get_name(), kHelmet);
    // Its head list is full now: the next helmet stays, also with a player in front.
    engine::Player& p = w->join("ana", engine::v3f(kFront));
    fill(0, ItemStack(kHelmet));
    pulse();
    EXPECT_EQ(slot(0).get_name(), kHelmet);
    // The full stand in front takes precedence: the helmet does not go on to the player's head
    // slot.
    EXPECT_TRUE(p.inventory().get_stack("armor", 1).is_empty());
    s().players().leave("ana");
    // The stand has to go before the next position is tried, as it would still be found.
    s().map().remove_block(stand);
  }

  // A player standing in front (on a floor, so that it stays there).
  set(kFront - kY, "vkr_core:stone");
  engine::Player& p = w->join("bo", engine::v3f(kFront) + engine::v3f{0.3f, 0, 0});
  // Uses the helmet that the last pass of the loop left behind, now that no stand is in the way.
  // The player stands 0.3 off the centre and is still reached.
  pulse();  // the helmet left in slot 0
  EXPECT_TRUE(slot(0).is_empty());
  EXPECT_EQ(p.inventory().get_stack("armor", 1).get_name(), kHelmet);
  // The armor list is also kept in a standalone inventory named after the player, and both copies
  // have to show the helmet.
  engine::Inventory* mirror = s().inventories().standalone_inventory("bo_armor");
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->get_stack("armor", 1).get_name(), kHelmet);
  fill(0, ItemStack(kHelmet));
  pulse();  // already wearing one
  EXPECT_EQ(slot(0).get_name(), kHelmet);
  fill(0, ItemStack("gearward:boots_iron"));
  // Boots go to index 4 while the helmet stays at 1, so a worn helmet does not block other pieces.
  pulse();
  EXPECT_EQ(p.inventory().get_stack("armor", 4).get_name(), "gearward:boots_iron");
}

// With no one in front the pumpkin is set as a block if the cell is free, and stays in its slot if
// a chest is there.
TEST_F(Dispenser, ACarvedPumpkinIsPlacedInFrontOfNobody) {
  s().map().remove_block(kD);
  place(kD, kDispenser, 1);  // throws toward -X
  const v3i front = kD - kX;
  set(front + kX + kX, "air");
  // The cell cleared just above is kD + kX, where the fixture's lever stood, so this new lever on
  // the +Z side is the only one left.
  lever(kD + kZ);
  fill(0, ItemStack("vkr_farming:pumpkin_face"));
  flip(kD + kZ);
  w->world().step(3);
  EXPECT_EQ(at(front), "vkr_farming:pumpkin_face");
  // The placed pumpkin has the same state as the dispenser, 1.
  EXPECT_EQ(s().map().get_block(front).state, 1);
  EXPECT_TRUE(slot(0).is_empty());

  s().map().remove_block(front);
  set(front, "vkr_chests:chest");
  fill(0, ItemStack("vkr_farming:pumpkin_face"));
  // The lever is still on from the first half, so this flip turns it off and the next one gives
  // the pulse.
  flip(kD + kZ);
  w->world().step(3);
  flip(kD + kZ);
  w->world().step(3);
  EXPECT_EQ(slot(0).get_name(), "vkr_farming:pumpkin_face");
}

// Tries the angle limit from both sides, then digs the upward block that the second pass leaves.
TEST_F(Dispenser, ASteepLookPlacesTheUpwardOneAndEveryOneDropsItselfAndItsStacks) {
  engine::Player& p = w->join("ana", engine::v3f(kBase + v3i{3, 1, 0}));
  const v3i at_pos = kBase + v3i{2, 0, 0};
  set(at_pos - kY, "vkr_core:stone");
  // Exactly 55 degrees has to stay horizontal even though the pitch is stored in radians; 56 turns
  // the block.
  for (const auto& [degrees, placed] :
       {std::pair{55.0, kDispenser}, std::pair{56.0, kDispenserUp}}) {
    s().map().remove_block(at_pos);
    p.set_pitch(degrees * std::numbers::pi / 180);
    // Each pass needs a dispenser in hand again after the one before was placed.
    p.set_wielded(ItemStack(kDispenser));
    ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(at_pos - kY, at_pos)));
    EXPECT_EQ(at(at_pos), placed) << degrees;
  }
  // The upward one is dug in creative mode: the block and both stacks.
  s().settings().set("creative_mode", "true");
  // Slot 8 is the last of the nine, so the dig check also covers the end of the list.
  inv(at_pos).set_stack("main", 2, ItemStack("vkr_core:dirt", 5));
  inv(at_pos).set_stack("main", 8, ItemStack("vkr_core:cobble", 7));
  ASSERT_TRUE(s().interact().dig_block(at_pos));
  std::vector<std::string> items = testing::dropped_items(*w, at_pos, 1.2);
  // Sorted so that the comparison does not depend on the order in which the items are found. The
  // block itself comes out as the horizontal item although the upward one was dug.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"vkr_core:cobble 7", "vkr_core:dirt 5",
                                             std::string(kDispenser)}));
}

TEST_F(Dispenser, ABlockSetByACommandHasItsFormAndSlotsAndGuardsItsContents) {
  const v3i p = kBase + v3i{0, 0, 6};
  set(p, kDispenserDown);
  ASSERT_NE(s().map().find_meta(p), nullptr);
  EXPECT_EQ(inv(p).get_size("main"), 9);
  // The title in the form shows that the construct callback ran without any placer.
  EXPECT_NE(s().map().find_meta(p)->get_string("formspec").find("Dispenser"), std::string::npos);

  engine::Player& ana = w->join("ana", engine::v3f(p + v3i{1, 0, 0}));
  // True means protected, so only ana is refused.
  s().interact().set_protection_check([](v3i, const std::string& name) { return name == "ana"; });
  // The guards look at the position and the player, not at the block's name, so the horizontal
  // definition serves for the downward block at p.
  const engine::NodeDef* def = s().registry().block(kDispenser);
  const engine::ObjectRef who = ana.shared_from_this();
  EXPECT_EQ(def->allow_put(p, "main", 0, ItemStack("vkr_core:dirt", 5), who), 0);
  EXPECT_EQ(def->allow_take(p, "main", 0, ItemStack("vkr_core:dirt", 5), who), 0);
  EXPECT_EQ(def->allow_move(p, "main", 0, "main", 1, 5, who), 0);
  s().interact().set_protection_check([](v3i, const std::string&) { return false; });
  // Without protection the whole count of 5 is let through.
  EXPECT_EQ(def->allow_put(p, "main", 0, ItemStack("vkr_core:dirt", 5), who), 5);
}

TEST_F(Dispenser, HooksOfTheGameItemsOnBehalfOfThePlacer) {
  // Placed by a player, who becomes the one the hooks act for.
  s().map().remove_block(kD);
  engine::Player& ana = w->join("ana", engine::v3f(kD + v3i{2, 1, 0}));
  ana.set_wielded(ItemStack(kDispenser));
  ana.set_pitch(0);
  ASSERT_TRUE(s().interact().secondary(ana, engine::PointedThing::node(kD - kY, kD)));
  ASSERT_EQ(at(kD), kDispenser);
  // The facing after placing depends on the player, so it is set to 0 here; the swap keeps the
  // metadata, and with it the placer's name checked next.
  s().map().swap_block(kD, {kDispenser, 0, 0});  // throws toward -Z
  EXPECT_EQ(s().map().find_meta(kD)->get_string(kPlacerKey), "ana");

  // TNT: in a cell protected against the placer it stays; else it is set, primed, used up.
  s().interact().set_protection_check(
      [this](v3i pos, const std::string& name) { return pos == kFront && name == "ana"; });
  fill(0, ItemStack("vkr_tnt:tnt"));
  pulse();
  EXPECT_EQ(slot(0).to_string(), "vkr_tnt:tnt");
  EXPECT_EQ(at(kFront), "air");
  s().interact().set_protection_check([](v3i, const std::string&) { return false; });
  // Only half a pulse: the lever stays on while the primed TNT is looked for.
  flip(kLever);
  w->world().step(3);
  EXPECT_TRUE(slot(0).is_empty());
  bool primed = false;
  for (const engine::ObjectRef& obj : s().entities().objects_in_radius(engine::v3f(kFront), 1.5))
    primed = primed || obj->kind_name() == "vkr_tnt:tnt";
  EXPECT_TRUE(primed);
  // Removes the primed TNT so that it cannot go off during the bucket check; players nearby are
  // kept.
  for (const engine::ObjectRef& obj : s().entities().objects_in_radius(engine::v3f(kFront), 1.5))
    if (!obj->is_player()) obj->remove();
  // Turns the lever off, so that the next pulse starts by turning it on.
  flip(kLever);
  w->world().step(3);

  // A water bucket pours a source; the empty bucket comes back into its slot.
  fill(0, ItemStack(kWaterBucket));
  pulse();
  EXPECT_EQ(at(kFront), "vkr_core:water_source");
  // The slot was freed by the single water bucket, so unlike the stacked case the result fits back
  // in.
  EXPECT_EQ(slot(0).to_string(), kEmptyBucket);
}

TEST_F(Dispenser, TheFormsOfStoredDispensersAreRenewedOnce) {
  const v3i p = kBase + v3i{0, 0, 6};
  // Writes the block without running its construct callback, like one stored with neither form nor
  // slots.
  s().map().set_raw(p, s().registry().content_id(kDispenser), 0);  // no form, no slots
  // As in a world from before the rule: it is introduced anew at the next start.
  std::map<std::string, double> introduced = s().rules().introduced();
  // Without this entry the rule counts as new to the world and runs at the next start.
  introduced.erase("vkr_dispensers:update_formspecs_0_51_0");
  s().rules().restore_introduced(introduced);
  ASSERT_TRUE(restart());
  // The cell is six along Z from kBase, which puts kBase at (4,24,8).
  const std::string line = "[vkr_dispenser] Node formspec updated at (4,24,14)";
  EXPECT_EQ(w->world().log_count(line, engine::LogLevel::Action), 1u);
  EXPECT_EQ(inv(p).get_size("main"), 9);
  w->step_seconds(1);
  ASSERT_TRUE(restart());
  // The second start finds the rule already introduced, so the block is not visited again.
  EXPECT_EQ(w->world().log_count(line, engine::LogLevel::Action), 0u);
}

}  // namespace
}  // namespace survival
