/*
 * Throws stacks out of a player's slot through inventory_drop, and calls the discard handler
 * directly where no player or no loaded map is involved. Each test gets a fresh world with one
 * player on the floor, fills main slot 0, throws, then compares the slot with the item objects
 * found in the world. Facing and sneaking have to be set before the throw, because the handler
 * reads both at that moment.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "survival/ENTITIES/vkr_item_entity/item_entity_testing.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {
namespace {

using namespace item_entity_testing;

class Discard : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(options());
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  void sneak(bool on) {
    engine::Controls c;
    c.sneak = on;
    ASSERT_TRUE(s().players().set_controls(*p, c));
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(Discard, APlayerThrowsTheStackOrOneItemWhileSneaking) {
  struct Case {
    const char* stack;  // items of three packages: all take this discard handler
    bool sneaking;
    const char* thrown;
    const char* stays;
  };
  const Case cases[] = {
      {"vkr_core:stone 64", false, "vkr_core:stone 64", ""},
      {"vkr_core:stone 64", true, "vkr_core:stone", "vkr_core:stone 63"},
      {"vkr_core:stick 5", true, "vkr_core:stick", "vkr_core:stick 4"},
      {"vkr_tools:pick_wood 1 300", false, "vkr_tools:pick_wood 1 300", ""},
      {"itemtest:tree 2", false, "itemtest:tree 2", ""},
  };
  // Turned and tilted at once, so the look direction has no zero component and a mix-up of axes
  // would show.
  p->set_yaw(0.3);
  p->set_pitch(-0.4);
  const engine::v3f look = p->look_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    sneak(c.sneaking);
    p->inventory().set_stack("main", 0, engine::ItemStack::from_string(c.stack));
    ASSERT_TRUE(s().inventories().inventory_drop(*p, "current_player", "main", 0));
    EXPECT_EQ(p->inventory().get_stack("main", 0).to_string(), c.stays);
    const std::vector<engine::ObjectRef> thrown = all_items(*w);
    ASSERT_EQ(thrown.size(), 1u);
    const engine::ObjectRef& o = thrown[0];
    EXPECT_EQ(itemstring(o), c.thrown);
    // No step has run since the throw, so the position can be compared exactly.
    EXPECT_EQ(o->get_pos(), p->get_pos() + engine::v3f(0, 1.2, 0));
    const engine::v3f expected{4 * look.x, 4 * look.y + 2, 4 * look.z};
    EXPECT_NEAR(engine::distance(o->get_velocity(), expected), 0, 1e-12);
    EXPECT_FALSE(vkr_item_entity::kInstaCollect.get(*o->entity(), true));
    // Without this the next case would find two items and fail its size check.
    o->remove();
  }
}

TEST_F(Discard, TheThrownItemComesBackOnlyAfterOneSecond) {
  p->set_yaw(0);
  p->set_pitch(std::numbers::pi / 2);  // straight down: it lands at the feet
  sneak(true);
  p->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stone", 64));
  ASSERT_TRUE(s().inventories().inventory_drop(*p, "current_player", "main", 0));
  sneak(false);
  ASSERT_EQ(all_items(*w).size(), 1u);
  // The reference is kept because the object turning invalid is the sign that it was collected.
  const engine::ObjectRef o = all_items(*w)[0];
  // The two waits bracket the delay: at 0.95 s the item still lies there, at 1.45 s it is back and
  // 63 has become 64.
  w->step_seconds(0.95);
  EXPECT_TRUE(o->is_valid());
  EXPECT_EQ(p->inventory().get_stack("main", 0).get_count(), 63);
  w->step_seconds(0.5);
  EXPECT_FALSE(o->is_valid());
  EXPECT_EQ(p->inventory().get_stack("main", 0).get_count(), 64);
}

TEST_F(Discard, OnlyPlayersThrow) {
  engine::ObjectRef other = spawn(*w, {3, 2, 3}, "vkr_core:flint");
  const engine::ItemStack stack("vkr_core:stone", 10);
  // The handler returns what stays with the dropper, so an unchanged stack means nothing was
  // thrown.
  EXPECT_EQ(items(*w).discard(stack, other, {3, 2, 3}), stack);
  EXPECT_EQ(items(*w).discard(stack, nullptr, {3, 2, 3}), stack);
  EXPECT_EQ(all_items(*w).size(), 1u);  // only the flint
}

TEST_F(Discard, WhereNoItemCanBeMadeTheSlotStaysAsItWas) {
  p->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stone", 64));
  // The dropper stands far outside the loaded map.
  const engine::ItemStack back = items(*w).discard(engine::ItemStack("vkr_core:stone", 64),
                                                   p->shared_from_this(), {500, 0, 500});
  // The handler has already split its copy when the spawn fails, so it must return the untouched
  // original: 64, not the 0 left in the copy.
  EXPECT_EQ(back, engine::ItemStack("vkr_core:stone", 64));
  EXPECT_TRUE(all_items(*w).empty());
}

}  // namespace
}  // namespace survival
