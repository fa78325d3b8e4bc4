/*
 * Adds a fixed table of extra crafting recipes when the game loads. One pass over the table, in
 * its own order, turns each row into a shaped or a shapeless recipe and hands it to the server's
 * crafting. Rows marked for the v6 generator are left out in worlds made by another one.
 */
#include "survival/MISC/vkr_temp_helper_recipes/vkr_temp_helper_recipes.h"

#include <string>
#include <vector>

#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One table row. An output may appear more than once: the carrot on a stick has two rows, one for
// each direction of the diagonal.
struct HelperRecipe {
  // An item name with an optional count, as in "vkr_core:redsand 8". Only the pointer is kept, so
  // it has to refer to a string that lives as long as the table.
  const char* output;
  bool shapeless;
  // In a shaped recipe an empty string is an empty cell, which keeps the other items in their
  // places.
  Rows cells;  // shaped: the rows; shapeless: one row of ingredients
  bool v6_only;
};

constexpr const char* kIron = "vkr_core:iron_ingot";
constexpr const char* kStick = "vkr_core:stick";
constexpr const char* kGold = "vkr_core:gold_ingot";
constexpr const char* kGoldBlock = "vkr_core:goldblock";
constexpr const char* kHay = "vkr_farming:hay_block";
constexpr const char* kPurpur = "vkr_end:purpur_block";
constexpr const char* kBars = "vitrask:bar_flat";
constexpr const char* kString = "vkr_mobitems:string";
constexpr const char* kCarrot = "vkr_farming:carrot_item";
constexpr const char* kSand = "vkr_core:sand";
// Serves both as the output of one recipe and as an ingredient of the next.
constexpr const char* kShard = "vkr_ocean:prismarine_shard";
constexpr const char* kQuartz = "vkr_nether:quartz_block";
constexpr const char* kSmooth = "vkr_core:sandstonesmooth";
constexpr const char* kRedSmooth = "vkr_core:redsandstonesmooth";
constexpr const char* kSlab = "vkr_stairs:slab_stone";

// In registration order.
const HelperRecipe kRecipes[] = {
    {"vkr_chests:trapped_chest", true, {{kIron, kStick, "group:wood", "vkr_chests:chest"}}, false},
    {"vkr_sponges:sponge",
     false,
     {{kHay, kHay, kHay}, {kHay, kGoldBlock, kHay}, {kHay, kHay, kHay}},
     false},
    {kShard, false, {{"vkr_core:glass_cyan"}}, false},
    {"vkr_ocean:prismarine_crystals", true, {{kShard, kShard, kShard, kGold}}, false},
    {"vkr_mobitems:shulker_shell",
     false,
     {{kPurpur, kPurpur, kPurpur}, {kPurpur, kGoldBlock, kPurpur}, {kPurpur, "", kPurpur}},
     false},
    {"gearward:helmet_chain", false, {{kBars, kIron, kBars}, {kBars, "", kBars}}, false},
    {"gearward:leggings_chain",
     false,
     {{kBars, kIron, kBars}, {kBars, "", kBars}, {kBars, "", kBars}},
     false},
    {"gearward:boots_chain", false, {{kBars, "", kBars}, {kBars, "", kBars}}, false},
    {"gearward:chestplate_chain",
     false,
     {{kBars, "", kBars}, {kBars, kIron, kBars}, {kBars, kBars, kBars}},
     false},
    {"vkr_mobitems:carrot_on_a_stick",
     false,
     {{"", "", kStick}, {"", kStick, kString}, {kStick, "", kCarrot}},
     false},
    {"vkr_mobitems:carrot_on_a_stick",
     false,
     {{kStick, "", ""}, {kString, kStick, ""}, {kCarrot, "", kStick}},
     false},
    {"vkr_core:redsand 8",
     false,
     {{kSand, kSand, kSand}, {kSand, "vkr_nether:nether_wart_item", kSand}, {kSand, kSand, kSand}},
     true},
    {"vkr_nether:quartz_smooth 4", false, {{kQuartz, kQuartz}, {kQuartz, kQuartz}}, false},
    {"vkr_core:sandstonesmooth2 4", false, {{kSmooth, kSmooth}, {kSmooth, kSmooth}}, false},
    {"vkr_core:redsandstonesmooth2 4",
     false,
     {{kRedSmooth, kRedSmooth}, {kRedSmooth, kRedSmooth}},
     false},
    {"vkr_core:stone_smooth 2", false, {{kSlab}, {kSlab}}, false},
    {"vkr_core:gold_ingot 9", false, {{"vkr_core:emerald"}}, false},
};

}  // namespace

void load_vkr_temp_helper_recipes(Game& game) {
  engine::Server& s = game.server();
  // A missing generator name becomes an empty string and so counts as not v6.
  const bool v6 = s.generator_setting("mg_name").value_or("") == "v6";
  for (const HelperRecipe& r : kRecipes) {
    if (r.v6_only && !v6) continue;
    // A shapeless recipe reads only the first row of its cells, so that row must exist and hold
    // all the ingredients, like the four of the trapped chest; further rows would be ignored.
    s.crafting().register_craft(r.shapeless
                                    ? engine::CraftRecipe::shapeless(r.output, r.cells.front())
                                    : engine::CraftRecipe::shaped(r.output, r.cells));
  }
}

}  // namespace survival
