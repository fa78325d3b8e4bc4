/*
 * Tests loot drawing mostly with a scripted generator, which fixes the draws and records the
 * ranges asked for, and inventory filling with the server's random one. Slot choices are not
 * scripted, so the filling tests check totals and allowed outcomes instead of exact positions. The
 * scripts depend on the order of draws in get_loot: the stack count, then for each stack the
 * weight, the amount and the wear, the last two only where limits are given.
 */
#include "survival/CORE/vkr_loot/vkr_loot.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/core/random.h"
#include "engine/map/inventory.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// A generator that gives prepared draws (clamped into the asked range) and records ranges.
LootEntry entry(const char* item, int weight = 1) {
  LootEntry e;
  e.itemstring = item;
  e.weight = weight;
  return e;
}

// Draws are used up front to back, and once none is left the lower bound is returned. A value
// outside the range moves to its nearer end, so 99999 serves to ask for the highest result.
class Scripted : public engine::RandomSource {
 public:
  explicit Scripted(std::deque<int64_t> draws) : draws_(std::move(draws)) {}
  uint32_t next_u32() override { return 0; }
  double next_float() override { return 0; }
  int64_t next(int64_t a, int64_t b) override {
    ranges.push_back({a, b});
    if (draws_.empty()) return a;
    int64_t v = draws_.front();
    draws_.pop_front();
    return std::clamp(v, a, b);
  }
  std::vector<std::pair<int64_t, int64_t>> ranges;

 private:
  std::deque<int64_t> draws_;
};

// The item is registered before the loot package loads and sets no stack maximum of its own; the
// overflow test counts on 64 for it.
testing::SurvivalWorldOptions loot_options() {
  testing::SurvivalWorldOptions o;
  o.stop_after = "vkr_loot";
  o.insert_before = "vkr_loot";
  o.inserted = {engine::testing::test_package("test", [](engine::Server& s) {
    engine::ItemDef thing;
    thing.name = "test:thing";
    thing.description = "Thing";
    s.registry().register_craft_item(thing);
  })};
  return o;
}

class Loot : public ::testing::Test {
 protected:
  testing::SurvivalWorld w{loot_options()};
  VkrLoot& loot() { return *w.game().vkr_loot; }
};

TEST_F(Loot, WeightsChooseTheirRanges) {
  ASSERT_TRUE(w.ok());
  LootDefinition def;
  def.items = {entry("a", 60), entry("b", 25), entry("c", 2), entry("d", 13)};
  const std::pair<int, const char*> cases[] = {{1, "a"},  {60, "a"}, {61, "b"}, {85, "b"},
                                               {86, "c"}, {87, "c"}, {88, "d"}, {100, "d"}};
  for (auto [draw, want] : cases) {
    // The 1 answers the stack count, which is drawn first, so ranges[1] is the weight draw over 60
    // + 25 + 2 + 13 = 100. The cases sit on both ends of each entry's range.
    Scripted pr({1, draw});
    EXPECT_EQ(loot().get_loot(def, pr), std::vector<std::string>{want}) << draw;
    EXPECT_EQ(pr.ranges[1], (std::pair<int64_t, int64_t>{1, 100}));
  }
}

TEST_F(Loot, AmountsWearAndStackCounts) {
  ASSERT_TRUE(w.ok());
  LootDefinition def;
  def.items = {entry("x")};
  def.items[0].amount_min = def.items[0].amount_max = 10;
  engine::Pcg32 pr(5);
  EXPECT_EQ(loot().get_loot(def, pr), std::vector<std::string>{"x 10"});

  LootDefinition worn;
  worn.items = {entry("tool")};
  worn.items[0].wear_min = 6554;
  worn.items[0].wear_max = 65535;
  // The entry has no amount limits, so the third draw is the wear. The 0 is raised to 655 and
  // gives 6550.
  Scripted low({1, 1, 0});
  EXPECT_EQ(loot().get_loot(worn, low), std::vector<std::string>{"tool 1 6550"});
  EXPECT_EQ(low.ranges[2], (std::pair<int64_t, int64_t>{655, 6553}));
  Scripted high({1, 1, 99999});
  EXPECT_EQ(loot().get_loot(worn, high), std::vector<std::string>{"tool 1 65530"});

  LootDefinition plain;
  plain.items = {entry("vkr_core:stick")};
  EXPECT_EQ(loot().get_loot(plain, pr), std::vector<std::string>{"vkr_core:stick"});
  LootDefinition three = plain;
  three.stacks_min = three.stacks_max = 3;
  EXPECT_EQ(loot().get_loot(three, pr).size(), 3u);
  EXPECT_TRUE(loot().get_multi_loot({}, pr).empty());
  // One stack from the first table and three from the second are joined into a single list of
  // four.
  EXPECT_EQ(loot().get_multi_loot({plain, three}, pr).size(), 4u);
}

TEST_F(Loot, FillInventoryUsesRandomSlotsAndDropsWhatDoesNotFit) {
  ASSERT_TRUE(w.ok());
  engine::Inventory inv;
  inv.set_size("main", 27);
  std::vector<std::string> items;
  for (int i = 0; i < 30; ++i) items.push_back("test:item" + std::to_string(i));
  loot().fill_inventory(inv, "main", items);
  int filled = 0;
  for (int i = 0; i < 27; ++i) filled += inv.get_stack("main", i).is_empty() ? 0 : 1;
  EXPECT_EQ(filled, 27);
  // Items are placed in list order, one to a slot, so the 27 slots end with item26 and item27 is
  // the first one left out.
  EXPECT_FALSE(inv.contains_item("main", engine::ItemStack("test:item27")));

  engine::Inventory few;
  few.set_size("main", 27);
  loot().fill_inventory(few, "main", {"a:x", "a:y", "a:z"});
  int count = 0;
  for (int i = 0; i < 27; ++i) count += few.get_stack("main", i).get_count();
  EXPECT_EQ(count, 3);
}

TEST_F(Loot, ASlotThatIsNearlyFullOverflowsIntoOthers) {
  ASSERT_TRUE(w.ok());
  // The slot is picked at random, so several rounds give both outcomes a chance to occur.
  for (int round = 0; round < 8; ++round) {
    engine::Inventory inv;
    inv.set_size("main", 2);
    inv.set_stack("main", 0, engine::ItemStack("test:thing", 60));
    loot().fill_inventory(inv, "main", {"test:thing 10"});
    const int a = inv.get_stack("main", 0).get_count();
    const int b = inv.get_stack("main", 1).get_count();
    EXPECT_EQ(a + b, 70);
    // Either the item landed on the 60 (4 there, 6 in the other slot) or in the empty slot.
    EXPECT_TRUE((a == 64 && b == 6) || (a == 60 && b == 10)) << a << " " << b;
  }
}

}  // namespace
}  // namespace survival
