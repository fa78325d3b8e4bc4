/*
 * Runs chests in a small survival world and checks what players would notice: joining,
 * shift-clicks, digging, trapped signals, reloading and protection. Most tests set blocks through
 * the map, which triggers the construct callbacks, then act through the interact and inventory
 * calls that a player's actions use, and read back blocks, lists, forms and logs. The last test
 * stands apart and moves an item from a chest into a furnace without a player's hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kLeft = "vkr_chests:chest_left";
constexpr const char* kRight = "vkr_chests:chest_right";
constexpr const char* kStone = "vkr_core:stone";

// A fresh world for each test, with one player, "ana", already joined. The helpers keep the tests
// down to positions and names.
class Chests : public ::testing::Test {
 protected:
  void SetUp() override {
    // A world that failed to start ends the test here, before p is used.
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Map& map() { return w.server().map(); }
  std::string at(engine::v3i pos) { return map().get_block(pos).name; }
  // Setting a chest runs its on_construct, so the block found afterwards may be a half or a small
  // chest instead of the name given, and a neighbour may change too.
  void set(engine::v3i pos, const char* name, uint8_t facing = 0) {
    map().set_block(pos, engine::Node{name, 0, facing});
  }
  // Follows the metadata pointer without a check, so call it only where a chest has been set.
  engine::Inventory& inv(engine::v3i pos) { return map().meta(pos)->inventory(); }
  // Right-clicks the block on its top face, which leads to the chest's on_right_click.
  void open(engine::Player& player, engine::v3i pos) {
    w.server().interact().secondary(player,
                                    engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
  }
  testing::SurvivalWorld w{testing::with_standins()};
  // Set by SetUp and not owned; it belongs to the running server and must not be used after a
  // reopen.
  engine::Player* p = nullptr;
};

TEST_F(Chests, ASetChestJoinsTheSmallChestOnItsLeftFirst) {
  set({-1, 1, 2}, kChest);
  set({1, 1, 2}, kChest);
  set({0, 1, 2}, kChest);
  // Both neighbours were free to join, but the left side is tried first, so the chest at x+1 stays
  // small.
  EXPECT_EQ(at({0, 1, 2}), kRight);
  EXPECT_EQ(at({-1, 1, 2}), kLeft);
  EXPECT_EQ(at({1, 1, 2}), kChest);
  // The lists must survive the swap from small chest to half.
  EXPECT_EQ(inv({0, 1, 2}).get_size("main"), 27);
  EXPECT_EQ(inv({-1, 1, 2}).get_size("main"), 27);

  // Beside a half, or beside a small chest of the other family: small.
  set({2, 1, 2}, kChest);
  EXPECT_EQ(at({2, 1, 2}), kRight) << "the small chest at x+1 was free";
  set({3, 1, 4}, kTrappedChest);
  set({4, 1, 4}, kChest);
  // Only small chests of the same canonical name join, so a plain and a trapped chest side by side
  // both stay small.
  EXPECT_EQ(at({4, 1, 4}), kChest);
  EXPECT_EQ(at({3, 1, 4}), kTrappedChest);
  // A neighbour of another facing joins and is turned to the new facing.
  set({-4, 1, 4}, kChest, 1);
  set({-5, 1, 4}, kChest, 0);
  // Nothing stands at x-1, so the second choice applies and the new chest becomes the left half.
  EXPECT_EQ(at({-5, 1, 4}), kLeft) << "joins the small chest at x+1";
  EXPECT_EQ(map().get_state({-4, 1, 4}), 0) << "the neighbour takes the new facing";
  EXPECT_EQ(at({-4, 1, 4}), kRight);
  set({-3, 1, 4}, kChest, 0);
  EXPECT_EQ(at({-3, 1, 4}), kChest) << "x-1 holds a half";
  // A half set on its own falls back to the small chest.
  set({5, 1, -3}, kLeft);
  // With facing 0 the partner of a left half would be at x+1, which holds no right half.
  EXPECT_EQ(at({5, 1, -3}), kChest);
}

TEST_F(Chests, ShiftClicksIntoALargeChestFillTheLeftHalfFirst) {
  set({-1, 1, 2}, kChest);
  set({0, 1, 2}, kChest);
  const engine::v3i left{-1, 1, 2}, right{0, 1, 2};
  ASSERT_EQ(at(left), kLeft);
  std::vector<engine::ItemStack> almost(27, engine::ItemStack(kStone, 64));
  // Twenty-six full slots and one of 54 leave room for exactly 10 in the left half.
  almost[26] = engine::ItemStack(kStone, 54);
  inv(left).set_list("main", almost);
  const engine::NodeDef& rdef = *w.server().registry().block(kRight);
  const engine::ObjectRef player = p->shared_from_this();
  // The empty right half can take all 64, so the put is accepted even though the left half has
  // room for only 10.
  EXPECT_EQ(rdef.allow_put(right, "input", 0, engine::ItemStack(kStone, 64), player), -1);
  open(*p, right);
  // The form is named after the clicked half, here the right one.
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "vkr_chests:chest_0_1_2");
  p->inventory().set_stack("main", 4, engine::ItemStack(kStone, 64));
  ASSERT_TRUE(w.server().inventories().inventory_shift(*p, "current_player", "main", 4));
  // The left half is filled first: 54 + 10 = 64. The remaining 64 - 10 = 54 are checked in the
  // right half on the next line.
  EXPECT_EQ(inv(left).get_stack("main", 26).get_count(), 64);
  EXPECT_EQ(inv(right).get_stack("main", 0).to_string(), std::string(kStone) + " 54");
  // The stack must pass through without staying in the hidden slot, where no player could see it.
  EXPECT_TRUE(inv(right).is_empty("input"));
  EXPECT_TRUE(p->inventory().get_stack("main", 4).is_empty());
  // The log gives the clicked position, although part of the stack went into the other half.
  EXPECT_TRUE(w.world().logged("ana moves stuff to chest at (0,1,2)", engine::LogLevel::Action));

  // Room for 10 in each half: a stack of 20 fits neither alone and is refused.
  std::vector<engine::ItemStack> right_almost(27, engine::ItemStack(kStone, 64));
  right_almost[26] = engine::ItemStack(kStone, 54);
  inv(right).set_list("main", right_almost);
  almost[26] = engine::ItemStack(kStone, 54);
  // The shift-click filled the last slot to 64, so the list is set again to bring back the room
  // for 10.
  inv(left).set_list("main", almost);
  EXPECT_EQ(rdef.allow_put(right, "input", 0, engine::ItemStack(kStone, 20), player), 0);
  // A small chest's hidden input takes nothing.
  set({4, 1, -3}, kChest);
  EXPECT_EQ(w.server().registry().block(kChest)->allow_put({4, 1, -3}, "input", 0,
                                                           engine::ItemStack(kStone), player),
            0);
}

TEST_F(Chests, DiggingTheRightHalfThrowsItsStacksAndSplitsTheChest) {
  const engine::v3i left{-1, 1, 2}, right{0, 1, 2};
  set(left, kChest);
  set(right, kChest);
  // Different items and counts in each half make it clear whose stacks were thrown.
  inv(left).set_list("main", std::vector<engine::ItemStack>(27, engine::ItemStack(kStone, 5)));
  inv(right).set_list("main",
                      std::vector<engine::ItemStack>(27, engine::ItemStack("vkr_core:dirt", 7)));
  engine::Player& bob = testing::join_on_floor(w, "bob");
  // The two players open the same large chest through different halves, so their forms have
  // different names and both must be closed.
  open(*p, left);
  open(bob, right);
  // Without an open form here, the later checks for a closed one would prove nothing.
  ASSERT_NE(w.server().screens().open_form("ana"), nullptr);
  // Clears earlier drops so that only those from this dig are counted.
  testing::clear_dropped_items(w);
  ASSERT_TRUE(w.server().interact().dig_block(right));
  EXPECT_EQ(at(left), kChest);
  // The remaining half keeps its own contents when it becomes small again.
  EXPECT_EQ(inv(left).get_stack("main", 0).to_string(), std::string(kStone) + " 5");
  EXPECT_EQ(w.server().screens().open_form("ana"), nullptr);
  EXPECT_EQ(w.server().screens().open_form("bob"), nullptr);
  int thrown = 0;
  // The farthest throw is 0.5 in both x and z, about 0.71 from the centre, so a radius of 1 covers
  // them all.
  for (const engine::ObjectRef& o :
       w.server().entities().objects_in_radius(engine::v3f(right), 1.0)) {
    // Skips objects without an entity, such as players standing near.
    if (!o->entity()) continue;
    const engine::v3f at = o->get_pos();
    // Times ten, offsets in steps of 0.1 become whole numbers from -5 to 5, which the checks below
    // compare with a small tolerance for rounding.
    const double a = (at.x - right.x) * 10, b = (at.z - right.z) * 10;
    EXPECT_LE(std::abs(a), 5.0001);
    EXPECT_LE(std::abs(b), 5.0001);
    EXPECT_NEAR(a, std::round(a), 1e-6);
    EXPECT_NEAR(b, std::round(b), 1e-6);
    ++thrown;
  }
  // At least 27, because other entities nearby, such as the dropped chest itself, may be counted
  // as well.
  EXPECT_GE(thrown, 27);
  int dirt = 0;
  for (const std::string& s : testing::dropped_items(w, right, 1.0))
    if (s == "vkr_core:dirt 7") ++dirt;
  // Exactly one drop for each slot of the dug half, with its full count of 7.
  EXPECT_EQ(dirt, 27);
}

TEST_F(Chests, TrappedChestsPowerTheirNeighboursWhileTheLastOpenerHasThemOpen) {
  std::vector<std::string> calls;
  VkrChests& chests = *w.game().vkr_chests;
  // Replaces the signal hooks with recorders, so the test sees each signal's position and order.
  chests.receptor_on = [&](engine::v3i pos) { calls.push_back("on " + engine::text_of(pos)); };
  chests.receptor_off = [&](engine::v3i pos) { calls.push_back("off " + engine::text_of(pos)); };
  const engine::v3i pos{2, 1, 2};
  set(pos, kTrappedChest);
  engine::Player& bob = testing::join_on_floor(w, "bob");
  open(*p, pos);
  // The form keeps the closed chest's name although the block has become the open variant.
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "vkr_chests:trapped_chest_2_1_2");
  EXPECT_EQ(at(pos), kTrappedChestOn);
  open(bob, pos);
  EXPECT_EQ(calls, std::vector<std::string>{"on (2,1,2)"})
      << "an open chest sends no second signal";
  ASSERT_TRUE(
      w.server().screens().submit_form(*p, "vkr_chests:trapped_chest_2_1_2", {{"quit", "true"}}));
  EXPECT_EQ(at(pos), kTrappedChest) << "the first to close turns it off";
  EXPECT_EQ(calls.back(), "off (2,1,2)");
  // Turning the chest off for one player must not close another player's screen.
  ASSERT_NE(w.server().screens().open_form("bob"), nullptr);

  // A large trapped chest switches both halves; the opener leaving closes it.
  set({-2, 1, 2}, kTrappedChest);
  set({-1, 1, 2}, kTrappedChest);
  calls.clear();
  // Opened through the right half, yet both halves must change and send a signal.
  open(bob, {-1, 1, 2});
  EXPECT_EQ(at({-1, 1, 2}), "vkr_chests:trapped_chest_on_right");
  EXPECT_EQ(at({-2, 1, 2}), "vkr_chests:trapped_chest_on_left");
  EXPECT_EQ(calls.size(), 2u);
  // Leaving without closing the form must count as closing it, or the chest would stay on.
  w.server().players().leave("bob");
  EXPECT_EQ(at({-1, 1, 2}), "vkr_chests:trapped_chest_right");
  EXPECT_EQ(at({-2, 1, 2}), "vkr_chests:trapped_chest_left");
  // Two "on" calls, one for each half, followed by two "off" calls.
  EXPECT_EQ(calls.size(), 4u);
}

// A chest saved while open has nobody left to close it after a restart, so loading has to turn it
// off.
TEST_F(Chests, OpenTrappedChestsAreClosedAtTheNextLoad) {
  const engine::v3i pos{2, 1, -2};
  set(pos, kTrappedChest);
  open(*p, pos);
  ASSERT_EQ(at(pos), kTrappedChestOn);
  // Saved while open, then the server ends without closing anything.
  ASSERT_TRUE(w.server().save());
  ASSERT_TRUE(w.world().reopen_without_shutdown());
  // The old player ended with the old server, so ana joins the new one.
  testing::join_on_floor(w, "ana");
  EXPECT_EQ(w.server().map().get_block(pos).name, kTrappedChest);
  // The correction is also reported as an error that names the position.
  EXPECT_TRUE(w.world().logged("(2,1,-2)", engine::LogLevel::Error));
}

TEST_F(Chests, TakesAndMovesAreLoggedAndProtected) {
  const engine::v3i pos{2, 1, 2};
  set(pos, kChest);
  inv(pos).set_stack("main", 0, engine::ItemStack(kStone, 3));
  open(*p, pos);
  const std::string loc = "block:(2,1,2)";
  // Source and target are the same inventory, so this counts as a move, while the next transfer,
  // into the player's list, counts as a take.
  ASSERT_TRUE(w.server().inventories().inventory_move(*p, loc, "main", 0, loc, "main", 1));
  EXPECT_TRUE(w.world().logged("ana moves stuff in chest at (2,1,2)", engine::LogLevel::Action));
  ASSERT_TRUE(
      w.server().inventories().inventory_move(*p, loc, "main", 1, "current_player", "main", 3));
  EXPECT_TRUE(w.world().logged("ana takes stuff from chest at (2,1,2)", engine::LogLevel::Action));
  // From here on every position is protected against everyone.
  w.server().interact().set_protection_check([](engine::v3i, const std::string&) { return true; });
  EXPECT_FALSE(
      w.server().inventories().inventory_move(*p, "current_player", "main", 3, loc, "main", 0));
  // The refusal must also leave a recorded violation, not just stop the put.
  EXPECT_FALSE(w.server().interact().protection_violations().empty());
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

// A move made by code passes no player action, so this checks that the furnace still notices its
// new input.
TEST(ChestTransfer, AnAutomaticMoveFromAChestStartsAnIdleFurnace) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  testing::join_on_floor(w, "ana");
  // The furnace sits directly above the chest.
  const engine::v3i chest{2, 1, 0}, furnace{2, 2, 0};
  w.server().map().set_block(chest, engine::Node{kChest, 0, 0});
  w.server().map().set_block(furnace, engine::Node{"vkr_furnaces:furnace", 0, 0});
  w.server().map().meta(chest)->inventory().set_stack(
      "main", 0, engine::ItemStack("vkr_core:stone_with_iron"));
  // The timer must be idle beforehand, so that the later check shows the move started it.
  EXPECT_FALSE(w.server().map().timer(furnace).is_started());
  ASSERT_TRUE(w.game().vkr_util->move_item_container(chest, furnace));
  // The iron-bearing stone has to land in the furnace's "src" list, not in another of its lists.
  EXPECT_EQ(w.server().map().meta(furnace)->inventory().get_stack("src", 0).get_name(),
            "vkr_core:stone_with_iron");
  EXPECT_TRUE(w.server().map().timer(furnace).is_started());
}

}  // namespace
}  // namespace survival
