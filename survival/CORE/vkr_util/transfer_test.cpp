/*
 * Checks one-item transfers between container blocks, and the slot, neighbour and fuel helpers
 * beside them, against a running survival world. The fixture registers blocks that differ mainly
 * in their `container` value, since that value steers a transfer, and clears the scene. Transfer
 * tests place blocks, fill their lists, call move_item_container and compare whole lists on both
 * sides, so a lost, doubled or misplaced item shows up as well as a wrong result. The tests of the
 * helpers need no placed blocks and work on bare inventories, positions or item strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

constexpr const char* kChest = "test:chest";
constexpr const char* kShulker = "test:shulker_box";
constexpr const char* kFurnace = "test:furnace";
constexpr const char* kLeft = "test:chest_left";
constexpr const char* kRight = "test:chest_right";
constexpr const char* kFrame = "test:frame";
constexpr const char* kPlain = "test:plain_store";  // keeps items but has no `container` group
constexpr const char* kFuel = "test:fuel";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kCobble = "vkr_core:cobble";
const engine::v3i kOrigin{0, 30, 0};

// Each test gets its own world from SetUp, so blocks, inventories and timers left by one test
// cannot reach another.
class ContainerTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::ground_world();
    options.inserted.push_back(
        engine::testing::test_package("test_containers", [](engine::Server& s) {
          struct Row {
            const char* name;
            int container;
            int shulker_box;
          };
          // A zero leaves the group out altogether, so kPlain has an inventory but no `container`
          // group. The values 5 and 6 form the two halves of a large chest, and 7 takes no part in
          // transfers.
          const Row rows[] = {{kChest, 2, 0}, {kShulker, 3, 1}, {kFurnace, 4, 0}, {kLeft, 5, 0},
                              {kRight, 6, 0}, {kFrame, 7, 0},   {kPlain, 0, 0}};
          for (const Row& row : rows) {
            engine::Groups groups{{"handy", 1}};
            if (row.container) groups["container"] = row.container;
            if (row.shulker_box) groups["shulker_box"] = row.shulker_box;
            // The leading colon belongs to the registration only; blocks are placed and stacks are
            // made with the name without it.
            engine::NodeDef def = engine::testing::test_block(std::string(":") + row.name, groups);
            // Makes the state byte given to put() a facing, which the large chest tests rely on to
            // locate the other half.
            def.state_mode = engine::StateMode::Facing;
            s.registry().register_block(def);
          }
          engine::ItemDef fuel;
          fuel.name = std::string(":") + kFuel;
          fuel.description = "Fuel";
          s.registry().register_craft_item(fuel);
          // The burn time of this recipe is what makes kFuel count as fuel; the item definition
          // itself says nothing about burning.
          s.crafting().register_craft(engine::CraftRecipe::fuel(kFuel, 10));
        }));
    w = std::make_unique<testing::SurvivalWorld>(options);
    // A world that failed to start ends SetUp here, before the scene is cleared or the game is
    // used.
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    testing::clear_scene(*w, kOrigin);
    util = w->game().vkr_util.get();
  }
  engine::Server& s() { return w->server(); }
  engine::v3i at(int x, int y = 0, int z = 0) { return kOrigin + engine::v3i{x, y, z}; }
  // A container block with its lists (every list of `size` slots).
  engine::Inventory& put(engine::v3i pos, const char* name, uint8_t facing = 0,
                         std::vector<std::string> lists = {"main"}, int size = 3) {
    // The block has to stand before its metadata is fetched. The returned reference lets a test
    // fill the lists in the same statement.
    s().map().set_block(pos, engine::Node{name, 0, facing});
    engine::Inventory& inv = s().map().meta(pos)->inventory();
    for (const std::string& list : lists) inv.set_size(list, size);
    return inv;
  }
  engine::Inventory& inv(engine::v3i pos) { return s().map().meta(pos)->inventory(); }
  std::vector<engine::ItemStack> list(engine::v3i pos, const std::string& name = "main") {
    return inv(pos).get_list(name);
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  // Borrowed from the game inside `w`, so it is valid only while that world lives.
  VkrUtil* util = nullptr;
};

using Stacks = std::vector<engine::ItemStack>;
engine::ItemStack st(const char* name, int count = 1) { return engine::ItemStack(name, count); }

TEST_F(ContainerTransfer, ALargeChestGivesFromItsRightHalfWhenTheLeftHalfIsEmpty) {
  // Facing 0: the right half of a left half lies at x + 1.
  put(at(0), kLeft, 0);
  // The left half stays empty, so the first occupied slot of the pair is slot 2 of this half. The
  // two moves take its two stones, which merge into one stack in the upper chest, and the cobble
  // stays.
  put(at(1), kRight, 0).set_list("main", {{}, st(kStone, 2), st(kCobble)});
  put(at(0, 1), kChest);
  for (engine::v3i source : {at(0), at(1)}) {  // the pair answers through either half
    ASSERT_TRUE(util->move_item_container(source, at(0, 1)));
  }
  EXPECT_EQ(list(at(0, 1)), (Stacks{st(kStone, 2), {}, {}}));
  EXPECT_EQ(list(at(1)), (Stacks{{}, {}, st(kCobble)}));
}

TEST_F(ContainerTransfer, ALargeChestFillsItsLeftHalfFirst) {
  put(at(0), kChest).set_list("main", {st(kStone, 64), st(kStone, 64), {}});
  // Facing 1: the right half lies at z - 1 of the left half.
  put(at(0, 1), kLeft, 1, {"main"}, 1).set_stack("main", 0, st(kStone, 63));
  put(at(0, 1, -1), kRight, 1, {"main"}, 1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(util->move_item_container(at(0), at(0, 1, -1)));
  EXPECT_EQ(list(at(0, 1)), (Stacks{st(kStone, 64)}));
  EXPECT_EQ(list(at(0, 1, -1)), (Stacks{st(kStone, 2)}));
}

TEST_F(ContainerTransfer, ARightHalfWithoutItsLeftHalfRefusesEitherWay) {
  put(at(0), kRight, 0).set_stack("main", 0, st(kStone));
  // With facing 0 the left half belongs at x - 1. An ordinary chest there does not complete the
  // pair, so the right half can neither give nor take.
  put(at(-1), kChest);  // where the left half should be
  put(at(0, 1), kChest).set_stack("main", 0, st(kCobble));
  EXPECT_FALSE(util->move_item_container(at(0), at(0, 1)));
  EXPECT_FALSE(util->move_item_container(at(0, 1), at(0)));
  EXPECT_EQ(list(at(0)), (Stacks{st(kStone), {}, {}}));
  EXPECT_EQ(list(at(0, 1)), (Stacks{st(kCobble), {}, {}}));
}

TEST_F(ContainerTransfer, AFurnaceGivesItsOutputTakesIntoItsInputAndWakesAfterEveryPut) {
  // One slot per list, so a single full stack is enough to fill the input later on.
  put(at(0), kFurnace, 0, {"src", "fuel", "dst"}, 1);
  inv(at(0)).set_stack("dst", 0, st("vkr_core:iron_ingot", 2));
  put(at(0, -1), kChest);
  // No list is named: the item comes out of "dst", the furnace's output.
  ASSERT_TRUE(util->move_item_container(at(0), at(0, -1)));
  EXPECT_EQ(list(at(0, -1)), (Stacks{st("vkr_core:iron_ingot"), {}, {}}));
  EXPECT_FALSE(s().map().timer(at(0)).is_started());  // taking does not wake it

  put(at(0, 1), kChest).set_list("main", {st(kCobble, 2), st(kFuel, 2), {}});
  // Again without names, the first stack of the chest, cobble, goes to "src". The put must also
  // start the furnace's timer with a timeout of 1 second.
  ASSERT_TRUE(util->move_item_container(at(0, 1), at(0)));
  EXPECT_EQ(list(at(0), "src"), (Stacks{st(kCobble)}));
  EXPECT_TRUE(s().map().timer(at(0)).is_started());
  EXPECT_EQ(s().map().timer(at(0)).get_timeout(), 1.0);

  // Stopped first, so that a running timer afterwards can only come from the next put.
  s().map().timer(at(0)).stop();
  // Slot 2 holds the fuel; counting from 1, it is the second entry of the chest's list. Naming
  // "fuel" overrides the default input list.
  ASSERT_TRUE(util->move_item_container(at(0, 1), at(0), std::nullopt, 2, "fuel"));
  EXPECT_EQ(list(at(0), "fuel"), (Stacks{st(kFuel)}));
  EXPECT_TRUE(s().map().timer(at(0)).is_started());
  EXPECT_EQ(s().map().timer(at(0)).get_timeout(), 1.0);

  // A full input list takes nothing and leaves the timer alone.
  s().map().timer(at(0)).stop();
  inv(at(0)).set_stack("src", 0, st(kCobble, 64));
  EXPECT_FALSE(util->move_item_container(at(0, 1), at(0)));
  EXPECT_FALSE(s().map().timer(at(0)).is_started());
  EXPECT_EQ(list(at(0, 1)), (Stacks{st(kCobble), st(kFuel), {}}));
}

TEST_F(ContainerTransfer, AShulkerBoxTakesNoShulkerBoxes) {
  // The shulker box comes first on purpose: the search has to pass over slot 1 and take the stone
  // from slot 2 instead of giving up.
  put(at(0), kChest).set_list("main", {st(kShulker), st(kStone), {}});
  put(at(0, 1), kShulker);
  ASSERT_TRUE(util->move_item_container(at(0), at(0, 1)));
  EXPECT_EQ(list(at(0, 1)), (Stacks{st(kStone), {}, {}}));
  EXPECT_FALSE(util->move_item_container(at(0), at(0, 1)));  // only a shulker box is left
  // Asking for slot 1 outright does not get round the rule, so the shulker box stays where it is.
  EXPECT_FALSE(util->move_item_container(at(0), at(0, 1), std::nullopt, 1));  // named slot
  EXPECT_EQ(list(at(0)), (Stacks{st(kShulker), {}, {}}));
  // Into a plain chest the shulker box moves.
  put(at(1), kChest);
  EXPECT_TRUE(util->move_item_container(at(0), at(1)));
}

TEST_F(ContainerTransfer, NoAutomaticTransferAndNoContainerRefuseEvenWithNamedLists) {
  struct Case {
    const char* what;
    const char* source;
    const char* destination;
    // When true, "main" is passed for both the source and the destination, which shows that
    // explicit lists do not bypass the check of the blocks' groups.
    bool named_lists;
  };
  const Case cases[] = {
      {"frame as source", kFrame, kChest, false},
      {"frame as source, named lists", kFrame, kChest, true},
      {"frame as destination", kChest, kFrame, false},
      {"frame as destination, named lists", kChest, kFrame, true},
      {"no container as destination, named lists", kChest, kPlain, true},
      {"no container as source, default lists", kPlain, kChest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(at(0), c.source).set_stack("main", 0, st(kStone));
    put(at(1), c.destination);
    const std::optional<std::string> named =
        c.named_lists ? std::optional<std::string>("main") : std::nullopt;
    EXPECT_FALSE(util->move_item_container(at(0), at(1), named, kFirstSuitableSlot, named));
    // A refusal must leave both sides as they were: the stone still in the source and nothing in
    // the destination.
    EXPECT_EQ(list(at(0)), (Stacks{st(kStone), {}, {}}));
    EXPECT_EQ(list(at(1)), (Stacks{{}, {}, {}}));
  }
}

TEST_F(ContainerTransfer, MovedItemsKeepTheirWearAndMetadata) {
  engine::ItemStack pick("vkr_tools:pick_iron", 1, 1234);
  engine::ItemStack named("vkr_core:diamond", 3);
  named.meta().set_string("name", "Shiny");
  put(at(0), kChest).set_list("main", {pick, named, {}});
  put(at(0, 1), kChest);
  // The first move empties slot 1 by taking the worn pick. The second therefore finds the diamonds
  // in slot 2 and takes one of three, and both the moved one and the two left keep the name
  // "Shiny".
  ASSERT_TRUE(util->move_item_container(at(0), at(0, 1)));
  ASSERT_TRUE(util->move_item_container(at(0), at(0, 1)));
  engine::ItemStack one_named = named;
  one_named.set_count(1);
  EXPECT_EQ(list(at(0, 1)), (Stacks{pick, one_named, {}}));
  engine::ItemStack two_named = named;
  two_named.set_count(2);
  EXPECT_EQ(list(at(0)), (Stacks{{}, two_named, {}}));
}

TEST_F(ContainerTransfer, TheOtherHalfOfALargeChest) {
  struct Case {
    int facing;
    engine::v3i right_of_left;
  };
  // The offset leads from a left half to its right half; the way back is its negative. For facing
  // 1 and pos (5, 7, -2), "left" gives (5, 7, -3) and "right" gives (5, 7, -1).
  const Case cases[] = {{0, {1, 0, 0}}, {1, {0, 0, -1}}, {2, {-1, 0, 0}}, {3, {0, 0, 1}}};
  const engine::v3i pos{5, 7, -2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    EXPECT_EQ(VkrUtil::get_double_container_neighbor_pos(pos, c.facing, "left"),
              pos + c.right_of_left);
    // Every side other than "right" is treated as a left half.
    EXPECT_EQ(VkrUtil::get_double_container_neighbor_pos(pos, c.facing, "anything"),
              pos + c.right_of_left);
    EXPECT_EQ(VkrUtil::get_double_container_neighbor_pos(pos, c.facing, "right"),
              pos - c.right_of_left);
  }
  for (int facing : {4, 12, -1})
    EXPECT_FALSE(VkrUtil::get_double_container_neighbor_pos(pos, facing, "left"));
}

TEST_F(ContainerTransfer, SlotsCountFromOneAndConditionsChooseThem) {
  engine::Inventory inv;
  // Slot 1 is empty, so the first occupied slot is 2. With the fuel condition the stone is passed
  // over as well, giving 3.
  inv.set_list("main", {{}, st(kStone), st(kFuel)});
  EXPECT_EQ(VkrUtil::get_first_occupied_inventory_slot(inv, "main"), 2);
  EXPECT_EQ(VkrUtil::get_eligible_transfer_item_slot(inv, "main", nullptr, "", nullptr), 2);
  const TransferCondition fuel_only =
      [this](const engine::ItemStack& stack, const engine::Inventory&, const std::string&,
             const engine::Inventory*, const std::string&) { return util->is_fuel(stack); };
  EXPECT_EQ(VkrUtil::get_eligible_transfer_item_slot(inv, "main", nullptr, "", fuel_only), 3);
  EXPECT_FALSE(VkrUtil::get_eligible_transfer_item_slot(inv, "missing", nullptr, "", nullptr));
  inv.set_list("main", {{}, {}, {}});
  EXPECT_FALSE(VkrUtil::get_first_occupied_inventory_slot(inv, "main"));
}

TEST_F(ContainerTransfer, MoveItemMovesOneItemOrChangesNothing) {
  engine::Inventory a, b;
  a.set_list("main", {st(kStone, 3), st(kCobble)});
  // The only slot is full of cobble, so neither stone nor cobble fits.
  b.set_list("main", {st(kCobble, 64)});
  EXPECT_FALSE(util->move_item(a, "main", kFirstSuitableSlot, b, "main"));  // no room
  // The list has two slots, so 3 is out of range and is refused like an empty slot.
  EXPECT_FALSE(util->move_item(a, "main", 3, b, "main"));                   // no such slot
  EXPECT_FALSE(util->move_item(a, "missing", kFirstSuitableSlot, b, "main"));
  EXPECT_EQ(a.get_list("main"), (Stacks{st(kStone, 3), st(kCobble)}));
  b.set_list("main", {{}});
  // A named slot is taken as given: the cobble in slot 2 moves although slot 1 holds stone.
  EXPECT_TRUE(util->move_item(a, "main", 2, b, "main"));
  EXPECT_EQ(a.get_list("main"), (Stacks{st(kStone, 3), {}}));
  EXPECT_EQ(b.get_list("main"), (Stacks{st(kCobble)}));
}

TEST_F(ContainerTransfer, FuelIsWhatHasABurnTime) {
  EXPECT_TRUE(util->is_fuel(st(kFuel, 5)));
  // The string form reads an item string with a count; as with stacks, the count does not matter.
  EXPECT_TRUE(util->is_fuel("test:fuel 3"));
  EXPECT_FALSE(util->is_fuel(st(kStone)));
  EXPECT_FALSE(util->is_fuel(engine::ItemStack()));
  EXPECT_FALSE(util->is_fuel(""));
  // Text that is no valid item string gives a plain false, as an empty stack does.
  EXPECT_FALSE(util->is_fuel("not an item string 1 2 3 4"));
}

}  // namespace
}  // namespace survival
