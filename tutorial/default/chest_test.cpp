/*
 * Runs the chest through a whole tutorial world, moving stacks with real inventory actions instead
 * of calling the block's callbacks directly. Each test gets a fresh world with the player "ana"
 * and one chest; put, move and take then drive the guards and notices, and the results are read
 * from the block's meta, the log and the violation list. The tests cover storage and logging, the
 * timed restoring of texts, and refusal by protection or by remaining contents.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::ItemStack;
using engine::v3i;

class Chest : public ::testing::Test {
 protected:
  // The ASSERTs stop a test early if the world or the chest is not there, since meta()
  // dereferences its pointer unchecked.
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
    ASSERT_TRUE(w.server().map().set_block(at, {"default:chest", 0, 0}));
  }
  engine::BlockMeta& meta() { return *w.server().map().meta(at); }
  // Overwrites the player's slot 5 first, so every call starts from a known stack, whatever an
  // earlier refused put left there.
  bool put(const ItemStack& stack, int to = 0) {
    p->inventory().set_stack("main", 5, stack);
    return w.server().inventories().inventory_move(*p, "current_player", "main", 5, loc, "main", to,
                                                   0);
  }
  bool take(int from = 0) {
    return w.server().inventories().inventory_move(*p, loc, "main", from, "current_player", "main",
                                                   6, 0);
  }
  bool move(int from, int to) {
    return w.server().inventories().inventory_move(*p, loc, "main", from, loc, "main", to, 0);
  }
  static testing::TutorialWorldOptions options() {
    testing::TutorialWorldOptions o;
    o.extra = {testing::standin_package()};
    return o;
  }
  testing::TutorialWorld w{options()};
  engine::Player* p = nullptr;
  const v3i at{2, 1, 0};
  // Names the same block as `at`; change both together.
  const std::string loc = "block:(2,1,0)";
};

TEST_F(Chest, StoresThirtyTwoStacksAndLogsWhoMovesWhat) {
  EXPECT_EQ(meta().inventory().get_size("main"), 32);
  EXPECT_EQ(meta().get_string("infotext"), "Chest (Rightclick to open)");
  EXPECT_EQ(meta().get_string("formspec"), w.game().default_->chest_formspec());
  // Slot 31 is the last of 32, so this also shows that the far end of the list is usable.
  ASSERT_TRUE(put(ItemStack("default:cobble", 10), 31));
  ASSERT_TRUE(move(31, 0));
  ASSERT_TRUE(take(0));
  EXPECT_EQ(p->inventory().get_stack("main", 6).to_string(), "default:cobble 10");
  EXPECT_TRUE(w.world().logged("ana moves stuff to chest at (2,1,0)", engine::LogLevel::Action));
  EXPECT_TRUE(w.world().logged("ana moves stuff in chest at (2,1,0)", engine::LogLevel::Action));
  EXPECT_TRUE(w.world().logged("ana takes stuff from chest at (2,1,0)", engine::LogLevel::Action));
}

TEST_F(Chest, TheFiveSecondRuleRestoresItsFormAndHoverText) {
  ASSERT_TRUE(put(ItemStack("default:wood", 3)));
  // As a chest placed from a stored sector: lists without texts.
  meta().set_string("formspec", "");
  meta().set_string("infotext", "");
  // Just past the rule's 5 second interval, so it has come due once.
  w.step_seconds(5.05);
  EXPECT_EQ(meta().get_string("infotext"), "Chest (Rightclick to open)");
  EXPECT_EQ(meta().get_string("formspec"), w.game().default_->chest_formspec());
  EXPECT_EQ(meta().inventory().get_stack("main", 0).to_string(), "default:wood 3");
}

TEST_F(Chest, AProtectedChestRefusesEveryActionAndAFullOneIsNotDug) {
  ASSERT_TRUE(put(ItemStack("default:cobble", 2), 0));
  // True means the position is protected against that name, so from here on ana is refused.
  w.server().interact().set_protection_check(
      [](v3i, const std::string& name) { return name == "ana"; });
  EXPECT_FALSE(take(0));
  EXPECT_FALSE(move(0, 1));
  EXPECT_FALSE(put(ItemStack("default:wood")));
  EXPECT_EQ(meta().inventory().get_stack("main", 0).to_string(), "default:cobble 2");
  // One record each for the refused take, move and put; the first put came before the check was
  // set.
  EXPECT_EQ(w.server().interact().protection_violations().size(), 3u);
  // With protection lifted, the remaining stack is what stops the first dig; after it is taken
  // out, the same dig succeeds.
  w.server().interact().set_protection_check([](v3i, const std::string&) { return false; });
  testing::wield(*p, ItemStack(testing::kAllHand));
  EXPECT_FALSE(testing::dig_as_player(w, *p, at).dug);
  ASSERT_TRUE(take(0));
  EXPECT_TRUE(testing::dig_as_player(w, *p, at).dug);
}

}  // namespace
}  // namespace tutorial
