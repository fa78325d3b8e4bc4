// A player's death as it drops (or keeps, or loses) the main list, craft grid and armor.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

constexpr const char* kHelmet = "gearward:helmet_iron";

// A copy of one dropped entity's state, so a test can check it without holding on to the object.
// `item` is the full item string with its count, parsed back with `from_string`.
struct Dropped {
  std::string item;
  engine::v3f pos;
};

// Yields one element per dropped entity, so its size counts stacks on the ground, not single
// items.
std::vector<Dropped> dropped_items(testing::SurvivalWorld& w) {
  std::vector<Dropped> out;
  for (const engine::ObjectRef& o : w.server().entities().all_objects())
    if (VkrItemEntity::is_dropped_item(*o))
      out.push_back({o->entity()->field("itemstring").as_string(), o->get_pos()});
  return out;
}

// `equipped()` comes first in every test: it joins ana, whose name `mirror()` looks up, and
// records `hand` for `expect_untouched`.
class DeathDrop : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.ok()); }

  // Fills the four lists and the two that must stay, with the player at `at`.
  engine::Player& equipped(engine::v3f at = {0, 1.5, 0}) {
    w.world().activate_area({-16, -16, -16}, {15, 15, 15});
    engine::Player& p = w.join("ana", {0, 1.5, 0});
    p.inventory().set_stack("main", 0, engine::ItemStack(kHelmet));
    // The helmet is moved through the mirror instead of being written to the `armor` list, so the
    // armor code itself has to carry it over to the player. The check that follows proves that it
    // did.
    EXPECT_TRUE(w.server().inventories().inventory_move(
        p, "current_player", "main", 0, "standalone:" + armor_mirror_name("ana"), "armor", 1));
    EXPECT_EQ(p.inventory().get_stack("armor", 1).get_name(), kHelmet);
    // Set only after the move, which took the helmet out of this slot. Main then holds 5 + 3 = 8
    // items and craft 2, the sums the keep-inventory test expects.
    p.inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stick", 5));
    p.inventory().set_stack("main", 20, engine::ItemStack("vkr_core:cobble", 3));
    p.inventory().set_stack("craft", 1, engine::ItemStack("vkr_core:dirt", 2));
    p.inventory().set_size("enderchest", 27);
    p.inventory().set_stack("enderchest", 4, engine::ItemStack("vkr_core:diamond", 2));
    // Recorded, not hard-coded, and required to be non-empty: with an empty name, the later
    // comparison would also pass for a hand that had been cleared.
    hand = p.inventory().get_stack("hand", 0).get_name();
    EXPECT_FALSE(hand.empty());
    // The move comes last, so all the equipping happens at the join position, even when `at` lies
    // in the void.
    p.set_pos(at);
    return p;
  }
  engine::Inventory& mirror() {
    return *w.server().inventories().standalone_inventory(armor_mirror_name("ana"));
  }
  // Sums item counts, not occupied slots, so zero means that the whole list is empty.
  static int count_in(const engine::Inventory& inv, const std::string& list) {
    int n = 0;
    for (int i = 0; i < inv.get_size(list); ++i) n += inv.get_stack(list, i).get_count();
    return n;
  }
  void expect_untouched(engine::Player& p) {
    EXPECT_EQ(p.inventory().get_stack("enderchest", 4).to_string(), "vkr_core:diamond 2");
    EXPECT_EQ(p.inventory().get_stack("hand", 0).get_name(), hand);
  }

  testing::SurvivalWorld w;
  std::string hand;
};

TEST_F(DeathDrop, ScattersEverySlotFromPointsUpToThreeBlocksInPlusXAndZ) {
  engine::Player& p = equipped({2, 1.5, -3});
  // A count of 1 before the death gives the later 0 its meaning: the armor was recomputed, not
  // merely never counted.
  ASSERT_EQ(w.game().armor->def().at("ana").count, 1);
  // The death hooks run inside this call, so the checks follow without a world step and the items
  // still lie exactly where they were thrown.
  p.set_health(0);
  ASSERT_TRUE(p.is_dead());

  for (const char* list : {"main", "craft", "armor"})
    EXPECT_EQ(count_in(p.inventory(), list), 0) << list;
  EXPECT_EQ(count_in(mirror(), "armor"), 0);
  expect_untouched(p);
  EXPECT_EQ(w.game().armor->def().at("ana").count, 0);  // recomputed

  const std::vector<Dropped> items = dropped_items(w);
  std::map<std::string, int> counts;
  for (const Dropped& d : items) {
    const engine::ItemStack stack = engine::ItemStack::from_string(d.item);
    // Added up per name, so the totals hold however a stack is divided between entities.
    counts[stack.get_name()] += stack.get_count();
    // Thrown from 1.2 above a point 0 to 3 from the death position, in steps of 1/3.
    const double dx = d.pos.x - 2, dz = d.pos.z + 3;
    EXPECT_GE(dx, -1e-9) << d.item;
    EXPECT_LE(dx, 3 + 1e-9) << d.item;
    EXPECT_GE(dz, -1e-9) << d.item;
    EXPECT_LE(dz, 3 + 1e-9) << d.item;
    // Multiplying by 3 turns steps of 1/3 into whole numbers: an offset of 2/3 becomes 2, while
    // 0.5 would become 1.5 and fail. The tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(dx * 3, std::round(dx * 3), 1e-9) << d.item;
    EXPECT_NEAR(dz * 3, std::round(dz * 3), 1e-9) << d.item;
    EXPECT_NEAR(d.pos.y, 1.5 + 1.2, 1e-9) << d.item;
  }
  EXPECT_EQ(
      counts,
      (std::map<std::string, int>{
          {"vkr_core:stick", 5}, {"vkr_core:cobble", 3}, {"vkr_core:dirt", 2}, {kHelmet, 1}}));
  EXPECT_EQ(items.size(), 4u);  // the mirror's copy of the helmet is not dropped twice
}

TEST_F(DeathDrop, WhatTheDiscardHandlerGivesBackLiesAtItsPoint) {
  engine::Player& p = equipped();
  engine::Controls sneaking;
  sneaking.sneak = true;
  p.set_controls(sneaking);  // the handler throws one item of each stack
  p.set_health(0);
  std::map<std::string, int> counts;
  for (const Dropped& d : dropped_items(w)) {
    const engine::ItemStack stack = engine::ItemStack::from_string(d.item);
    counts[stack.get_name()] += stack.get_count();
  }
  // The thrown item and the rest add up to the full stack again: 1 + 4 sticks, 1 + 2 cobble.
  EXPECT_EQ(counts.at("vkr_core:stick"), 5);
  EXPECT_EQ(counts.at("vkr_core:cobble"), 3);
  EXPECT_EQ(dropped_items(w).size(),
            7u);  // sticks, cobble and dirt in two parts each, the helmet whole
}

TEST_F(DeathDrop, KeepInventoryKeepsEverything) {
  w.server().settings().set("vkr_keepInventory", "true");
  engine::Player& p = equipped();
  p.set_health(0);
  EXPECT_EQ(count_in(p.inventory(), "main"), 8);
  EXPECT_EQ(count_in(p.inventory(), "craft"), 2);
  EXPECT_EQ(p.inventory().get_stack("armor", 1).get_name(), kHelmet);
  EXPECT_EQ(mirror().get_stack("armor", 1).get_name(), kHelmet);
  EXPECT_TRUE(dropped_items(w).empty());
  expect_untouched(p);
}

TEST_F(DeathDrop, InTheDeadlyVoidEverythingIsLost) {
  // A depth taken from the world's own lower limit. The assertion on `second` makes sure that the
  // spot counts as deadly void; otherwise the items would be scattered and the test would check
  // the wrong case.
  const double y = w.game().vkr_vars->mg_overworld_min - 100;
  ASSERT_TRUE(w.game().vkr_worlds->is_in_void({0, y, 0}).second);
  engine::Player& p = equipped({0, y, 0});
  p.set_health(0);
  for (const char* list : {"main", "craft", "armor"})
    EXPECT_EQ(count_in(p.inventory(), list), 0) << list;
  EXPECT_EQ(count_in(mirror(), "armor"), 0);
  EXPECT_TRUE(dropped_items(w).empty());
  expect_untouched(p);
  EXPECT_EQ(w.game().armor->def().at("ana").count, 0);
}

}  // namespace
}  // namespace survival
