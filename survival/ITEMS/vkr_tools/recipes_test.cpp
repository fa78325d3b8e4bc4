/*
 * Checks the tools' recipes and aliases through the loaded game rather than through the tables
 * that register them. The fixture loads a world for each test, and its helpers ask the crafting
 * system for the result of a full grid or of a single item. The tests cover shaped recipes,
 * burning and smelting, and the older names.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

class ToolRecipes : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test queries a world that
  // failed to load.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  // What a 3x3 grid of item names ("" empty) crafts.
  std::string craft(const std::vector<std::string>& grid) {
    // The grid is read row by row, three cells to a row, so the list must hold nine names. No
    // match is expected to come back as an empty string.
    std::vector<engine::ItemStack> items;
    for (const std::string& name : grid)
      items.push_back(name.empty() ? engine::ItemStack() : engine::ItemStack(name));
    return w.server()
        .crafting()
        .craft_result(engine::CraftMethod::Normal, 3, items)
        .first.item.to_string();
  }
  // Fuel and cooking take one item, hence a grid of width 1.
  engine::CraftResult single(engine::CraftMethod method, const char* item) {
    return w.server().crafting().craft_result(method, 1, {engine::ItemStack(item)}).first;
  }
  testing::SurvivalWorld w;
};

constexpr const char* S = "vkr_core:stick";
constexpr const char* I = "vkr_core:iron_ingot";
constexpr const char* C = "vkr_core:cobble";
constexpr const char* D = "vkr_core:diamond";
constexpr const char* G = "vkr_core:gold_ingot";

TEST_F(ToolRecipes, ShapesMakeTheirTools) {
  struct Case {
    const char* what;
    std::vector<std::string> grid;
    const char* result;  // "" nothing
  };
  // Shapes may shift within the grid but not bend: the one-column shovel fits the middle column,
  // while a pickaxe handle under the left end of the head matches nothing. Mirrored axes and
  // shears work because both forms are registered. Gold shears fail because the shears' ingot is
  // fixed to iron.
  const Case cases[] = {
      {"pickaxe", {D, D, D, "", S, "", "", S, ""}, "vkr_tools:pick_diamond"},
      {"pickaxe of cobblestone", {C, C, C, "", S, "", "", S, ""}, "vkr_tools:pick_stone"},
      {"pickaxe, handle to the side", {D, D, D, S, "", "", S, "", ""}, ""},
      {"shovel in any column", {"", G, "", "", S, "", "", S, ""}, "vkr_tools:shovel_gold"},
      {"axe", {I, I, "", I, S, "", "", S, ""}, "vkr_tools:axe_iron"},
      {"axe, mirrored", {"", I, I, "", S, I, "", S, ""}, "vkr_tools:axe_iron"},
      {"sword", {C, "", "", C, "", "", S, "", ""}, "vkr_tools:sword_stone"},
      {"shears", {I, "", "", "", I, "", "", "", ""}, "vkr_tools:shears"},
      {"shears, mirrored", {"", I, "", I, "", "", "", "", ""}, "vkr_tools:shears"},
      {"shears of gold", {G, "", "", "", G, "", "", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(craft(c.grid), c.result) << c.what;
}

TEST_F(ToolRecipes, WoodenToolsBurnAndMetalToolsMeltToNuggets) {
  struct Case {
    const char* tool;
    double burn;
    const char* cooks_to;  // "" nothing
  };
  const Case cases[] = {
      {"vkr_tools:pick_wood", 10, ""},
      {"vkr_tools:shovel_wood", 10, ""},
      {"vkr_tools:axe_wood", 10, ""},
      {"vkr_tools:sword_wood", 10, ""},
      {"vkr_tools:pick_stone", 0, ""},
      {"vkr_tools:sword_gold", 0, "vkr_core:gold_nugget"},
      {"vkr_tools:pick_gold", 0, "vkr_core:gold_nugget"},
      {"vkr_tools:axe_iron", 0, "vkr_core:iron_nugget"},
      {"vkr_tools:shovel_iron", 0, "vkr_core:iron_nugget"},
      {"vkr_tools:pick_diamond", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(single(engine::CraftMethod::Fuel, c.tool).time, c.burn);
    const engine::CraftResult cooked = single(engine::CraftMethod::Cooking, c.tool);
    EXPECT_EQ(cooked.item.to_string(), c.cooks_to);
    // Tests the first character, which is the terminator for "", so the cooking time is checked
    // only where there is a product.
    if (*c.cooks_to) {
      EXPECT_EQ(cooked.time, 10);
    }
  }
}

TEST_F(ToolRecipes, OldNamesResolveToTheTools) {
  const engine::Registry& reg = w.server().registry();
  int aliases = 0;
  // The alias list belongs to the whole registry, so the prefixes pick out the tools' own. rfind
  // with position 0 is a starts-with test.
  for (const auto& [old_name, target] : reg.aliases())
    if (old_name.rfind("vkr_core:", 0) == 0 && target.rfind("vkr_tools:", 0) == 0) {
      ++aliases;
      // The prefixes are 9 and 10 characters long; what follows, such as "pick_iron", must be the
      // same on both sides.
      EXPECT_EQ(old_name.substr(9), target.substr(10));
      EXPECT_NE(reg.tool(target), nullptr) << target;
    }
  // Four kinds times five materials make 20, and the shears add one. A new kind or material
  // changes this number.
  EXPECT_EQ(aliases, 21);
  EXPECT_EQ(reg.make_stack("vkr_core:pick_iron 1 500").get_name(), "vkr_tools:pick_iron");
  EXPECT_EQ(reg.make_stack("vkr_core:shears").get_name(), "vkr_tools:shears");
}

}  // namespace
}  // namespace survival
