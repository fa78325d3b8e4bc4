/*
 * Checks the registered tools in two ways: as definitions and in a player's hand. The definitions
 * are compared with a table of literal values, and their digging times with the lists of the
 * autogroup pass, so a changed list needs no change here. The later tests put a block in the map,
 * let a joined player dig it and read the time, the wear, the drops and the sounds. Each test runs
 * in a game world of its own, which has to start without errors first.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// The expected values of one tool, written out as literals and not derived from the kind table, so
// that a slip in that table shows up as a difference.
struct ToolRow {
  const char* name;
  const char* description;
  const char* image;
  // Compared as a whole with the names met while walking the profile's abilities, so the order
  // counts too: swordy_cobweb_dig stands before swordy_dig.
  std::vector<std::string> abilities;
  int uses;
  double full_punch_time;
  int damage;  // 0: none
  int drop_tier;
  const char* repair;  // "" none
};

// One row for each kind at each material (and the shears), as a player would see them.
const ToolRow kTools[] = {
    {"vkr_tools:pick_wood",
     "Wooden Pickaxe",
     "default_tool_woodpick.png",
     {"pickaxey_dig_wood"},
     60,
     0.83333333,
     2,
     1,
     "group:wood"},
    {"vkr_tools:pick_stone",
     "Stone Pickaxe",
     "default_tool_stonepick.png",
     {"pickaxey_dig_stone"},
     132,
     0.83333333,
     3,
     3,
     "vkr_core:cobble"},
    {"vkr_tools:pick_iron",
     "Iron Pickaxe",
     "default_tool_steelpick.png",
     {"pickaxey_dig_iron"},
     251,
     0.83333333,
     4,
     4,
     "vkr_core:iron_ingot"},
    {"vkr_tools:pick_gold",
     "Golden Pickaxe",
     "default_tool_goldpick.png",
     {"pickaxey_dig_gold"},
     33,
     0.83333333,
     2,
     2,
     "vkr_core:gold_ingot"},
    {"vkr_tools:pick_diamond",
     "Diamond Pickaxe",
     "default_tool_diamondpick.png",
     {"pickaxey_dig_diamond"},
     1562,
     0.83333333,
     5,
     5,
     "vkr_core:diamond"},
    {"vkr_tools:shovel_wood",
     "Wooden Shovel",
     "default_tool_woodshovel.png",
     {"shovely_dig_wood"},
     60,
     1,
     2,
     1,
     "group:wood"},
    {"vkr_tools:shovel_iron",
     "Iron Shovel",
     "default_tool_steelshovel.png",
     {"shovely_dig_iron"},
     251,
     1,
     4,
     4,
     "vkr_core:iron_ingot"},
    {"vkr_tools:shovel_gold",
     "Golden Shovel",
     "default_tool_goldshovel.png",
     {"shovely_dig_gold"},
     33,
     1,
     2,
     2,
     "vkr_core:gold_ingot"},
    {"vkr_tools:axe_wood",
     "Wooden Axe",
     "default_tool_woodaxe.png",
     {"axey_dig_wood"},
     60,
     1.25,
     7,
     1,
     "group:wood"},
    {"vkr_tools:axe_stone",
     "Stone Axe",
     "default_tool_stoneaxe.png",
     {"axey_dig_stone"},
     132,
     1.25,
     9,
     3,
     "vkr_core:cobble"},
    {"vkr_tools:axe_iron",
     "Iron Axe",
     "default_tool_steelaxe.png",
     {"axey_dig_iron"},
     251,
     1.11111111,
     9,
     4,
     "vkr_core:iron_ingot"},
    {"vkr_tools:axe_gold",
     "Golden Axe",
     "default_tool_goldaxe.png",
     {"axey_dig_gold"},
     33,
     1.0,
     7,
     2,
     "vkr_core:gold_ingot"},
    {"vkr_tools:axe_diamond",
     "Diamond Axe",
     "default_tool_diamondaxe.png",
     {"axey_dig_diamond"},
     1562,
     1.0,
     9,
     5,
     "vkr_core:diamond"},
    {"vkr_tools:sword_wood",
     "Wooden Sword",
     "default_tool_woodsword.png",
     {"swordy_cobweb_dig", "swordy_dig"},
     60,
     0.625,
     4,
     1,
     "group:wood"},
    {"vkr_tools:sword_stone",
     "Stone Sword",
     "default_tool_stonesword.png",
     {"swordy_cobweb_dig", "swordy_dig"},
     132,
     0.625,
     5,
     3,
     "vkr_core:cobble"},
    {"vkr_tools:sword_gold",
     "Golden Sword",
     "default_tool_goldsword.png",
     {"swordy_cobweb_dig", "swordy_dig"},
     33,
     0.625,
     4,
     2,
     "vkr_core:gold_ingot"},
    {"vkr_tools:sword_diamond",
     "Diamond Sword",
     "default_tool_diamondsword.png",
     {"swordy_cobweb_dig", "swordy_dig"},
     1562,
     0.625,
     7,
     5,
     "vkr_core:diamond"},
    {"vkr_tools:shears",
     "Shears",
     "default_tool_shears.png",
     {"shearsy_dig", "shearsy_wool_dig"},
     238,
     0.5,
     0,
     1,
     ""},
};

// GoogleTest builds a new fixture for each test, so blocks, players and worn tools do not carry
// over from one test to the next.
class Tools : public ::testing::Test {
 protected:
  // The check sits here because a fatal assertion cannot be used in a constructor; when it fails,
  // the test body does not run.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  testing::SurvivalWorld w{testing::with_standins()};
};

TEST_F(Tools, ProfilesTakeTheDiggingTimeListsAsTheyStand) {
  const engine::Registry& reg = w.server().registry();
  const VkrAutogroup& autogroup = *w.game().vkr_autogroup;
  for (const ToolRow& row : kTools) {
    SCOPED_TRACE(row.name);
    const engine::ItemDef* def = reg.tool(row.name);
    // Fatal, since the lines below dereference the definition.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->description, row.description);
    EXPECT_EQ(def->inventory_image, row.image);
    ASSERT_TRUE(def->tool.has_value());
    const engine::ToolProfile& tool = *def->tool;
    // An exact comparison of doubles: the row must hold the very literal of the kind table, such
    // as 0.83333333, and not a fraction like 5.0 / 6.
    EXPECT_EQ(tool.full_punch_time, row.full_punch_time);
    EXPECT_EQ(tool.drop_tier, row.drop_tier);
    // The shears have no fleshy entry, and at() would throw on the missing key, so a missing entry
    // counts as 0.
    EXPECT_EQ(tool.damage.count("fleshy") ? tool.damage.at("fleshy") : 0, row.damage);
    std::vector<std::string> names;
    for (const auto& [group, ability] : tool.dig) {
      names.push_back(group);
      // A tool with two abilities, a sword or the shears, has the same uses in both.
      EXPECT_EQ(ability.uses, row.uses);
      EXPECT_EQ(ability.max_level, 0);
      const std::vector<double>& list = autogroup.digtimes.at(group);
      // Fatal, so that the loop below does not index past either container.
      ASSERT_EQ(ability.times.size(), list.size());
      // Ratings count from 1 and the list from 0, so rating 1 must have the time list[0].
      for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(ability.times.at(static_cast<int>(i + 1)), list[i]);
    }
    EXPECT_EQ(names, row.abilities);
    EXPECT_EQ(vkr_anvils::kRepairMaterial.get(*def), row.repair);
    EXPECT_EQ(def->sounds.at("breaks").name, "default_tool_breaks");
    // Asked of the registry because tool_def sets no stack size itself, while shears_def sets 1.
    EXPECT_EQ(reg.stack_max(row.name), 1);
  }
  // Only the tools of this package: the armor pieces are tools too.
  size_t own = 0;
  // rfind with start 0 can match only at the beginning, which makes it a prefix test.
  for (const engine::ItemDef* def : reg.registered_tools())
    own += def->name.rfind("vkr_tools:", 0) == 0 ? 1 : 0;
  // Four kinds in five materials are 20 tools, plus the shears.
  EXPECT_EQ(own, 21u);
}

TEST_F(Tools, GroupsPicturesAndHelp) {
  const engine::Registry& reg = w.server().registry();
  EXPECT_EQ(reg.tool("vkr_tools:pick_iron")->group("pickaxe"), 1);
  EXPECT_EQ(reg.tool("vkr_tools:pick_iron")->group("tool"), 1);
  EXPECT_EQ(reg.tool("vkr_tools:axe_gold")->group("axe"), 1);
  EXPECT_EQ(reg.tool("vkr_tools:shovel_stone")->group("shovel"), 1);
  EXPECT_EQ(reg.tool("vkr_tools:sword_iron")->group("weapon"), 1);
  // Swords are weapons and not tools by group; a group that an item lacks reads as 0.
  EXPECT_EQ(reg.tool("vkr_tools:sword_iron")->group("tool"), 0);
  EXPECT_EQ(reg.tool("vkr_tools:shears")->group("shears"), 1);
  // The shovels' held picture is the inventory picture with a rotation added, while the shears
  // reuse theirs unchanged and the pickaxes set none.
  EXPECT_EQ(reg.tool("vkr_tools:shovel_diamond")->wield_image,
            "default_tool_diamondshovel.png^[transformR90");
  EXPECT_EQ(reg.tool("vkr_tools:shears")->wield_image, "default_tool_shears.png");
  EXPECT_TRUE(reg.tool("vkr_tools:pick_iron")->wield_image.empty());
  // The wooden tools' help entries are open from the start; only shovels and shears have a usage
  // help.
  for (const char* name : {"vkr_tools:pick_wood", "vkr_tools:shovel_wood", "vkr_tools:axe_wood",
                           "vkr_tools:sword_wood"})
    EXPECT_FALSE(doc_items::kHidden.get(*reg.tool(name), true)) << name;
  // tool_def writes this field for material 0 alone, so a stone tool must not carry it at all.
  EXPECT_FALSE(doc_items::kHidden.has(*reg.tool("vkr_tools:pick_stone")));
  EXPECT_FALSE(doc_items::kUsagehelp.get(*reg.tool("vkr_tools:shovel_gold")).empty());
  EXPECT_FALSE(doc_items::kUsagehelp.get(*reg.tool("vkr_tools:shears")).empty());
  // The axes' usage text is null, and set_help then leaves the field unset.
  EXPECT_FALSE(doc_items::kUsagehelp.has(*reg.tool("vkr_tools:axe_wood")));
  EXPECT_EQ(doc_items::kLongdesc.get(*reg.tool("vkr_tools:axe_wood")),
            "An axe is your tool of choice to cut down trees, wood-based blocks and other blocks. "
            "Axes deal a lot of "
            "damage as well, but they are rather slow.");
}

// Follows one dig across the end of a tool's life: the stack empties, the breaking sound is heard
// and the block still drops its item.
TEST_F(Tools, AToolBreaksAtItsLastUse) {
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  engine::ItemStack pick("vkr_tools:pick_gold");
  // A golden pickaxe has 33 uses, so one use adds ceil(65535 / 33) = 1986. After 32 uses the wear
  // is 63552, and the next one would make 65538, above the limit of 65535.
  pick.set_wear(1986 * 32);  // 32 digs done, one to go
  testing::wield(p, pick);
  w.server().map().set_block(pos, engine::Node{"vkr_core:stone", 0, 0});
  ASSERT_TRUE(testing::dig_as_player(w, p, pos).dug);
  EXPECT_TRUE(p.wielded().is_empty());
  const std::vector<std::string> heard = engine::testing::sounds_heard_by(w.server(), "ana");
  // Searched for rather than compared, as the dig may make other sounds as well.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "default_tool_breaks"), heard.end());
  // The pickaxe's last dig still counts as a dig with that pickaxe, so the stone leaves cobble.
  EXPECT_EQ(testing::dropped_items(w, pos), std::vector<std::string>{"vkr_core:cobble"});
}

// Compares a fitting tool with an unfitting one on the same block, and two materials of one kind
// on another block.
TEST_F(Tools, TheAxeAndTheShovelDigTheirOwnBlocks) {
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  struct Case {
    const char* block;
    const char* tool;
    double time;
    int wear;
  };
  // The wear is that of a single use: ceil(65535 / 1562) = 42 for diamond, ceil(65535 / 60) = 1093
  // for wood and 1986 for gold. The pickaxe has no ability for the pumpkin and so stays unworn.
  const Case cases[] = {
      {"vkr_farming:pumpkin", "vkr_tools:axe_diamond", 0.2, 42},  // hardness 1, axey 1
      {"vkr_farming:pumpkin", "vkr_tools:pick_diamond", 1.5, 0},  // the hand's time, no wear
      {"vkr_core:dirt_with_grass", "vkr_tools:shovel_wood", 0.45, 1093},
      {"vkr_core:dirt_with_grass", "vkr_tools:shovel_gold", 0.1, 1986},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.tool);
    // The dig of the case before removed the block, so it is set again.
    w.server().map().set_block(pos, engine::Node{c.block, 0, 0});
    // A new stack starts with no wear, so the value read after the dig is what this dig added.
    testing::wield(p, engine::ItemStack(c.tool));
    const testing::DigOutcome dug = testing::dig_as_player(w, p, pos);
    ASSERT_TRUE(dug.dug);
    EXPECT_DOUBLE_EQ(dug.time, c.time);
    EXPECT_EQ(p.wielded().get_wear(), c.wear);
    // Keeps the drops of one case from lying around in the next.
    testing::clear_dropped_items(w);
  }
}

}  // namespace
}  // namespace survival
