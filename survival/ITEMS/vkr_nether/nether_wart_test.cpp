/*
 * Tests the nether wart from planting to drop: its growth rule's settings, growth through the
 * stages, the need for soul sand directly below, and planting with the item. Growth runs either by
 * stepping time with the rule's dice fixed or by running the rule once on a cell, so chance does
 * not affect the results. State 3 links the tests: planting must give it and growth must keep it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using vkr_nether::kNetherWartStages;
constexpr engine::v3i kUp{0, 1, 0};

const engine::TimedRule* growth_rule(engine::Server& s) {
  for (const engine::TimedRule& r : s.rules().timed_rules())
    if (r.label == vkr_nether::kWartGrowthRule) return &r;
  return nullptr;
}

TEST(NetherWart, TheGrowthRuleRunsEvery35SecondsWithChance11NearSoulSand) {
  testing::SurvivalWorld w(testing::up_to("vkr_nether"));
  ASSERT_TRUE(w.ok());
  const engine::TimedRule* rule = growth_rule(w.server());
  ASSERT_NE(rule, nullptr);
  EXPECT_DOUBLE_EQ(rule->interval, 35);
  EXPECT_EQ(rule->chance, 11);
  // The lists are compared in order. The mature wart is not among them, so the rule has nothing to
  // act on once a wart is ripe.
  EXPECT_EQ(rule->nodes, (std::vector<std::string>{kNetherWartStages[0], kNetherWartStages[1],
                                                   kNetherWartStages[2]}));
  EXPECT_EQ(rule->neighbors, std::vector<std::string>{"group:soil_nether_wart"});
  EXPECT_FALSE(rule->min_y.has_value());
  EXPECT_FALSE(rule->max_y.has_value());
}

// Wart grows on soul sand in every dimension and in darkness, one stage per run of the
// rule, and stops at the mature wart.
TEST(NetherWart, GrowsOnSoulSandInTheOverworldTheEndAndTheNetherInDarkness) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  // Growth passes every roll instead of one in 11, so each run of the rule must show. Other rules
  // fail their rolls and cannot disturb the cells during the long steps.
  s.rules().set_rule_dice([](const engine::TimedRule& r, engine::v3i, int) {
    return r.label == vkr_nether::kWartGrowthRule;
  });
  const VkrVars& v = *w.game().vkr_vars;
  struct Case {
    const char* dimension;
    engine::v3i pos;
  };
  const Case cases[] = {
      {"overworld", {3, 1, 3}},
      {"end", {3, v.mg_end_min + 80, 3}},
      {"nether", {3, v.mg_nether_min + 60, 3}},
  };
  for (const Case& c : cases) {
    // Makes sure the chosen heights really lie in the named dimensions, or the same one could be
    // tested three times.
    ASSERT_EQ(w.game().vkr_worlds->pos_to_dimension(engine::v3f(c.pos)), c.dimension);
    w.world().activate_area(c.pos - engine::v3i{2, 2, 2}, c.pos + engine::v3i{2, 2, 2});
    s.map().set_block(c.pos - kUp, engine::Node{vkr_nether::kSoulSand, 0, 0});
    s.map().set_block(c.pos, engine::Node{kNetherWartStages[0], 0, 3});
    // Walled in and roofed with stone: dark at noon.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        // The middle cell is skipped at the wart's height, or stone would replace the wart: 8
        // stones form the wall, while the roof takes all 9.
        if (dx != 0 || dz != 0)
          s.map().set_block(c.pos + engine::v3i{dx, 0, dz}, engine::Node{"vkr_core:stone", 0, 0});
        s.map().set_block(c.pos + engine::v3i{dx, 1, dz}, engine::Node{"vkr_core:stone", 0, 0});
      }
  }
  // Three steps of growth but four runs: the mature wart comes twice to show that the last run
  // changes nothing.
  const char* expected[] = {kNetherWartStages[1], kNetherWartStages[2],
                            vkr_nether::kNetherWartMature, vkr_nether::kNetherWartMature};
  for (const char* stage : expected) {
    w.step_seconds(35, 0.5);
    for (const Case& c : cases) {
      EXPECT_EQ(s.map().get_block(c.pos).name, stage) << c.dimension;
      EXPECT_EQ(s.map().get_block(c.pos).state, 3) << c.dimension;
      if (std::string(c.dimension) == "overworld") {
        // A missing light value reads as 99 and fails, so it cannot pass for darkness.
        EXPECT_EQ(s.light().light_at(c.pos, 0.5).value_or(99), 0);
      }
    }
  }
}

TEST(NetherWart, AStageOffSoulSandStopsGrowingAndDropsWhenItsSupportGoes) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  engine::Server& s = w.server();
  const engine::v3i wart{2, 2, 0};
  // Soul sand lies beside it, so the rule's neighbour condition holds; below it is stone.
  s.map().set_block(wart - kUp, engine::Node{"vkr_core:stone", 0, 0});
  // The sand is at {3, 1, 0}, diagonally below the wart at {2, 2, 0}: near enough for the rule,
  // but not underneath.
  s.map().set_block(wart - kUp + engine::v3i{1, 0, 0}, engine::Node{vkr_nether::kSoulSand, 0, 0});
  s.map().set_block(wart, engine::Node{kNetherWartStages[1], 0, 3});
  // Asserting that the rule ran shows that the unchanged stage is a refusal to grow, not a rule
  // that was skipped.
  ASSERT_TRUE(s.rules().run_rule_now(vkr_nether::kWartGrowthRule, wart));
  EXPECT_EQ(s.map().get_block(wart).name, kNetherWartStages[1]);
  // Digging the block below drops the wart as an item.
  testing::wield(p, engine::ItemStack("vkr_tools:pick_iron"));
  ASSERT_TRUE(testing::dig_as_player(w, p, wart - kUp).dug);
  EXPECT_EQ(s.map().get_block(wart).name, "air");
  const std::vector<std::string> drops = testing::dropped_items(w, wart);  // the cobble, the wart
  EXPECT_EQ(std::count(drops.begin(), drops.end(), vkr_nether::kNetherWartItem), 1);
}

// What counts is the block below the planting cell, not the one clicked. With the pointed block at
// {2, 2, 0}, the top face gives cell {2, 3, 0}, standing on that block itself, while the side face
// gives {3, 2, 0}, standing on {3, 1, 0}.
TEST(NetherWart, TheWartItemPlantsTheFirstStageWhereTheCellStandsOnSoulSand) {
  struct Case {
    const char* what;
    const char* pointed_block;
    engine::v3i face;     // from the pointed block to the planting cell
    // Null for the top face, where this is the pointed block and must not be overwritten.
    const char* below;    // the block below the planting cell
    const char* in_cell;  // what the planting cell holds
    bool creative;
    bool is_protected;
    bool sneak;
    const char* result;   // what the planting cell holds after
    const char* wielded;  // the stack after
  };
  const engine::v3i side{1, 0, 0};
  const Case cases[] = {
      {"top of soul sand", vkr_nether::kSoulSand, kUp, nullptr, "air", false, false, false,
       kNetherWartStages[0], "vkr_nether:nether_wart_item 4"},
      {"side of stone, cell on soul sand", "vkr_core:stone", side, vkr_nether::kSoulSand, "air",
       false, false, false, kNetherWartStages[0], "vkr_nether:nether_wart_item 4"},
      {"top of stone", "vkr_core:stone", kUp, nullptr, "air", false, false, false, "air",
       "vkr_nether:nether_wart_item 5"},
      {"side of soul sand, cell on stone", vkr_nether::kSoulSand, side, "vkr_core:stone", "air",
       false, false, false, "air", "vkr_nether:nether_wart_item 5"},
      {"cell not replaceable", "vkr_core:stone", side, vkr_nether::kSoulSand, "vkr_core:cobble",
       false, false, false, "vkr_core:cobble", "vkr_nether:nether_wart_item 5"},
      {"creative mode keeps the stack", vkr_nether::kSoulSand, kUp, nullptr, "air", true, false,
       false, kNetherWartStages[0], "vkr_nether:nether_wart_item 5"},
      {"protected cell", vkr_nether::kSoulSand, kUp, nullptr, "air", false, true, false, "air",
       "vkr_nether:nether_wart_item 5"},
      {"a right-click handler answers", testing::kClickable, side, vkr_nether::kSoulSand, "air",
       false, false, false, "air", "vkr_core:stick"},
      {"sneaking skips the handler", testing::kClickable, side, vkr_nether::kSoulSand, "air", false,
       false, true, kNetherWartStages[0], "vkr_nether:nether_wart_item 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Creative mode is set when the world is built, so each case gets its own, with its own
    // violation log.
    testing::SurvivalWorld w(
        testing::with_standins({{"creative_mode", c.creative ? "true" : "false"}}));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    engine::Player& p = testing::join_on_floor(w);
    const engine::v3i block{2, 2, 0};
    const engine::v3i cell = block + c.face;
    s.map().set_block(block - kUp, engine::Node{"vkr_core:stone", 0, 0});
    s.map().set_block(block, engine::Node{c.pointed_block, 0, 0});
    if (c.below) s.map().set_block(cell - kUp, engine::Node{c.below, 0, 0});
    s.map().set_block(cell, engine::Node{c.in_cell, 0, 0});
    // The check ignores the name and covers the planting cell alone; the pointed block stays
    // unprotected.
    if (c.is_protected)
      s.interact().set_protection_check(
          [cell](engine::v3i pos, const std::string&) { return pos == cell; });
    engine::Controls controls;
    // Must be set before the click, because sneaking decides whether the clicked block's handler
    // answers.
    controls.sneak = c.sneak;
    p.set_controls(controls);
    testing::wield(p, engine::ItemStack::from_string("vkr_nether:nether_wart_item 5"));
    s.interact().secondary(p, engine::PointedThing::node(block, cell));
    EXPECT_EQ(s.map().get_block(cell).name, c.result);
    if (std::string(c.result) == kNetherWartStages[0]) {
      EXPECT_EQ(s.map().get_block(cell).state, 3);
    }
    // The stack also tells who answered: the clickable block's handler leaves a stick, planting
    // takes one wart from 5 to 4, and creative mode keeps all 5.
    EXPECT_EQ(p.wielded().to_string(), c.wielded);
    // Only the refusal for protection is recorded, and just once.
    EXPECT_EQ(s.interact().protection_violations().size(), c.is_protected ? 1u : 0u);
  }
}

}  // namespace
}  // namespace survival
