/*
 * Digs stone blocks with real tools in a test world and compares time, drops and wear with fixed
 * numbers, then reads the registered definitions directly. Each test gets its own world and player
 * from the fixture. Digging tests reuse a single position, so they place the block anew for each
 * try and clear the items on the ground after it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using testing::dig_as_player;
using testing::dropped_items;

class StoneDigging : public ::testing::Test {
 protected:
  // Runs before each test. If the world fails to start, the fatal assertion here keeps the test
  // body from running with a null player.
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins());
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

struct DigCase {
  const char* block;
  const char* tool;  // "" for the bare hand
  // In seconds, as the exact value after rounding up to a step of 0.05.
  double time;
  std::vector<std::string> drops;  // one item string per dropped item
  // The wear of one dig with a new tool; it stays 0 for the hand and for a tool that cannot dig
  // the block.
  int wear;                        // of the tool after the dig
};

TEST_F(StoneDigging, EachBlockTakesItsTimeAndDropsOnlyForAnEligiblePickaxe) {
  // Times follow hardness * 1.5 / divisor for an eligible pickaxe and hardness * 5 / divisor for a
  // refused one, rounded up to 0.05. Stone with the wooden pickaxe gives 1.5 * 1.5 / 2 = 1.125, so
  // 1.15; iron ore with the same tool gives 3 * 5 / 2 = 7.5 and no drop. The wear depends on the
  // tool and not on the block or on whether something drops.
  const DigCase cases[] = {
      // Stone: cobblestone for any pickaxe, nothing by hand.
      {"vkr_core:stone", "", 7.5, {}, 0},
      {"vkr_core:stone", "vkr_tools:pick_wood", 1.15, {"vkr_core:cobble"}, 1093},
      {"vkr_core:stone", "vkr_tools:pick_gold", 0.2, {"vkr_core:cobble"}, 1986},
      {"vkr_core:stone", "vkr_tools:pick_stone", 0.6, {"vkr_core:cobble"}, 497},
      {"vkr_core:stone", "vkr_tools:pick_iron", 0.4, {"vkr_core:cobble"}, 262},
      {"vkr_core:stone", "vkr_tools:pick_diamond", 0.3, {"vkr_core:cobble"}, 42},
      // A shovel cannot dig stone: the hand digs it and the shovel does not wear.
      {"vkr_core:stone", "vkr_tools:shovel_diamond", 7.5, {}, 0},
      // Iron ore: the wooden and the golden pickaxe are wrong tools.
      {"vkr_core:stone_with_iron", "vkr_tools:pick_wood", 7.5, {}, 1093},
      {"vkr_core:stone_with_iron", "vkr_tools:pick_gold", 1.25, {}, 1986},
      {"vkr_core:stone_with_iron", "vkr_tools:pick_stone", 1.15, {"vkr_core:stone_with_iron"}, 497},
      {"vkr_core:stone_with_gold", "vkr_tools:pick_stone", 3.75, {}, 497},
      {"vkr_core:stone_with_gold", "vkr_tools:pick_iron", 0.75, {"vkr_core:stone_with_gold"}, 262},
      {"vkr_core:stone_with_diamond", "vkr_tools:pick_stone", 3.75, {}, 497},
      {"vkr_core:stone_with_diamond", "vkr_tools:pick_iron", 0.75, {"vkr_core:diamond"}, 262},
      {"vkr_core:stone_with_emerald", "vkr_tools:pick_diamond", 0.6, {"vkr_core:emerald"}, 42},
      {"vkr_core:stone_with_coal", "vkr_tools:pick_wood", 2.25, {"vkr_core:coal_lump"}, 1093},
      // The block of iron is `pickaxey` 2: gold and better.
      {"vkr_core:ironblock", "vkr_tools:pick_wood", 12.5, {}, 1093},
      {"vkr_core:ironblock", "vkr_tools:pick_gold", 0.65, {"vkr_core:ironblock"}, 1986},
      {"vkr_core:ironblock", "vkr_tools:pick_stone", 1.9, {"vkr_core:ironblock"}, 497},
      {"vkr_core:ironblock", "vkr_tools:pick_iron", 1.25, {"vkr_core:ironblock"}, 262},
      {"vkr_core:ironblock", "vkr_tools:pick_diamond", 0.95, {"vkr_core:ironblock"}, 42},
      // Obsidian only with diamond.
      {"vkr_core:obsidian", "vkr_tools:pick_diamond", 9.4, {"vkr_core:obsidian"}, 42},
      {"vkr_core:obsidian", "vkr_tools:pick_iron", 41.7, {}, 262},
      // Blocks that drop themselves.
      {"vkr_core:cobble", "vkr_tools:pick_wood", 1.5, {"vkr_core:cobble"}, 1093},
      {"vkr_core:stonebrick", "vkr_tools:pick_wood", 1.15, {"vkr_core:stonebrick"}, 1093},
      {"vkr_core:granite_smooth", "vkr_tools:pick_wood", 1.15, {"vkr_core:granite_smooth"}, 1093},
      {"vkr_core:stone_smooth", "vkr_tools:pick_wood", 1.15, {"vkr_core:stone_smooth"}, 1093},
  };
  const engine::v3i pos{2, 1, 0};
  for (const DigCase& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " with '" + c.tool + "'");
    ASSERT_TRUE(s().map().set_block(pos, engine::Node{c.block, 0, 0}));
    // A new stack for each case, so the wear read below comes from this dig alone.
    testing::wield(*p, c.tool[0] ? engine::ItemStack(c.tool) : engine::ItemStack());
    const testing::DigOutcome dug = dig_as_player(*w, *p, pos);
    // Fatal, because the time and the drops mean nothing if the dig never began.
    ASSERT_TRUE(dug.started);
    EXPECT_DOUBLE_EQ(dug.time, c.time);
    EXPECT_TRUE(dug.refused_early);
    ASSERT_TRUE(dug.dug);
    EXPECT_EQ(s().map().get_block(pos).name, "air");
    EXPECT_EQ(dropped_items(*w, pos), c.drops);
    EXPECT_EQ(p->wielded().get_wear(), c.wear);
    // The next case digs at the same position and would find these items among its own.
    testing::clear_dropped_items(*w);
  }
}

// Tried in two ways, as a player's dig and as a direct call to the interaction code, so the
// refusal does not hang on the first path alone. The best pickaxe fares no better than the hand.
TEST_F(StoneDigging, BedrockCannotBeDugInSurvival) {
  const engine::v3i pos{2, 1, 0};
  for (const char* tool : {"", "vkr_tools:pick_diamond"}) {
    SCOPED_TRACE(tool);
    s().map().set_block(pos, engine::Node{"vkr_core:bedrock", 0, 0});
    testing::wield(*p, tool[0] ? engine::ItemStack(tool) : engine::ItemStack());
    EXPECT_FALSE(dig_as_player(*w, *p, pos).started);
    EXPECT_FALSE(s().interact().dig(*p, pos));
    EXPECT_EQ(s().map().get_block(pos).name, "vkr_core:bedrock");
  }
}

TEST_F(StoneDigging, LapisOreDropsFourToEightLapisLazuli) {
  const engine::v3i pos{2, 1, 0};
  // Maps a number of dropped items to how often it came up.
  std::map<size_t, int> seen;
  // With a chance of 1/5 for eight, 60 digs miss it with probability 0.8^60, about 1.5 in a
  // million, so the checks for the two ends hardly ever fail by chance.
  for (int i = 0; i < 60; ++i) {
    s().map().set_block(pos, engine::Node{"vkr_core:stone_with_lapis", 0, 0});
    // The stone pickaxe is the weakest that gets a drop from lapis ore, which has rating 3.
    testing::wield(*p, engine::ItemStack("vkr_tools:pick_stone"));
    ASSERT_TRUE(dig_as_player(*w, *p, pos).dug);
    const std::vector<std::string> drops = dropped_items(*w, pos);
    EXPECT_TRUE(std::all_of(drops.begin(), drops.end(),
                            [](const std::string& d) { return d == "vkr_dye:blue"; }));
    // Each item is listed on its own, so the length of the list is the amount dropped.
    ++seen[drops.size()];
    testing::clear_dropped_items(*w);
  }
  for (const auto& [count, n] : seen) EXPECT_TRUE(count >= 4 && count <= 8) << count;
  EXPECT_GT(seen[4], 0);  // the most likely count (256/625)
  EXPECT_GT(seen[8], 0);  // the first entry (1/5)
}

TEST_F(StoneDigging, DefinitionsFollowTheTables) {
  const engine::Registry& reg = s().registry();
  struct Row {
    const char* block;
    double hardness;
    int pickaxey;
    bool ground_content;
    const char* dug_sound;
  };
  // Chosen to cover both sound sets, natural and made blocks, and each pickaxe rating. Bedrock's 0
  // means that it has no pickaxey group, and the diamond-only rating 5 appears with obsidian.
  const Row rows[] = {
      {"vkr_core:stone", 1.5, 1, true, "default_hard_footstep"},
      {"vkr_core:granite_smooth", 1.5, 1, false, "default_hard_footstep"},
      {"vkr_core:cobble", 2, 1, false, "default_hard_footstep"},
      {"vkr_core:stone_with_lapis", 3, 3, true, "default_hard_footstep"},
      {"vkr_core:ironblock", 5, 2, false, "default_dug_metal"},
      {"vkr_core:goldblock", 5, 4, false, "default_dug_metal"},
      {"vkr_core:lapisblock", 3, 3, false, "default_hard_footstep"},
      {"vkr_core:obsidian", 50, 5, true, "default_hard_footstep"},
      {"vkr_core:bedrock", -1, 0, false, "default_hard_footstep"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.block);
    const engine::NodeDef* def = reg.block(r.block);
    // Fatal, since the lines below read through the pointer.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(vkr_autogroup::kHardness.get(*def), r.hardness);
    EXPECT_EQ(def->group("pickaxey"), r.pickaxey);
    EXPECT_EQ(def->group("building_block"), 1);
    EXPECT_EQ(def->ground_content, r.ground_content);
    EXPECT_EQ(def->sounds.at("dug").name, r.dug_sound);
    // The table in stone.cpp sets no stack size, so 64 is what a block gets without one.
    EXPECT_EQ(reg.stack_max(r.block), 64);
  }
  EXPECT_EQ(reg.block("vkr_core:stone")->description, "Stone");
  EXPECT_EQ(reg.block("vkr_core:coalblock")->group("flammable"), 1);
  EXPECT_EQ(reg.block("vkr_core:stonebrickmossy")->group("stonebrick"), 1);
  // The help: shared building text, and the three entries listed from the start.
  EXPECT_EQ(doc_items::kLongdesc.get(*reg.block("vkr_core:cobble")),
            "This block is a building block for creating various buildings.");
  // The fallback of true makes an unset field fail the check; the blocks must carry an explicit
  // false.
  for (const char* shown : {"vkr_core:stone", "vkr_core:stone_with_coal", "vkr_core:cobble"})
    EXPECT_EQ(doc_items::kHidden.get(*reg.block(shown), true), false) << shown;
  // Granite does not ask to be shown, so the field has to be absent and not merely true.
  EXPECT_FALSE(doc_items::kHidden.has(*reg.block("vkr_core:granite")));
}

TEST_F(StoneDigging, ExplosionsLeaveOnlyBedrockAndObsidian) {
  const engine::Registry& reg = s().registry();
  const std::pair<const char*, double> rows[] = {
      {"vkr_core:bedrock", 18000000},   {"vkr_core:obsidian", 6000}, {"vkr_core:stone", 30},
      {"vkr_core:stone_with_iron", 15}, {"vkr_core:lapisblock", 15}, {"vkr_core:diamondblock", 30},
  };
  // The second check sorts the blocks by the limit of 1000: bedrock and obsidian with 6000 lie
  // above it, while the others reach 30 at most.
  for (const auto& [block, resistance] : rows) {
    const double r = vkr_autogroup::kBlastResistance.get(*reg.block(block));
    EXPECT_EQ(r, resistance) << block;
    EXPECT_EQ(r >= 1000, resistance >= 1000) << block;
  }
}

}  // namespace
}  // namespace survival
