/*
 * Checks the digging-time pass against a small set of hand-made blocks. A test package registers
 * them ahead of the pass, because the pass handles only blocks registered so far. The fixture
 * loads a fresh world for each test, and its helpers read the group values the pass left on a
 * block and follow them into the shared time lists. Times are compared with exact equality, so the
 * rounding must agree to the last bit. The final test calls the time formula directly, without a
 * world.
 */
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

struct BlockRow {
  const char* name;
  // Absent leaves the field unset on the block, which differs from -1: such a block still gets
  // digging times, and test:soft expects 0.
  std::optional<double> hardness;
  engine::Groups groups;
};

// Blocks registered before the pass, as a block package would.
const BlockRow kBlocks[] = {
    {":vkr_core:stone", 1.5, {{"pickaxey", 1}}},
    {":vkr_core:stone_with_diamond", 3, {{"pickaxey", 4}}},
    {":vkr_core:cobweb", 4, {{"shearsy", 1}, {"swordy_cobweb", 1}}},
    {":test:not_cobweb", 4, {{"swordy_cobweb", 1}}},
    {":test:wool", 0.8, {{"handy", 1}, {"shearsy_wool", 1}, {"wool", 1}}},
    {":test:wool_group_missing", 0.8, {{"handy", 1}, {"shearsy_wool", 1}}},
    {":vkr_core:vine", 0.2, {{"handy", 1}, {"axey", 1}, {"shearsy", 1}, {"swordy", 1}}},
    {":test:soft", std::nullopt, {{"handy", 1}}},
    {":test:hard50", 50, {{"pickaxey", 5}}},
    {":test:h01", 0.1, {{"handy", 1}}},
    {":test:h04", 0.4, {{"handy", 1}}},
    {":test:h08wood", 0.8, {{"axey", 1}}},
    {":test:twin_a", 2, {{"shovely", 1}}},
    {":test:twin_b", 2, {{"shovely", 1}}},
};

// The names carry a leading colon here, while the tests look the blocks up without it. After the
// table rows come blocks that need more than a hardness and groups: those for hardness -1 and for
// the marker rules.
engine::PackageSpec blocks_package() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    for (const BlockRow& row : kBlocks) {
      engine::NodeDef d = engine::testing::test_block(row.name, row.groups);
      if (row.hardness) vkr_autogroup::kHardness.set(d, *row.hardness);
      s.registry().register_block(d);
    }
    engine::NodeDef bedrock = engine::testing::test_block(":test:bedrock");
    vkr_autogroup::kHardness.set(bedrock, -1.0);
    s.registry().register_block(bedrock);
    engine::NodeDef barrier = engine::testing::test_block(":test:barrier", {{"not_solid", 1}});
    vkr_autogroup::kHardness.set(barrier, -1.0);
    s.registry().register_block(barrier);
    engine::NodeDef glass = engine::testing::test_block(":test:glass", {{"handy", 1}});
    // The glass lets light through by its own fields and the observer opts out by its not_opaque
    // group, so the two lose the opaque marker in different ways.
    glass.sunlight_passes = true;
    glass.carries_light = true;
    s.registry().register_block(glass);
    engine::NodeDef observer = engine::testing::test_block(":test:observer", {{"not_opaque", 1}});
    s.registry().register_block(observer);
    engine::NodeDef water = engine::testing::test_block(":test:water");
    water.diggable = false;
    water.blocks_movement = false;
    s.registry().register_block(water);
  });
}

class DiggingTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    o.stop_after = "vkr_autogroup";
    o.insert_before = "vkr_autogroup";
    o.inserted = {blocks_package()};
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok());
  }
  // The block's time in a generated group, or absent when it has none.
  std::optional<double> time(const std::string& block, const std::string& group) {
    const engine::NodeDef* d = w->server().registry().block(block);
    // Positions in the lists start at 1, so 0 can stand for no entry, and 1 must be subtracted
    // before indexing.
    if (!d || d->group(group) == 0) return std::nullopt;
    return w->game().vkr_autogroup->digtimes.at(group).at(static_cast<size_t>(d->group(group) - 1));
  }
  int group(const std::string& block, const std::string& g) {
    return w->server().registry().block(block)->group(g);
  }
  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(DiggingTimes, WorkedExamples) {
  struct Case {
    const char* block;
    const char* group;
    std::optional<double> time;
  };
  // The rows follow dig_time. Stone has hardness 1.5 and rating 1, so wood gives 1.5 * 1.5 / 2 =
  // 1.125, rounded up to 1.15. The diamond block has rating 4, so gold with rank 2 gets factor 5:
  // 3 * 5 / 12 = 1.25, while iron with rank 4 gets 3 * 1.5 / 6 = 0.75. The cobweb and wool
  // look-alikes expect no time, as the digging group alone is not enough for those two special
  // groups.
  const Case cases[] = {
      {"vkr_core:stone", "pickaxey_dig_wood", 1.15},
      {"vkr_core:stone", "pickaxey_dig_gold", 0.2},
      {"vkr_core:stone", "pickaxey_dig_stone", 0.6},
      {"vkr_core:stone", "pickaxey_dig_iron", 0.4},
      {"vkr_core:stone", "pickaxey_dig_diamond", 0.3},
      {"vkr_core:stone", "handy_dig", 7.5},
      {"vkr_core:stone", "axey_dig_wood", std::nullopt},
      {"vkr_core:stone_with_diamond", "pickaxey_dig_wood", 7.5},
      {"vkr_core:stone_with_diamond", "pickaxey_dig_gold", 1.25},
      {"vkr_core:stone_with_diamond", "pickaxey_dig_stone", 3.75},
      {"vkr_core:stone_with_diamond", "pickaxey_dig_iron", 0.75},
      {"vkr_core:stone_with_diamond", "pickaxey_dig_diamond", 0.6},
      {"vkr_core:stone_with_diamond", "handy_dig", 15},
      {"vkr_core:cobweb", "shearsy_dig", 0.4},
      {"vkr_core:cobweb", "swordy_cobweb_dig", 0.4},
      {"vkr_core:cobweb", "handy_dig", 20},
      {"vkr_core:cobweb", "swordy_dig", std::nullopt},
      {"test:not_cobweb", "swordy_cobweb_dig", std::nullopt},
      {"test:wool", "handy_dig", 1.25},
      {"test:wool", "shearsy_wool_dig", 0.25},
      {"test:wool_group_missing", "shearsy_wool_dig", std::nullopt},
      {"vkr_core:vine", "axey_dig_wood", 0.2},
      {"vkr_core:vine", "axey_dig_gold", 0},
      {"vkr_core:vine", "axey_dig_stone", 0.1},
      {"vkr_core:vine", "axey_dig_iron", 0.1},
      {"vkr_core:vine", "axey_dig_diamond", 0},
      {"vkr_core:vine", "handy_dig", 0.35},
      {"vkr_core:vine", "shearsy_dig", 0},
      {"vkr_core:vine", "swordy_dig", 0.25},
      {"test:soft", "handy_dig", 0},
      {"test:hard50", "pickaxey_dig_diamond", 9.4},
      {"test:h01", "handy_dig", 0.2},
      {"test:h04", "handy_dig", 0.65},
      {"test:h08wood", "axey_dig_wood", 0.65},
      {"test:bedrock", "handy_dig", std::nullopt},
      {"test:water", "handy_dig", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.group);
    auto t = time(c.block, c.group);
    ASSERT_EQ(t.has_value(), c.time.has_value());
    if (t) {
      EXPECT_EQ(*t, *c.time);
    }
  }
}

TEST_F(DiggingTimes, SolidAndOpaqueMarkers) {
  EXPECT_EQ(group("vkr_core:stone", "solid"), 1);
  EXPECT_EQ(group("vkr_core:stone", "opaque"), 1);
  EXPECT_EQ(group("test:bedrock", "solid"), 1);  // hardness -1 still gets the markers
  EXPECT_EQ(group("test:bedrock", "opaque"), 1);
  EXPECT_EQ(group("test:barrier", "solid"), 0);
  EXPECT_EQ(group("test:glass", "opaque"), 0);
  EXPECT_EQ(group("test:glass", "solid"), 1);
  EXPECT_EQ(group("test:observer", "opaque"), 0);
  EXPECT_EQ(group("test:water", "solid"), 0);
  EXPECT_EQ(group("test:water", "opaque"), 0);
}

TEST_F(DiggingTimes, ListsAreConsistentAndEveryBlockHasItsOwnEntry) {
  const VkrAutogroup& ag = *w->game().vkr_autogroup;
  // Three tool kinds times five materials give 15 groups; handy_dig, shearsy_dig, swordy_dig,
  // shearsy_wool_dig and swordy_cobweb_dig bring them to 20.
  ASSERT_EQ(ag.digtimes.size(), 20u);
  for (const auto& [name, times] : ag.digtimes) {
    // A block has one group value for both maps, so the zero list must be as long as the list of
    // times.
    const auto& zeros = ag.creativetimes.at(name);
    ASSERT_EQ(zeros.size(), times.size()) << name;
    for (double z : zeros) EXPECT_EQ(z, 0);
  }
  // Equal blocks get separate entries of equal value.
  EXPECT_NE(group("test:twin_a", "shovely_dig_iron"), group("test:twin_b", "shovely_dig_iron"));
  EXPECT_EQ(time("test:twin_a", "shovely_dig_iron"), time("test:twin_b", "shovely_dig_iron"));
  // The original groups stay.
  EXPECT_EQ(group("vkr_core:stone", "pickaxey"), 1);
}

TEST(DigTime, RoundsUpInDoublePrecision) {
  // In doubles 0.2 * 1.5 is slightly above 0.3, so rounding up goes to 0.35; divided by 6 it is
  // likewise just above 0.05 and becomes 0.1 instead of 0. The last call lands on the 0.05 limit,
  // which still counts as 0.
  EXPECT_EQ(VkrAutogroup::dig_time(0.2, 1, 1, 1), 0.35);
  EXPECT_EQ(VkrAutogroup::dig_time(0.2, 4, 1, 6), 0.1);
  EXPECT_EQ(VkrAutogroup::dig_time(0.05 / 1.5, 1, 1, 1), 0);
}

}  // namespace
}  // namespace survival
