/*
 * Tests the crafting table from registration to the closing of its screen. The fixture's world
 * loads one extra package with test planks, and the player acts through the same interaction,
 * inventory and form calls as in play. Opening and closing are two halves of one contract: the
 * right-click widens the craft list to nine slots, and closing must hand the items back and,
 * outside creative mode, shrink the list to four. The closing test builds its own worlds, since
 * the game mode is fixed when a world starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_crafting_table/vkr_crafting_table.h"
#include "survival/PLAYER/vkr_inventory/inventory_test_support.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using namespace inventory_test;

// Two cells in front of the origin at floor height, where the right-click helper expects the
// player to be able to see and reach it.
constexpr engine::v3i kTable{0, 1, 2};
constexpr const char* kPlanks = "test:planks";

// Planks of the test package: any item of group `wood` makes the table.
engine::PackageSpec planks_package() {
  // A block outside the core package shows that the recipe goes by the wood group and not by
  // certain item names.
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::NodeDef planks =
        engine::testing::test_block(kPlanks, {{"wood", 1}, {"handy", 1}, {"axey", 1}});
    planks.description = "Test Planks";
    s.registry().register_block(planks);
  });
}

testing::SurvivalWorldOptions table_options(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o;
  o.settings = std::move(settings);
  // Places the planks package ahead of vkr_autogroup in the load order, so the planks are already
  // registered when that package runs.
  o.insert_before = "vkr_autogroup";
  o.inserted = {planks_package()};
  return o;
}

class CraftingTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  engine::Server& s() { return w.server(); }
  // Sets the table after the join, directly in the map, so no item is used and its state is 0.
  engine::Player& join_with_table() {
    engine::Player& p = testing::join_on_floor(w);
    s().map().set_block(kTable, engine::Node{kCraftingTable, 0, 0});
    return p;
  }
  // Right-clicks the table with what the player wields.
  bool right_click(engine::Player& p) {
    testing::look_at(p, engine::v3f(kTable));
    engine::PointedThing pointed = s().interact().pointed_from_player(p);
    // The pointed block comes from the player's view, so this confirms that nothing stands between
    // player and table before the click is sent.
    EXPECT_TRUE(pointed.is_node() && pointed.under == kTable);
    return s().interact().secondary(p, pointed);
  }
  // Built with the fixture object itself; SetUp then checks that it started.
  testing::SurvivalWorld w{table_options()};
};

TEST_F(CraftingTable, Definition) {
  const engine::NodeDef* def = s().registry().block(kCraftingTable);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->description, "Crafting Table");
  EXPECT_EQ(def->group("handy"), 1);
  EXPECT_EQ(def->group("axey"), 1);
  EXPECT_EQ(def->group("deco_block"), 1);
  EXPECT_EQ(def->group("material_wood"), 1);
  EXPECT_EQ(vkr_autogroup::kHardness.get(*def), 2.5);
  EXPECT_EQ(vkr_autogroup::kBlastResistance.get(*def), 12.5);
  // The fallback is true, so an unset field would fail: the definition has to store false
  // explicitly.
  EXPECT_FALSE(doc_items::kHidden.get(*def, true));
  EXPECT_FALSE(def->ground_content);
  EXPECT_EQ(def->state_mode, engine::StateMode::Facing);
  const std::vector<std::string> tiles = {
      "crafting_workbench_top.png",   "default_wood.png",
      "crafting_workbench_side.png",  "crafting_workbench_side.png",
      "crafting_workbench_front.png", "crafting_workbench_front.png"};
  EXPECT_EQ(def->tiles, tiles);
}

TEST_F(CraftingTable, DigTimes) {
  struct Row {
    const char* tool;
    double seconds;
  };
  // An empty tool name is the bare hand; the trace prints it as "hand", because an empty label
  // would tell nothing.
  const Row rows[] = {{"", 3.75}, {"vkr_tools:axe_wood", 1.9}, {"vkr_tools:axe_diamond", 0.5}};
  engine::Player& p = join_with_table();
  for (const Row& r : rows) {
    SCOPED_TRACE(*r.tool ? r.tool : "hand");
    // Every round digs the table away, so it is set again before the next tool.
    s().map().set_block(kTable, engine::Node{kCraftingTable, 0, 0});
    testing::wield(p, engine::ItemStack(r.tool));
    const testing::DigOutcome dig = testing::dig_as_player(w, p, kTable);
    EXPECT_TRUE(dig.started);
    EXPECT_NEAR(dig.time, r.seconds, 1e-9);
    EXPECT_TRUE(dig.refused_early);
    EXPECT_TRUE(dig.dug);
  }
}

TEST_F(CraftingTable, RecipeFuelAndOlderNames) {
  engine::Player& p = testing::join_on_floor(w);
  // No table has been opened, so the grid is still 2x2 and slots 0 to 3 are the full square. In a
  // grid 3 wide the same slots would be a row of three and one below, which is not the recipe.
  for (int i = 0; i < 4; ++i) p.inventory().set_stack("craft", i, engine::ItemStack(kPlanks));
  EXPECT_EQ(p.inventory().get_stack("craftpreview", 0).get_name(), kCraftingTable);
  // Taking the result out of the preview is what performs the craft, so one plank leaves each slot
  // and the grid ends up empty.
  ASSERT_TRUE(s().inventories().inventory_move(p, "current_player", "craftpreview", 0,
                                               "current_player", "main", 5));
  EXPECT_EQ(p.inventory().get_stack("main", 5).to_string(), kCraftingTable);
  EXPECT_TRUE(p.inventory().is_empty("craft"));

  const engine::CraftResult fuel =
      s().crafting()
          .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(kCraftingTable)})
          .first;
  EXPECT_EQ(fuel.time, 15);

  // An old name can arrive in two ways, as an item string or as a block written to the map. Both
  // must come out under the current name.
  for (const char* old_name : {"crafting:workbench", "vkr_inventory:workbench"}) {
    SCOPED_TRACE(old_name);
    EXPECT_EQ(s().registry().make_stack(old_name).get_name(), kCraftingTable);
    const engine::v3i pos{3, 1, 3};
    s().map().set_block(pos, engine::Node{old_name, 0, 0});
    EXPECT_EQ(s().map().get_block(pos).name, kCraftingTable);
  }
}

TEST_F(CraftingTable, RightClickGivesA3x3GridAndTheCraftingScreen) {
  engine::Player& p = join_with_table();
  // The player holds a block that could be placed, which makes the test meaningful: the table's
  // click must win, leaving all 10 in hand and the cell in front of the table empty.
  testing::wield(p, engine::ItemStack("vkr_core:cobble", 10));
  ASSERT_TRUE(right_click(p));
  EXPECT_EQ(p.inventory().get_width("craft"), 3);
  EXPECT_EQ(p.inventory().get_size("craft"), 9);
  EXPECT_EQ(p.wielded().to_string(), "vkr_core:cobble 10") << "nothing placed, nothing used";
  EXPECT_EQ(s().map().get_block(kTable + engine::v3i{0, 0, -1}).name, "air");

  ASSERT_EQ(engine::testing::form_name_of(s(), "ana"), kCraftingFormName);
  const Elements e = engine::parse_form(engine::testing::form_text_of(s(), "ana"));
  // The calls to front() below need at least one element.
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front().arg(0), "9,8.75");
  EXPECT_TRUE(has_label(e, "Crafting"));
  EXPECT_TRUE(has_label(e, "Inventory"));
  EXPECT_EQ(tooltip_of(e, vkr_craftguide::kInventoryButton), "Recipe book");
  // Arguments count from 0: the inventory location, the list name, the position and the size. The
  // search matches the list name in argument 1.
  std::optional<engine::FormElement> grid = find_element(e, "list", 1, "craft");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->arg(2), "1.75,0.5");
  EXPECT_EQ(grid->arg(3), "3,3");
  std::optional<engine::FormElement> bg = find_element(e, "bgimage", 0, "0,0");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->arg(2), "crafting_formspec_bg.png^crafting_inventory_workbench.png");
  const Elements rings = of_kind(e, "ring");
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].arg(1), "main");
  EXPECT_EQ(rings[1].arg(1), "craft");

  // A 3x3 recipe crafts in the enlarged grid: a stone pickaxe.
  const char* cobble = "vkr_core:cobble";
  const char* stick = "vkr_core:stick";
  // Row by row in a 3 wide grid: cobble in slots 0 to 2, sticks in slots 4 and 7 down the middle
  // column. The empty strings are skipped when filling.
  const std::vector<const char*> cells = {cobble, cobble, cobble, "", stick, "", "", stick, ""};
  for (int i = 0; i < 9; ++i)
    if (*cells[i]) p.inventory().set_stack("craft", i, engine::ItemStack(cells[i]));
  EXPECT_EQ(p.inventory().get_stack("craftpreview", 0).get_name(), "vkr_tools:pick_stone");
}

// Closing returns the grid's items; in survival the grid is 2x2 again, a stack that does
// not fit flies out; in creative mode the grid keeps its 9 slots.
TEST_F(CraftingTable, ClosingTheScreenReturnsTheItems) {
  struct Row {
    const char* name;
    bool creative;
    bool full;
    int slots_after;
  };
  // slots_after is the size of the craft list once the form is closed: 2x2 gives 4, and creative
  // mode keeps the 9 of the table.
  const Row rows[] = {
      {"survival", false, false, 4},
      {"survival, main list full", false, true, 4},
      {"creative", true, false, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing::SurvivalWorld world(table_options({{"creative_mode", r.creative ? "true" : "false"}}));
    ASSERT_TRUE(world.ok());
    engine::Server& srv = world.server();
    engine::Player& p = testing::join_on_floor(world);
    srv.map().set_block(kTable, engine::Node{kCraftingTable, 0, 0});
    // Whatever already lies on the floor must not be counted among the items thrown on closing.
    testing::clear_dropped_items(world);
    testing::look_at(p, engine::v3f(kTable));
    ASSERT_TRUE(srv.interact().secondary(p, srv.interact().pointed_from_player(p)));
    ASSERT_EQ(p.inventory().get_size("craft"), 9);
    if (r.full) fill_main(p);
    // Slots 4 and 8 both lie beyond the four that survive the shrinking, so the items are lost
    // unless they are moved out before the list is cut down.
    p.inventory().set_stack("craft", 4, engine::ItemStack("vkr_core:cobble", 4));
    p.inventory().set_stack("craft", 8, engine::ItemStack("vkr_core:stick", 8));
    ASSERT_TRUE(close_form(srv, p, kCraftingFormName));
    EXPECT_EQ(srv.screens().open_form("ana"), nullptr);
    EXPECT_TRUE(p.inventory().is_empty("craft"));
    EXPECT_EQ(p.inventory().get_size("craft"), r.slots_after);
    std::vector<engine::ObjectRef> thrown = dropped_near(srv, p);
    // With no room in the main list both stacks are thrown out, in slot order and with their full
    // counts.
    if (r.full) {
      ASSERT_EQ(thrown.size(), 2u);
      EXPECT_EQ(itemstring_of(thrown[0]), "vkr_core:cobble 4");
      EXPECT_EQ(itemstring_of(thrown[1]), "vkr_core:stick 8");
      for (const engine::ObjectRef& o : thrown)
        EXPECT_FALSE(vkr_item_entity::kInstaCollect.get(*o->entity(), true));
    } else {
      EXPECT_TRUE(thrown.empty());
      EXPECT_EQ(count_of(p, "main", "vkr_core:cobble"), 4);
      EXPECT_EQ(count_of(p, "main", "vkr_core:stick"), 8);
    }
    if (!r.creative) {
      // The player's own inventory screen has to agree with the shrunken list: it draws 2x2, and
      // the width is 2 again so that recipes match correctly.
      const Elements screen = inventory_elements(srv, p);
      std::optional<engine::FormElement> grid = find_element(screen, "list", 1, "craft");
      ASSERT_TRUE(grid);
      EXPECT_EQ(grid->arg(3), "2,2");
      EXPECT_EQ(p.inventory().get_width("craft"), 2);
    }
  }
}

}  // namespace
}  // namespace survival
