/*
 * Plays the redstone ore through a small running world: a player digs, punches or stands on ore
 * blocks, simulated time is stepped on, and the block's name in the map shows whether it is lit.
 * The fixture builds a fresh world and joins a player before each test, so blocks, timers and
 * dropped items never carry over. The last test plays nothing and reads the registered definitions
 * and help aliases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "survival/ITEMS/vkr_core/stone.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Both names must equal those redstone_ore.cpp swaps between, since the tests compare them with
// the name read from the map.
constexpr const char* kUnlit = "vkr_core:stone_with_redstone";
constexpr const char* kLit = "vkr_core:stone_with_redstone_lit";

class RedstoneOre : public ::testing::Test {
 protected:
  // A world that failed to start ends SetUp before anyone joins; the test body is then skipped, so
  // p is not used while null.
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins());
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  std::string at(engine::v3i pos) { return s().map().get_block(pos).name; }
  // The target follows from where the player looks, so the block must be within reach and in plain
  // view from the floor. A failed assertion here leaves only this helper, not the calling test.
  void punch(engine::v3i pos) {
    testing::look_at(*p, engine::v3f(pos));
    ASSERT_TRUE(s().interact().primary(*p, s().interact().pointed_from_player(*p)));
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(RedstoneOre, DropsFourOrFiveRedstoneDustForAnIronPickaxeAndBetter) {
  const engine::v3i pos{2, 1, 0};
  std::map<size_t, int> counts;
  for (int i = 0; i < 40; ++i) {
    // A player's dig punches first, so it digs the lit ore; a world rule digs the unlit one.
    s().map().set_block(pos, engine::Node{kUnlit, 0, 0});
    // Over 40 rounds, i = 0, 4, 8 and so on dig with iron (10), i = 2, 6, 10 and so on with
    // diamond (10), and the 20 odd rounds dig without a player.
    if (i % 2 == 0) {
      testing::wield(
          *p, engine::ItemStack(i % 4 == 0 ? "vkr_tools:pick_iron" : "vkr_tools:pick_diamond"));
      ASSERT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
    } else {
      ASSERT_TRUE(s().interact().dig_block(pos));
    }
    const std::vector<std::string> drops = testing::dropped_items(*w, pos);
    // The drop names redstone by its alias, which the dropped stack resolves.
    const std::string redstone = s().registry().resolve_alias("ohmlinks:redstone");
    EXPECT_TRUE(std::all_of(drops.begin(), drops.end(),
                            [&](const std::string& d) { return d == redstone; }));
    ++counts[drops.size()];
    // The next round digs at the same position, so items left lying would be added to its count.
    testing::clear_dropped_items(*w);
  }
  // A size that never came up reads as 0, because the map's operator[] inserts a zero.
  EXPECT_GT(counts[4], 0);
  EXPECT_GT(counts[5], 0);
  EXPECT_EQ(counts[4] + counts[5], 40);  // never 9, never nothing
}

TEST_F(RedstoneOre, AStonePickaxeGetsNothing) {
  const engine::v3i pos{2, 1, 0};
  s().map().set_block(pos, engine::Node{kUnlit, 0, 0});
  testing::wield(*p, engine::ItemStack("vkr_tools:pick_stone"));
  const testing::DigOutcome dug = testing::dig_as_player(*w, *p, pos);
  ASSERT_TRUE(dug.dug);
  EXPECT_DOUBLE_EQ(dug.time, 3.75);
  EXPECT_TRUE(testing::dropped_items(*w, pos).empty());
}

TEST_F(RedstoneOre, APunchLightsItAndItGoesOutAfterItsTime) {
  const engine::v3i pos{2, 1, 3};
  // State 2 rather than 0, so that a swap which reset the byte would show.
  s().map().set_block(pos, engine::Node{kUnlit, 0, 2});
  punch(pos);
  EXPECT_EQ(at(pos), kLit);
  EXPECT_EQ(s().map().get_block(pos).state, 2);  // a swap keeps the state byte
  EXPECT_TRUE(s().map().timer(pos).is_started());
  EXPECT_DOUBLE_EQ(s().map().timer(pos).get_timeout(), kRedstoneOreLitTime);
  w->step_seconds(kRedstoneOreLitTime - 0.2);
  EXPECT_EQ(at(pos), kLit);
  // 0.2 s short plus 0.3 s ends 0.1 s past the lit time.
  w->step_seconds(0.3);
  EXPECT_EQ(at(pos), kUnlit);
  EXPECT_FALSE(s().map().timer(pos).is_started());
}

TEST_F(RedstoneOre, APunchOfTheLitOreKeepsItLitAnotherWhile) {
  const engine::v3i pos{2, 1, 3};
  s().map().set_block(pos, engine::Node{kUnlit, 0, 0});
  punch(pos);
  w->step_seconds(60);
  punch(pos);
  w->step_seconds(kRedstoneOreLitTime - 0.2);  // 128 s after the first punch
  EXPECT_EQ(at(pos), kLit);
  w->step_seconds(0.3);
  EXPECT_EQ(at(pos), kUnlit);
}

TEST_F(RedstoneOre, WalkingOnItKeepsItLit) {
  const engine::v3i under{0, 0, 0};  // the cell the player stands on
  s().map().set_block(under, engine::Node{kUnlit, 0, 0});
  w->step_seconds(0.35);
  EXPECT_EQ(at(under), kLit);
  // Longer than the lit time, so one walk-over alone could not explain a lit ore here.
  w->step_seconds(100);
  EXPECT_EQ(at(under), kLit);
  p->set_pos({5, 0.5, 5});  // step off onto stone
  // The last walk-over may have come just before the step off, so the full lit time has to pass
  // again.
  w->step_seconds(kRedstoneOreLitTime + 0.5);
  EXPECT_EQ(at(under), kUnlit);
}

TEST_F(RedstoneOre, TheLitOreIsAHiddenVariantOfTheOre) {
  const engine::Registry& reg = s().registry();
  const engine::NodeDef& lit = *reg.block(kLit);
  const engine::NodeDef& unlit = *reg.block(kUnlit);
  EXPECT_EQ(lit.group("not_in_creative_inventory"), 1);
  EXPECT_EQ(lit.group("building_block"), 0);
  EXPECT_EQ(unlit.group("building_block"), 1);
  EXPECT_EQ(lit.light_source, 9);
  EXPECT_EQ(unlit.light_source, 0);
  // Carrying light, the lit ore is solid but not opaque.
  EXPECT_EQ(lit.group("solid"), 1);
  EXPECT_EQ(lit.group("opaque"), 0);
  EXPECT_EQ(unlit.group("opaque"), 1);
  EXPECT_EQ(lit.group("pickaxey"), 4);
  // The fallback passed is true, so false can only come from the field set on the lit ore.
  EXPECT_FALSE(doc_items::kCreateEntry.get(lit, true));
  const auto aliases = base_help_aliases();
  EXPECT_TRUE(std::any_of(aliases.begin(), aliases.end(), [](const HelpAlias& a) {
    return std::string(a.entry) == kUnlit && std::string(a.alias) == kLit;
  }));
}

}  // namespace
}  // namespace survival
