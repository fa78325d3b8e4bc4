/*
 * Checks the demonstration package in a running world: drops and dig rights, recipes, liquids, and
 * how blocks act on a player. Each test gets its own world with the player "ana" on a stone floor
 * at y = 0, so blocks set at y = 1 stand on that floor. The tests place blocks directly in the
 * map, then act through the same interaction, crafting and stepping calls as the game and compare
 * the outcome. Loops over cases use SCOPED_TRACE so that a failure names its case.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "tutorial/creative/creative.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::ItemStack;
using engine::v3i;

class Demonstration : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use p without a null
  // check.
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  testing::TutorialWorld w;
  engine::Player* p = nullptr;
};

TEST_F(Demonstration, ConglomerateYieldsOneToFivePiecesOfRockToAPickaxe) {
  const engine::Node conglomerate{"supplemental:conglomerate", 0, 0};
  std::set<size_t> yields;
  // One draw gives a single piece with probability 0.8^4, about 0.41, and three pieces with about
  // 0.15. In 200 draws the smallest yield of 1 and more than two different yields are therefore
  // practically certain to appear. The set is sorted, so its first and last elements are the
  // smallest and largest yield.
  for (int i = 0; i < 200; ++i) {
    const std::vector<std::string> drops =
        s().interact().drops_for(conglomerate, "default:pick_wood");
    for (const std::string& d : drops) EXPECT_EQ(d, "supplemental:rock");
    yields.insert(drops.size());
  }
  EXPECT_EQ(*yields.begin(), 1u);
  EXPECT_LE(*yields.rbegin(), 5u);
  EXPECT_GT(yields.size(), 2u);  // the four extra pieces each come by chance
  // The bare hand cannot dig it; a pickaxe can, and the rock goes to the player.
  const v3i at{2, 1, 0};
  s().map().set_block(at, conglomerate);
  EXPECT_FALSE(testing::dig_as_player(w, *p, at).started);
  testing::wield(*p, ItemStack("default:pick_wood"));
  const testing::DigOutcome dig = testing::dig_as_player(w, *p, at);
  ASSERT_TRUE(dig.dug);
  EXPECT_DOUBLE_EQ(dig.time, 1.6);
  int rock = 0;
  // Adds up the counts of all stacks in the main list, because the pieces may share one stack.
  for (const ItemStack& st : p->inventory().get_list("main"))
    if (st.get_name() == "supplemental:rock") rock += st.get_count();
  EXPECT_GE(rock, 1);
  EXPECT_LE(rock, 5);
}

TEST_F(Demonstration, WheatMakesFlourAndSheetsInAColumnMakeABook) {
  struct Row {
    const char* name;
    // Indices run row by row: 0 to 2 are the first row, so 1, 4, 7 is the middle column and 3, 4,
    // 5 the middle row.
    std::vector<std::pair<int, const char*>> cells;  // 3 x 3 grid index -> item
    const char* result;                              // "" for nothing
  };
  const Row rows[] = {
      {"four wheat anywhere",
       {{0, "supplemental:wheat"},
        {4, "supplemental:wheat"},
        {5, "supplemental:wheat"},
        {8, "supplemental:wheat"}},
       "supplemental:flour"},
      {"three wheat",
       {{0, "supplemental:wheat"}, {1, "supplemental:wheat"}, {2, "supplemental:wheat"}},
       ""},
      {"a column of mixed sheets",
       {{1, "supplemental:paper_white"},
        {4, "supplemental:paper_orange"},
        {7, "supplemental:paper_green"}},
       "default:book"},
      {"a column at the side",
       {{2, "supplemental:paper_purple"},
        {5, "supplemental:paper_purple"},
        {8, "supplemental:paper_white"}},
       "default:book"},
      {"a row of sheets",
       {{3, "supplemental:paper_white"},
        {4, "supplemental:paper_orange"},
        {5, "supplemental:paper_green"}},
       ""},
      {"two sheets", {{0, "supplemental:paper_white"}, {3, "supplemental:paper_white"}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cells that a row does not list stay empty stacks. The 3 passed to craft_result is the grid's
    // width.
    std::vector<ItemStack> grid(9);
    for (const auto& [i, item] : row.cells) grid[static_cast<size_t>(i)] = ItemStack(item);
    EXPECT_EQ(s().crafting().craft_result("normal", 3, grid).first.item.get_name(), row.result);
  }
}

TEST_F(Demonstration, TestLiquidsByViscosity) {
  const std::vector<std::string> listed = Creative::tab_items(s().registry(), kTabAll, "");
  auto in_list = [&listed](const std::string& name) {
    return std::find(listed.begin(), listed.end(), name) != listed.end();
  };
  for (int v = 0; v <= 7; ++v) {
    SCOPED_TRACE(v);
    const std::string source = "supplemental:liquidsource" + std::to_string(v);
    const std::string flowing = "supplemental:liquid" + std::to_string(v);
    const engine::NodeDef* src = s().registry().block(source);
    const engine::NodeDef* flow = s().registry().block(flowing);
    // Fatal, because the checks below read through both pointers.
    ASSERT_TRUE(src && flow);
    EXPECT_EQ(src->description, "test liquid source " + std::to_string(v));
    EXPECT_EQ(flow->description, "flowing test liquid " + std::to_string(v));
    for (const engine::NodeDef* def : {src, flow}) {
      EXPECT_EQ(def->use_texture_alpha, std::to_string(120 + 15 * v));
      EXPECT_EQ(def->liquid.viscosity, v);
      EXPECT_EQ(def->liquid.source, source);
      EXPECT_EQ(def->liquid.flowing, flowing);
    }
    EXPECT_TRUE(in_list(source));
    EXPECT_FALSE(in_list(flowing));
  }
  // Neither pointed at nor dug; a block placed into one replaces it.
  s().map().set_block({1, 1, 0}, {"supplemental:liquidsource3", 0, 0});
  // The aimed point is on the top face of the floor, which reaches y = 0.5, beyond the liquid at x
  // = 1. The pointed block must therefore not be the liquid.
  testing::look_at(*p, {2, 0.5, 0});
  const engine::PointedThing pointed = s().interact().pointed_from_player(*p);
  ASSERT_TRUE(pointed.is_node());
  EXPECT_NE(pointed.under, (v3i{1, 1, 0}));
  // This liquid stands directly on the floor block being pointed at, so the cobble is placed into
  // the liquid's own cell.
  s().map().set_block({2, 1, 0}, {"supplemental:liquidsource3", 0, 0});
  testing::wield(*p, ItemStack("default:cobble", 2));
  ASSERT_TRUE(s().interact().secondary(*p, s().interact().pointed_from_player(*p)));
  EXPECT_EQ(s().map().get_block({2, 1, 0}).name, "default:cobble");
}

TEST_F(Demonstration, BouncySpikedAndStickyBlocksActOnThePlayer) {
  struct Fall {
    const char* floor;
    bool hurt;
    bool bounced;
  };
  for (const Fall& f :
       {Fall{"default:stone", true, false}, Fall{"supplemental:bouncy", false, true}}) {
    SCOPED_TRACE(f.floor);
    s().map().set_block({4, 0, 4}, {f.floor, 0, 0});
    p->set_health(20);
    // The floor's top is at 0.5, so the player falls 12 blocks.
    p->set_pos({4, 12.5, 4});
    bool bounced = false, falling = false;
    // 80 steps of 0.05 s are 4 s, enough for a 12-block fall of about 1.6 s and a rebound. A rise
    // counts as a bounce only after a fall faster than 5 was seen.
    for (int i = 0; i < 80; ++i) {
      w.step();
      falling |= p->get_velocity().y < -5;
      bounced |= falling && p->get_velocity().y > 1;
    }
    EXPECT_EQ(p->health() < 20, f.hurt);
    EXPECT_EQ(bounced, f.bounced);
  }
  struct Stand {
    const char* block;
    double per_second;
  };
  for (const Stand& st :
       {Stand{"supplemental:spikes", 1}, Stand{"supplemental:spikes_large", 2}, Stand{"air", 0}}) {
    SCOPED_TRACE(st.block);
    s().map().set_block({-4, 1, 4}, {st.block, 0, 0});
    // The block at y = 1 fills the heights 0.5 to 1.5, so the player's feet are at the bottom of
    // the tested block.
    p->set_pos({-4, 0.5, 4});
    p->set_health(20);
    // The loss is measured from the end of a first second on the block, over the next 2 s: the
    // long spikes must take 2 * 2 = 4 health in that time, and air none.
    w.step_seconds(1, 0.25);
    const double before = p->health();
    w.step_seconds(2, 0.25);
    EXPECT_EQ(before - p->health(), 2 * st.per_second);
  }
  for (const char* floor : {"default:stone", "supplemental:sticky"}) {
    SCOPED_TRACE(floor);
    s().map().set_block({-4, 0, -4}, {floor, 0, 0});
    s().map().set_block({-4, 1, -4}, {"air", 0, 0});
    p->set_pos({-4, 0.5, -4});
    // Lets the player settle on the new floor before the jump key is pressed.
    w.step(4);
    engine::Controls jump;
    jump.jump = true;
    p->set_controls(jump);
    double top = p->get_pos().y;
    // Follows the highest position over 0.5 s. Standing height is 0.5, so passing 0.9 means a rise
    // of more than 0.4, which only the stone floor may allow.
    for (int i = 0; i < 10; ++i) {
      w.step();
      top = std::max(top, p->get_pos().y);
    }
    // Releases the jump key so that the next floor starts without it.
    p->set_controls({});
    EXPECT_EQ(top > 0.9, std::string(floor) == "default:stone");
  }
}

TEST_F(Demonstration, TheFrameFallsWithItsWallAndOnlyTheCreativeHandDigsTheRest) {
  // Hung on the east face of a stone block (wall mount 3: the support lies at -X).
  s().map().set_block({3, 1, 0}, {"default:stone", 0, 0});
  s().map().set_block({4, 1, 0}, {"supplemental:frame", 0, 3});
  testing::wield(*p, ItemStack("default:pick_steel"));
  // Only the support is dug; the frame must then vanish by itself because it is in the group
  // attached_node.
  ASSERT_TRUE(testing::dig_as_player(w, *p, {3, 1, 0}).dug);
  EXPECT_EQ(s().map().get_block({4, 1, 0}).name, "air");
  bool dropped = false;
  // The fallen frame is looked for as an item entity near its old cell, recognised by its
  // itemstring.
  for (const engine::ObjectRef& o : s().entities().objects_in_radius({4, 1, 0}, 1))
    dropped |= o->entity() && o->entity()->field("itemstring").as_string() == "supplemental:frame";
  EXPECT_TRUE(dropped);
  // Every block but the conglomerate is of the creative hand alone.
  for (const engine::NodeDef* def : s().registry().registered_blocks()) {
    // Skips other packages' blocks and the liquids, which are not diggable.
    if (def->origin_package != "supplemental" || !def->diggable) continue;
    SCOPED_TRACE(def->name);
    // Compares two conditions, so it fails both when a block lacks the group and when the
    // conglomerate has it.
    EXPECT_EQ(def->group("creative_breakable") == 1, def->name != "supplemental:conglomerate");
  }
}

}  // namespace
}  // namespace tutorial
