/*
 * Runs move, drop and shift-click requests against a small test world and checks the slots, the
 * refusal reasons and the order in which guards and notices fire. GoogleTest builds a fresh
 * fixture for each test, with two players, a chest block and callbacks that append a line to one
 * shared trace. Tests steer the guards by setting the fixture's limits before a request, then
 * compare slots and trace afterwards. Refusals are checked by comparing the serialized inventories
 * from before and after. The trace keeps growing within a test, so a test that expects an exact
 * sequence after earlier requests clears it first.
 */
#include "engine/players/inventories.h"

#include <gtest/gtest.h>

#include "engine/players/interact.h"
#include "engine/players/interact_test_support.h"
#include "engine/players/screens.h"
#include "engine/world/entities.h"

namespace engine {
namespace {

using testing::interact_package;
using testing::TestWorld;

const v3i kChest{1, 1, 0};
// Must spell the same position as kChest, since requests name the chest by this text while the
// fixture reaches it by coordinates.
const std::string kChestLoc = "block:(1,1,0)";

// Shared world for the tests. Chest guards write lines such as "allow_put main t:dirt 6" and chest
// notices "on_put 2 t:dirt 4", while the player hooks write "allow take" and "take t:dirt 4". The
// different wording lets one trace show which side was asked and when.
class InventoryTest : public ::testing::Test {
 protected:
  // The callbacks capture this and use trace_ and the limits when they run. Those members are
  // declared after world_, so they are constructed later and destroyed earlier; no callback may
  // fire while world_ itself is being built or torn down.
  InventoryTest()
      : world_({interact_package([this](Server& s) {
          NodeDef chest = testing::test_block("t:chest", {{"cracky", 3}});
          chest.allow_put = [this](v3i, const std::string& list, int, const ItemStack& stack,
                                   const ObjectRef&) {
            // Recorded before answering, so a refused or reduced put still shows the full stack
            // that was offered.
            trace_.push_back("allow_put " + list + " " + stack.to_string());
            return put_;
          };
          chest.allow_take = [this](v3i, const std::string& list, int, const ItemStack& stack,
                                    const ObjectRef&) {
            trace_.push_back("allow_take " + list + " " + stack.to_string());
            return take_;
          };
          chest.allow_move = [this](v3i, const std::string&, int, const std::string&, int,
                                    int count, const ObjectRef&) {
            trace_.push_back("allow_move " + std::to_string(count));
            // Hands back the requested count, so moves within the chest are never cut short by
            // this guard.
            return count;
          };
          chest.on_put = [this](v3i, const std::string&, int i, const ItemStack& stack,
                                const ObjectRef&) {
            trace_.push_back("on_put " + std::to_string(i) + " " + stack.to_string());
          };
          chest.on_take = [this](v3i, const std::string&, int i, const ItemStack& stack,
                                 const ObjectRef&) {
            trace_.push_back("on_take " + std::to_string(i) + " " + stack.to_string());
          };
          chest.on_move = [this](v3i, const std::string&, int from, const std::string&, int to,
                                 int count, const ObjectRef&) {
            trace_.push_back("on_move " + std::to_string(from) + ">" + std::to_string(to) + " " +
                             std::to_string(count));
          };
          s.registry().register_block(chest);
          ItemDef sticky;
          sticky.name = "t:sticky";
          // Replaces the default throw for this item: whatever the handler returns is what goes
          // back to the player. Given 3 it returns 2.
          sticky.on_discard = [](ItemStack stack, const ObjectRef&, v3f) {
            stack.take(1);  // one is thrown away, the rest comes back
            return stack;
          };
          s.registry().register_craft_item(sticky);
          s.hooks().allow_inventory_action.push_back([this](Player&, const std::string& action,
                                                            Inventory&,
                                                            const InventoryActionInfo& info) {
            trace_.push_back("allow " + action);
            // With a negative limit the hook returns the requested count and so restricts nothing;
            // any other value, including 0, becomes its answer.
            return player_limit_ < 0 ? info.count : player_limit_;
          });
          s.hooks().inventory_action.push_back([this](Player&, const std::string& action,
                                                      Inventory&, const InventoryActionInfo& info) {
            trace_.push_back(
                action + " " +
                (action == "move" ? std::to_string(info.count) : info.stack.to_string()));
          });
        })}) {
    testing::make_floor(world_);
    ana_ = &testing::join_at(world_, "ana");
    bob_ = &testing::join_at(world_, "bob", {3, 0.5, 3});
    // The block has to be in place before chest() is called, because chest() dereferences the
    // metadata at this position. The list size comes next, giving the chest slots 0 to 3.
    world_->map().set_block(kChest, Node{"t:chest", 0, 0});
    chest().set_size("main", 4);
    main().set_stack(0, ItemStack("t:dirt", 10));
  }
  Server& s() { return world_.server(); }
  Inventories& inv() { return s().inventories(); }
  Inventory& chest() { return s().map().meta(kChest)->inventory(); }
  // Short handle on one list. It holds a reference to the inventory and its own copy of the list
  // name, and each get reads the slot anew, so a value read after a request shows its effect.
  struct ListRef {
    Inventory& inv;
    std::string list;
    ItemStack get(int i) const { return inv.get_stack(list, i); }
    void set_stack(int i, const ItemStack& s) { inv.set_stack(list, i, s); }
  };
  ListRef main() { return {ana_->inventory(), "main"}; }
  // Everything there is, as text, to compare before and after a refused request.
  std::string snapshot() {
    // Covers both players and the chest, so items that vanish, appear or end up with the wrong
    // owner change the text. Standalone inventories are not included.
    return ana_->inventory().serialize() + "|" + bob_->inventory().serialize() + "|" +
           chest().serialize();
  }
  // Sends the request as ana, whatever locations are named; tests that need bob to act call
  // inventory_move directly. The default count of 0 moves the whole stack.
  bool move(const std::string& from, const std::string& fl, int fi, const std::string& to,
            const std::string& tl, int ti, int count = 0) {
    return inv().inventory_move(*ana_, from, fl, fi, to, tl, ti, count);
  }

  TestWorld world_;
  Player* ana_ = nullptr;
  Player* bob_ = nullptr;
  std::vector<std::string> trace_;
  // 99 is above every count the tests move, so the chest guards do not limit unless a test lowers
  // them; -1 leaves the player hook neutral.
  int put_ = 99, take_ = 99, player_limit_ = -1;
};

TEST_F(InventoryTest, MovesIntoEmptyOntoEqualAndSwapsWholeStacks) {
  ASSERT_TRUE(move("current_player", "main", 0, "current_player", "main", 5, 3));
  EXPECT_EQ(main().get(0), ItemStack("t:dirt", 7));
  EXPECT_EQ(main().get(5), ItemStack("t:dirt", 3));
  // Onto the same item up to the stack maximum; the rest stays.
  main().set_stack(5, ItemStack("t:dirt", 97));
  // Slot 5 has room for 99 - 97 = 2, so of the 7 offered 2 move and 5 stay. A partial fit still
  // counts as success. Naming ana by player name reaches the same list as current_player.
  ASSERT_TRUE(move("player:ana", "main", 0, "current_player", "main", 5));
  EXPECT_EQ(main().get(5), ItemStack("t:dirt", 99));
  EXPECT_EQ(main().get(0), ItemStack("t:dirt", 5));
  // A different item: whole stacks swap; part of a stack is refused.
  main().set_stack(1, ItemStack("t:stone", 2));
  // Moving 2 of the 5 dirt would leave 3 in the source slot, with no place for the stone to go, so
  // only a whole stack can be exchanged.
  EXPECT_FALSE(move("current_player", "main", 0, "current_player", "main", 1, 2));
  ASSERT_TRUE(move("current_player", "main", 0, "current_player", "main", 1));
  EXPECT_EQ(main().get(0), ItemStack("t:stone", 2));
  EXPECT_EQ(main().get(1), ItemStack("t:dirt", 5));
  // The same slot does nothing.
  const std::string before = snapshot();
  EXPECT_TRUE(move("current_player", "main", 1, "current_player", "main", 1));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(InventoryTest, HostileMovesAreRefusedWithNothingChanged) {
  bob_->inventory().set_stack("main", 0, ItemStack("t:stone", 5));
  const std::string before = snapshot();
  struct Case {
    std::string from, from_list;
    int from_i;
    std::string to, to_list;
    int to_i, count;
    std::string reason;
  };
  // Each row breaks one condition of an otherwise plausible move and names the reason expected for
  // it. Ana's slot 0 holds 10 dirt, so 11 is one too many, and a negative count gets the same
  // reason as an excessive one. Slot 2 is valid but empty.
  const std::vector<Case> cases = {
      {"player:bob", "main", 0, "current_player", "main", 1, 0, "another player's inventory"},
      {"current_player", "main", 0, "player:bob", "main", 1, 0, "another player's inventory"},
      {"current_player", "main", 32, "current_player", "main", 1, 0, "no such slot"},
      {"current_player", "main", -1, "current_player", "main", 1, 0, "no such slot"},
      {"current_player", "main", 0, "current_player", "main", 99, 0, "no such slot"},
      {"current_player", "main", 0, "current_player", "main", 1, 11,
       "more items than the slot holds"},
      {"current_player", "main", 0, "current_player", "main", 1, -2,
       "more items than the slot holds"},
      {"current_player", "bag", 0, "current_player", "main", 1, 0, "no such list"},
      {"current_player", "main", 2, "current_player", "main", 1, 0, "source slot is empty"},
      {"nowhere", "main", 0, "current_player", "main", 1, 0, "unknown inventory location"},
      {"block:(1,x,0)", "main", 0, "current_player", "main", 1, 0, "unknown inventory location"},
      {"current_player", "main", 0, "block:(1,1,1)", "main", 0, 0, "block has no inventory"},
      {"current_player", "main", 0, "standalone:none", "main", 0, 0,
       "no such standalone inventory"},
      {"current_player", "main", 0, "current_player", "craftpreview", 0, 0,
       "the craft result is take-only"},
  };
  // All rows are compared with the one snapshot taken before the loop, so they must leave the
  // state untouched for the next row too. The streamed reason identifies the failing row.
  for (const Case& c : cases) {
    EXPECT_FALSE(move(c.from, c.from_list, c.from_i, c.to, c.to_list, c.to_i, c.count)) << c.reason;
    EXPECT_EQ(ana_->last_refusal(), c.reason);
    EXPECT_EQ(snapshot(), before) << c.reason;
  }
  EXPECT_TRUE(
      world_.logged("ana inventory_move refused: another player's inventory", LogLevel::Verbose));
  // A block out of reach: bob stands 4 blocks away from the chest... and further.
  bob_->set_pos({8, 0.5, 8});
  // Gives bob something to move, so that distance is what decides. From (8, 0.5, 8) the chest is 7
  // and 8 blocks off along the two horizontal axes, about 10.6 in all.
  bob_->inventory().set_stack("main", 0, ItemStack("t:stone"));
  EXPECT_FALSE(inv().inventory_move(*bob_, "current_player", "main", 0, kChestLoc, "main", 0));
  EXPECT_EQ(bob_->last_refusal(), "block out of reach");
}

TEST_F(InventoryTest, AcrossLocationsTakeGuardThenPutGuardThenNotices) {
  put_ = 4;
  // Asks for 6 while the chest allows 4. Both guards are asked about the full request, then the
  // notices report the 4 that really moved, leaving 10 - 4 = 6 with ana. Only the giving side's
  // take and the receiving side's put are involved.
  ASSERT_TRUE(move("current_player", "main", 0, kChestLoc, "main", 2, 6));
  EXPECT_EQ(chest().get_stack("main", 2), ItemStack("t:dirt", 4));
  EXPECT_EQ(main().get(0), ItemStack("t:dirt", 6));
  EXPECT_EQ(trace_, (std::vector<std::string>{"allow take", "allow_put main t:dirt 6",
                                              "take t:dirt 4", "on_put 2 t:dirt 4"}));
  // Inside one location: the move guard and the move notice.
  trace_.clear();
  // Source and destination are the same inventory, so a single move guard and move notice replace
  // the take and put pairs.
  ASSERT_TRUE(move(kChestLoc, "main", 2, kChestLoc, "main", 3, 1));
  EXPECT_EQ(trace_, (std::vector<std::string>{"allow_move 1", "on_move 2>3 1"}));
  // A guard that allows nothing refuses.
  put_ = 0;
  EXPECT_FALSE(move("current_player", "main", 0, kChestLoc, "main", 0));
  EXPECT_EQ(ana_->last_refusal(), "refused by the inventory");
  // The smallest answer of the player's allow hooks wins.
  put_ = 99;
  player_limit_ = 1;
  // The player hook answers 1 and the chest 99, so one of the 6 dirt moves.
  ASSERT_TRUE(move("current_player", "main", 0, kChestLoc, "main", 0));
  EXPECT_EQ(chest().get_stack("main", 0), ItemStack("t:dirt", 1));
}

TEST_F(InventoryTest, MinusOneMeansEndlessSourceOrSwallowingDestination) {
  chest().set_stack("main", 0, ItemStack("t:stone", 5));
  take_ = -1;
  // The chest keeps its 5 stone and ana still receives 2, so the take guard's -1 creates items
  // instead of transferring them.
  ASSERT_TRUE(move(kChestLoc, "main", 0, "current_player", "main", 3, 2));
  EXPECT_EQ(chest().get_stack("main", 0), ItemStack("t:stone", 5));  // stays as it is
  EXPECT_EQ(main().get(3), ItemStack("t:stone", 2));
  take_ = 99;
  put_ = -1;
  trace_.clear();
  // Here the 3 dirt leave ana's slot, 10 - 3 = 7, and are stored nowhere.
  ASSERT_TRUE(move("current_player", "main", 0, kChestLoc, "main", 1, 3));
  EXPECT_TRUE(chest().get_stack("main", 1).is_empty());  // accepted, not stored
  EXPECT_EQ(main().get(0), ItemStack("t:dirt", 7));
  EXPECT_EQ(trace_.back(), "on_put 1 t:dirt 3");  // the put notice still gets the stack
}

TEST_F(InventoryTest, SwapAcrossLocationsRunsBothTakesBeforeBothPuts) {
  chest().set_stack("main", 0, ItemStack("t:stone", 5));
  ASSERT_TRUE(move("current_player", "main", 0, kChestLoc, "main", 0));
  EXPECT_EQ(main().get(0), ItemStack("t:stone", 5));
  EXPECT_EQ(chest().get_stack("main", 0), ItemStack("t:dirt", 10));
  // The guards run per direction: take and put for the dirt, then take and put for the stone. The
  // notices are grouped differently, with both takes first and both puts after.
  EXPECT_EQ(trace_,
            (std::vector<std::string>{
                "allow take", "allow_put main t:dirt 10", "allow_take main t:stone 5", "allow put",
                "on_take 0 t:stone 5", "take t:dirt 10", "on_put 0 t:dirt 10", "put t:stone 5"}));
  // A reverse guard that does not allow the whole stack refuses the swap.
  put_ = 3;
  // After the first swap ana holds 5 stone and the chest 10 dirt. The chest's put guard now
  // answers 3 for the 5 stone, and since a swap cannot be split, the whole request fails.
  const std::string before = snapshot();
  EXPECT_FALSE(move("current_player", "main", 0, kChestLoc, "main", 0));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(InventoryTest, StandaloneInventoriesAreSeenOnlyByTheirPlayer) {
  std::vector<std::string> puts;
  StandaloneCallbacks cb;
  // Captures puts by reference, so the callback must not run after this test body ends; the
  // inventory is removed before that.
  cb.on_put = [&](Inventory&, const std::string&, int, const ItemStack& s, const ObjectRef& who) {
    puts.push_back(who->player_name() + " " + s.to_string());
  };
  Inventory& bag = inv().create_standalone_inventory("bag", cb, "bob");
  // The list needs its size before any move can name a slot in it; two slots make index 1 the last
  // valid one.
  bag.set_size("main", 2);
  EXPECT_EQ(inv().standalone_inventory("bag"), &bag);
  EXPECT_FALSE(move("current_player", "main", 0, "standalone:bag", "main", 0));
  // Ana gets the same reason as for a name that does not exist at all.
  EXPECT_EQ(ana_->last_refusal(), "no such standalone inventory");
  bob_->inventory().set_stack("main", 0, ItemStack("t:stick", 2));
  ASSERT_TRUE(
      inv().inventory_move(*bob_, "current_player", "main", 0, "standalone:bag", "main", 1));
  EXPECT_EQ(bag.get_stack("main", 1), ItemStack("t:stick", 2));
  EXPECT_EQ(puts, std::vector<std::string>{"bob t:stick 2"});
  // Destroys the inventory, so the bag reference must not be used from here on. A second removal
  // finds nothing and returns false.
  EXPECT_TRUE(inv().remove_standalone_inventory("bag"));
  EXPECT_EQ(inv().standalone_inventory("bag"), nullptr);
  EXPECT_FALSE(inv().remove_standalone_inventory("bag"));
}

TEST_F(InventoryTest, DropThrowsTheItemAndKeepsTheDiscardLeftover) {
  // A level look direction puts the full throwing speed of 3 into the horizontal axis checked
  // below.
  ana_->set_pitch(0);
  ASSERT_TRUE(inv().inventory_drop(*ana_, "current_player", "main", 0, 4));
  EXPECT_EQ(main().get(0), ItemStack("t:dirt", 6));
  // The tiny radius doubles as a check of the spawn position, 1.2 above ana. The world is not
  // stepped between the drop and the search, so the item has not yet moved.
  std::vector<ObjectRef> items =
      s().entities().objects_in_radius(ana_->get_pos() + v3f{0, 1.2, 0}, 0.01);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->entity()->field("itemstring").as_string(), "t:dirt 4");
  EXPECT_NEAR(items[0]->get_velocity().z, 3, 1e-9);  // 3 * look direction (+Z)
  EXPECT_EQ(trace_.back(), "take t:dirt 4");
  // Hostile drops change nothing.
  const std::string before = snapshot();
  // Six dirt remain after the first drop, so 7 exceeds the slot.
  EXPECT_FALSE(inv().inventory_drop(*ana_, "current_player", "main", 0, 7));
  EXPECT_FALSE(inv().inventory_drop(*ana_, "player:bob", "main", 0, 1));
  EXPECT_FALSE(inv().inventory_drop(*ana_, "current_player", "main", 40, 1));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(InventoryTest, ItemDiscardHandlerLeftoverGoesBackIntoTheSlot) {
  main().set_stack(2, ItemStack("t:sticky", 5));
  // Three leave the slot, the handler uses up 1 and returns 2, so the slot ends at 5 - 3 + 2 = 4.
  ASSERT_TRUE(inv().inventory_drop(*ana_, "current_player", "main", 2, 3));
  EXPECT_EQ(main().get(2), ItemStack("t:sticky", 4));
}

TEST_F(InventoryTest, ShiftClickFollowsTheRingOfTheOpenForm) {
  // Without a form: the inventory form's ring.
  s().screens().set_inventory_form(
      *ana_,
      "size[8,9]list[current_player;main;0,4;8,4;]ring[current_player;main]"
      "ring[current_player;craft]");
  ASSERT_TRUE(inv().inventory_shift(*ana_, "current_player", "main", 0));
  EXPECT_EQ(ana_->inventory().get_stack("craft", 0), ItemStack("t:dirt", 10));
  // Craft is the last entry of the ring, so the next list wraps round to main. The request spells
  // the owner as player:ana while the form says current_player; both must match the same ring
  // entry.
  ASSERT_TRUE(inv().inventory_shift(*ana_, "player:ana", "craft", 0));
  EXPECT_EQ(main().get(0), ItemStack("t:dirt", 10));
  // The chest's stored form: between the block and the player.
  s().map().meta(kChest)->set_string("formspec",
                                     "size[8,9]list[current_block;main;0,0;4,1;]"
                                     "ring[current_block;main]ring[current_player;main]");
  ana_->inventory().set_stack("main", 0, ItemStack("t:dirt", 10));
  // From here the chest form is the open one, so main leads to the chest instead of to craft.
  ASSERT_TRUE(s().screens().open_stored_form(*ana_, kChest));
  trace_.clear();
  ASSERT_TRUE(inv().inventory_shift(*ana_, "current_player", "main", 0));
  EXPECT_EQ(chest().get_stack("main", 0), ItemStack("t:dirt", 10));
  EXPECT_TRUE(main().get(0).is_empty());
  EXPECT_EQ(trace_, (std::vector<std::string>{"allow take", "allow_put main t:dirt 10",
                                              "take t:dirt 10", "on_put 0 t:dirt 10"}));
  // A list in no ring is refused.
  ana_->inventory().set_stack("craft", 4, ItemStack("t:stick"));
  // Craft belongs to the inventory form's ring, but the chest form is still open and its ring
  // lists just the two main lists, so the stick stays put.
  EXPECT_FALSE(inv().inventory_shift(*ana_, "current_player", "craft", 4));
  EXPECT_EQ(ana_->last_refusal(), "list is in no shift-click ring");
}

}  // namespace
}  // namespace engine
