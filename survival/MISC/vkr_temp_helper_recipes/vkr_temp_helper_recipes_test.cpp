/*
 * Checks the helper recipes by handing item grids to the crafting system of a test world and
 * comparing the text of the crafted stack. The first test walks a table of grids in a world with
 * no generator named, including shifted and mirrored layouts and two grids that must make nothing.
 * The second starts a world with the generator v6, where the red sand ring that made nothing in
 * the first now crafts. Both go through craft().
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// Short names let each grid below be read as a picture, row by row.
constexpr const char* B = "vitrask:bar_flat";
constexpr const char* I = "vkr_core:iron_ingot";
constexpr const char* S = "vkr_core:stick";
constexpr const char* N = "vkr_core:sand";
constexpr const char* L = "vkr_stairs:slab_stone";
constexpr const char* H = "vkr_farming:hay_block";
constexpr const char* G = "vkr_core:goldblock";
constexpr const char* P = "vkr_end:purpur_block";
constexpr const char* T = "vkr_mobitems:string";
constexpr const char* C = "vkr_farming:carrot_item";
constexpr const char* X = "vkr_ocean:prismarine_shard";
constexpr const char* Q = "vkr_nether:quartz_block";
constexpr const char* E = "vkr_core:emerald";

// What a grid of item names ("" empty, width 2 or 3) crafts.
std::string craft(testing::SurvivalWorld& w, int width, const std::vector<std::string>& grid) {
  // An empty name becomes an empty stack, so the other items keep their places; a width 3 grid has
  // nine entries, a width 2 grid four.
  std::vector<engine::ItemStack> items;
  for (const std::string& name : grid)
    items.push_back(name.empty() ? engine::ItemStack() : engine::ItemStack(name));
  // Only the result is asked for, without a player or an inventory. Where no recipe matches, the
  // cases expect the text of the result to be empty.
  return w.server()
      .crafting()
      .craft_result(engine::CraftMethod::Normal, width, items)
      .first.item.to_string();
}

// Eight sand around one nether wart item. Both tests use it, so the generator alone decides
// between nothing and eight red sand.
const std::vector<std::string> kRedSandRing = {N, N, N, N, "vkr_nether:nether_wart_item",
                                               N, N, N, N};

TEST(HelperRecipes, GridsMakeTheirResults) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  struct Case {
    const char* what;
    int width;
    std::vector<std::string> grid;
    const char* result;  // "" nothing
  };
  // Entry i lies in row i / width and column i % width. The slabs at 5 and 8 of a width 3 grid
  // share column 2 and so craft, while those at 0 and 1 lie side by side and make nothing.
  const Case cases[] = {
      {"emerald in the middle", 3, {"", "", "", "", E, "", "", "", ""}, "vkr_core:gold_ingot 9"},
      {"emerald in a corner of the 2x2 grid", 2, {"", "", "", E}, "vkr_core:gold_ingot 9"},
      {"cyan glass",
       3,
       {"vkr_core:glass_cyan", "", "", "", "", "", "", "", ""},
       "vkr_ocean:prismarine_shard"},
      {"two slabs in a column", 3, {"", "", "", "", "", L, "", "", L}, "vkr_core:stone_smooth 2"},
      {"two slabs in the 2x2 grid", 2, {L, "", L, ""}, "vkr_core:stone_smooth 2"},
      {"two slabs in a row", 3, {L, L, "", "", "", "", "", "", ""}, ""},
      {"chain helmet, upper rows", 3, {B, I, B, B, "", B, "", "", ""}, "gearward:helmet_chain"},
      {"chain helmet, lower rows", 3, {"", "", "", B, I, B, B, "", B}, "gearward:helmet_chain"},
      {"chain boots, upper rows", 3, {B, "", B, B, "", B, "", "", ""}, "gearward:boots_chain"},
      {"chain boots, lower rows", 3, {"", "", "", B, "", B, B, "", B}, "gearward:boots_chain"},
      {"chain leggings", 3, {B, I, B, B, "", B, B, "", B}, "gearward:leggings_chain"},
      {"chain chestplate", 3, {B, "", B, B, I, B, B, B, B}, "gearward:chestplate_chain"},
      {"sponge", 3, {H, H, H, H, G, H, H, H, H}, "vkr_sponges:sponge"},
      {"shulker shell", 3, {P, P, P, P, G, P, P, "", P}, "vkr_mobitems:shulker_shell"},
      {"carrot on a stick", 3, {"", "", S, "", S, T, S, "", C}, "vkr_mobitems:carrot_on_a_stick"},
      {"carrot on a stick, mirrored",
       3,
       {S, "", "", T, S, "", C, "", S},
       "vkr_mobitems:carrot_on_a_stick"},
      {"trapped chest, any order",
       2,
       {"vkr_chests:chest", "vkr_core:wood", S, I},
       "vkr_chests:trapped_chest"},
      {"prismarine crystals", 2, {X, "vkr_core:gold_ingot", X, X}, "vkr_ocean:prismarine_crystals"},
      {"smooth quartz", 2, {Q, Q, Q, Q}, "vkr_nether:quartz_smooth 4"},
      {"smooth sandstone",
       3,
       {"", "", "", "vkr_core:sandstonesmooth", "vkr_core:sandstonesmooth", "",
        "vkr_core:sandstonesmooth", "vkr_core:sandstonesmooth", ""},
       "vkr_core:sandstonesmooth2 4"},
      {"smooth red sandstone",
       2,
       {"vkr_core:redsandstonesmooth", "vkr_core:redsandstonesmooth", "vkr_core:redsandstonesmooth",
        "vkr_core:redsandstonesmooth"},
       "vkr_core:redsandstonesmooth2 4"},
      {"red sand outside v6", 3, kRedSandRing, ""},
  };
  // A mismatch prints the name of its case and the loop goes on, so one run reports each wrong
  // recipe.
  for (const Case& c : cases) EXPECT_EQ(craft(w, c.width, c.grid), c.result) << c.what;
}

TEST(HelperRecipes, RedSandOnlyInV6Worlds) {
  testing::SurvivalWorld w(std::map<std::string, std::string>{{"mg_name", "v6"}});
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(craft(w, 3, kRedSandRing), "vkr_core:redsand 8");
  // Exactly one recipe makes red sand here, so the helper recipe is neither registered twice nor
  // doubled by another package.
  EXPECT_EQ(w.server().crafting().recipes_for("vkr_core:redsand").size(), 1u);
}

}  // namespace
}  // namespace survival
