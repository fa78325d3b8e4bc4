/*
 * Checks the game's factoids by starting a survival world and searching the finished help text of
 * real items for expected sentences. The fixture adds two test foods to the world, looks items up
 * in its registry and joins header, block body and footer into one page string. The tests then
 * compare parts of that string, newlines included, so they cover the order of lines as well as
 * their wording. The last test goes through the server's form handling instead and checks which
 * window opens.
 */
#include "survival/HELP/vkr_doc/vkr_doc.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// A bread-like food and an item with its own usage help, beside the game's items.
engine::PackageSpec foods() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    // The names begin with a colon that is not part of the registered name: the tests look the
    // items up as "test:bread" and "test:milk".
    engine::ItemDef bread;
    bread.name = ":test:bread";
    bread.kind = engine::ItemKind::Craft;
    bread.description = "Bread";
    bread.groups = {{"food", 2}, {"eatable", 5}};
    vkr_hunger::kSaturation.set(bread, 6.0);
    s.registry().register_craft_item(bread);
    engine::ItemDef milk = bread;
    milk.name = ":test:milk";
    milk.description = "Milk";
    // Milk starts as a copy of the bread, and this assignment replaces the whole group map, so it
    // keeps neither food 2 nor eatable 5.
    milk.groups = {{"food", 3}};
    doc_items::kUsagehelp.set(milk, std::string("Drink it."));
    s.registry().register_craft_item(milk);
  });
}

class GameFactoids : public ::testing::Test {
 protected:
  // Static because it feeds the initializer of w, which runs while the fixture is still being
  // constructed.
  static testing::SurvivalWorldOptions options() {
    testing::SurvivalWorldOptions o;
    o.insert_before = "vkr_autogroup";
    o.inserted = {foods()};
    return o;
  }
  // A fatal failure here keeps the test body from running against a world that did not start.
  void SetUp() override { ASSERT_TRUE(w.ok()) << w.server().start_error(); }
  DocItems& items() { return *w.game().doc->sub.items; }
  DocItemsEntryData data(const std::string& name) {
    DocItemsEntryData d;
    d.def = w.server().registry().item(name);
    // ASSERT_TRUE needs a function returning void, so an unknown name is reported with EXPECT_TRUE
    // and the definition stays null; the check below guards its use.
    EXPECT_TRUE(d.def) << name;
    d.itemstring = name;
    if (d.def) d.usagehelp = doc_items::kUsagehelp.get(*d.def);
    return d;
  }
  std::string page(const std::string& name, const std::string& cid) {
    DocItemsEntryData d = data(name);
    // The block body is added for nodes alone, between header and footer.
    return items().factoids_header(d, cid) + (cid == "nodes" ? items().block_body(d) : "") +
           items().factoids_footer(d, "", cid);
  }
  testing::SurvivalWorld w{options()};
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(GameFactoids, MiningStatements) {
  const std::string stone = page("vkr_core:stone", "nodes");
  // Five pickaxes mean a pickaxey rating of 1. The empty line before the hardness comes from the
  // list's closing newline.
  EXPECT_TRUE(has(stone,
                  "This block can be mined by:\n• Diamond Pickaxe\n• Iron Pickaxe\n• Stone "
                  "Pickaxe\n• Golden Pickaxe\n• Wooden Pickaxe\n\nHardness: 1.50"))
      << stone;
  EXPECT_FALSE(has(stone, "TNT"));
  EXPECT_FALSE(has(stone, "Mining ratings:"));  // the built-in mining lines are off

  const std::string obsidian = page("vkr_core:obsidian", "nodes");
  // One name left means rating 5, since 6 − 5 = 1.
  EXPECT_TRUE(has(obsidian,
                  "This block can be mined by:\n• Diamond Pickaxe\n\nHardness: 50.00\n"
                  "This block will not be destroyed by TNT explosions."))
      << obsidian;
  // Bedrock covers the case with no tool to list: the heading must vanish and the hardness shows
  // as infinite.
  const std::string bedrock = page("vkr_core:bedrock", "nodes");
  EXPECT_FALSE(has(bedrock, "This block can be mined by:"));
  EXPECT_TRUE(has(bedrock, "Hardness: ∞\nThis block will not be destroyed by TNT explosions."));
  EXPECT_FALSE(items().core_factoid_on("node_mining"));
  EXPECT_FALSE(items().core_factoid_on("tool_capabilities"));
}

TEST_F(GameFactoids, FoodRepairAndShears) {
  const std::string bread = page("test:bread", "craftitems");
  EXPECT_TRUE(has(bread,
                  "To eat it, wield it, then rightclick.\nYou cannot eat this when your hunger bar "
                  "is full.\nYou have to wait for about 2 seconds before you can eat or drink "
                  "again.\n"))
      << bread;
  EXPECT_TRUE(has(bread, "Hunger points restored: 5\nSaturation points restored: 6.0\n"));
  EXPECT_FALSE(has(page("test:milk", "craftitems"), "rightclick"));

  // Takes the special wording for "group:wood", while the iron pickaxe below takes the path of a
  // registered item.
  EXPECT_TRUE(has(page("vkr_tools:pick_wood", "tools"),
                  "This item can be repaired at an anvil with any wooden planks.\n"));
  const engine::ItemDef* ingot = w.server().registry().item("vkr_core:iron_ingot");
  ASSERT_TRUE(ingot);
  // The expected name is read from the registry, so rewording the ingot's description doesn't
  // break the test.
  EXPECT_TRUE(has(page("vkr_tools:pick_iron", "tools"),
                  "This item can be repaired at an anvil with: " + ingot->description + ".\n"));
  // Leaves cover the boolean form of the shears drop; the double grass covers the list form with a
  // count above one.
  EXPECT_TRUE(
      has(page("vkr_core:leaves", "nodes"), "This block drops itself when mined by shears.\n"));
  const std::string grass = page("vkr_flowers:double_grass", "nodes");
  EXPECT_TRUE(has(grass, "This blocks drops the following when mined by shears: 2×Tall Grass\n"))
      << grass;
}

TEST_F(GameFactoids, HelpButtonOfAnyFormOpensTheHelp) {
  engine::Player& ana = w.join("ana");
  // Submitted under an empty form name and with an empty value, since the handler goes by the
  // field's presence.
  ASSERT_TRUE(w.server().screens().submit_form(ana, "", {{"__vkr_doc", ""}}));
  const engine::OpenForm* form = w.server().screens().open_form("ana");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->name, "doc:main");
}

}  // namespace
}  // namespace survival
