/*
 * Turns tables of short item names into recipes and hands them to the server's crafting registry.
 * Names are completed with the core package's prefix as each row is registered, so the tables stay
 * short and can still name groups and items of other packages. Each recipe form has its own table
 * and its own loop in load_crafting. The tool-repair recipe comes last and reads its value from
 * the core package, which must exist by then.
 */
#include "survival/ITEMS/vkr_core/crafting.h"

#include <string>
#include <vector>

#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A name without a package part belongs to the core package; groups stay as they are.
std::string full(const std::string& name) {
  // The colon is the test: "stick" becomes "vkr_core:stick", while "vkr_dye:blue" and "group:wood"
  // pass unchanged, as does an empty grid cell.
  if (name.empty() || name.find(':') != std::string::npos) return name;
  return "vkr_core:" + name;
}

// Takes the grid by value, so the static table keeps its short names.
Rows full_rows(Rows rows) {
  for (auto& row : rows)
    for (auto& cell : row) cell = full(cell);
  return rows;
}

// Each inner list of `rows` is one line of the crafting grid, from left to right.
struct ShapedRow {
  const char* output;
  int count;
  Rows rows;
};

const std::vector<ShapedRow>& shaped_recipes() {
  // Built once, on the first call. Coarse dirt and diorite have a row for each of the two mirrored
  // diagonal layouts.
  static const std::vector<ShapedRow> rows = {
      {"wood", 4, {{"tree"}}},
      {"darkwood", 4, {{"darktree"}}},
      {"junglewood", 4, {{"jungletree"}}},
      {"acaciawood", 4, {{"acaciatree"}}},
      {"sprucewood", 4, {{"sprucetree"}}},
      {"birchwood", 4, {{"birchtree"}}},
      {"stick", 4, {{"group:wood"}, {"group:wood"}}},
      {"coarse_dirt", 4, {{"dirt", "gravel"}, {"gravel", "dirt"}}},
      {"coarse_dirt", 4, {{"gravel", "dirt"}, {"dirt", "gravel"}}},
      {"diorite", 2, {{"cobble", "vkr_nether:quartz"}, {"vkr_nether:quartz", "cobble"}}},
      {"diorite", 2, {{"vkr_nether:quartz", "cobble"}, {"cobble", "vkr_nether:quartz"}}},
      {"paper", 3, {{"reeds", "reeds", "reeds"}}},
      {"ladder", 3, {{"stick", "", "stick"}, {"stick", "stick", "stick"}, {"stick", "", "stick"}}},
      {"apple_gold",
       1,
       {{"gold_ingot", "gold_ingot", "gold_ingot"},
        {"gold_ingot", "apple", "gold_ingot"},
        {"gold_ingot", "gold_ingot", "gold_ingot"}}},
      {"sugar", 1, {{"reeds"}}},
      {"bowl", 4, {{"group:wood", "", "group:wood"}, {"", "group:wood", ""}}},
      {"snow", 6, {{"snowblock", "snowblock", "snowblock"}}},
  };
  return rows;
}

// Squares of one item: (result, count, side, item).
struct SquareRow {
  // `side` is both width and height, so a row uses side times side items: 4 for a side of 2, 9 for
  // a side of 3.
  const char* output;
  int count;
  int side;
  const char* item;
};
constexpr SquareRow kSquares[] = {
    {"sandstonesmooth", 4, 2, "sandstone"},
    {"redsandstonesmooth", 4, 2, "redsandstone"},
    {"granite_smooth", 4, 2, "granite"},
    {"andesite_smooth", 4, 2, "andesite"},
    {"diorite_smooth", 4, 2, "diorite"},
    {"stonebrick", 4, 2, "stone"},
    {"sandstone", 1, 2, "sand"},
    {"redsandstone", 1, 2, "redsand"},
    {"clay", 1, 2, "clay_lump"},
    {"brick_block", 1, 2, "brick"},
    {"snowblock", 1, 2, "vkr_throwing:snowball"},
    {"coalblock", 1, 3, "coal_lump"},
    {"ironblock", 1, 3, "iron_ingot"},
    {"goldblock", 1, 3, "gold_ingot"},
    {"lapisblock", 1, 3, "vkr_dye:blue"},
    {"emeraldblock", 1, 3, "emerald"},
    {"diamondblock", 1, 3, "diamond"},
    {"bone_block", 1, 3, "vkr_dye:white"},
    {"gold_ingot", 1, 3, "gold_nugget"},
    {"iron_ingot", 1, 3, "iron_nugget"},
};

// Splitting a block or an ingot: (result, count, from).
struct SplitRow {
  const char* output;
  int count;
  const char* from;
};
// Each row undoes a row of side 3 in kSquares: nine coal lumps make one coal block, which gives
// nine back. The counts must stay equal to side times side, or crafting back and forth would gain
// or lose items.
constexpr SplitRow kSplits[] = {
    {"coal_lump", 9, "coalblock"},      {"iron_ingot", 9, "ironblock"},
    {"gold_ingot", 9, "goldblock"},     {"vkr_dye:blue", 9, "lapisblock"},
    {"emerald", 9, "emeraldblock"},     {"diamond", 9, "diamondblock"},
    {"vkr_dye:white", 9, "bone_block"}, {"gold_nugget", 9, "gold_ingot"},
    {"iron_nugget", 9, "iron_ingot"},
};

struct ShapelessRow {
  const char* output;
  int count;
  const char* a;
  const char* b;
};
// Both ingredients are needed, but their places in the grid do not matter.
constexpr ShapelessRow kShapeless[] = {
    {"mossycobble", 1, "cobble", "vine"},
    {"stonebrickmossy", 1, "stonebrick", "vine"},
    {"granite", 1, "diorite", "vkr_nether:quartz"},
    {"andesite", 2, "diorite", "cobble"},
};

// One time shared by all the cooking rows.
constexpr double kCookTime = 10;
// There is no count: the output goes to the recipe as a bare name, without passing through
// output_of.
struct CookingRow {
  const char* output;
  const char* input;
};
constexpr CookingRow kCooking[] = {
    {"glass", "group:sand"},
    {"stone", "cobble"},
    {"stone_smooth", "stone"},
    {"stonebrickcracked", "stonebrick"},
    {"iron_ingot", "stone_with_iron"},
    {"gold_ingot", "stone_with_gold"},
    {"coal_lump", "stone_with_coal"},
    {"diamond", "stone_with_diamond"},
    {"emerald", "stone_with_emerald"},
    {"vkr_dye:blue", "stone_with_lapis"},
    {"brick", "clay_lump"},
    {"charcoal_lump", "group:tree"},
    {"iron_nugget", "zuva_da:iron_horse_armor"},
    {"gold_nugget", "zuva_da:gold_horse_armor"},
};

struct FuelRow {
  const char* input;
  double burn_time;
};
// Set against the cooking time of 10, a coal lump at 80 lasts for eight items and a stick at 5 for
// half of one. A coal block at 800 burns longer than the nine lumps in it, which give 720.
constexpr FuelRow kFuels[] = {
    {"coalblock", 800},   {"coal_lump", 80},  {"charcoal_lump", 80},
    {"group:tree", 15},   {"group:wood", 15}, {"ladder", 15},
    {"group:sapling", 5}, {"bowl", 5},        {"stick", 5},
};

// Builds the platform's item string, name then count: ("wood", 4) gives "vkr_core:wood 4".
std::string output_of(const char* name, int count) {
  return full(name) + " " + std::to_string(count);
}

}  // namespace

void load_crafting(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  for (const ShapedRow& row : shaped_recipes())
    crafting.register_craft(
        engine::CraftRecipe::shaped(output_of(row.output, row.count), full_rows(row.rows)));
  // The square is filled from the single item name: side 2 with "stone" gives two lines of two
  // stones each.
  for (const SquareRow& row : kSquares)
    crafting.register_craft(engine::CraftRecipe::shaped(
        output_of(row.output, row.count),
        full_rows(Rows(row.side, std::vector<std::string>(row.side, row.item)))));
  // A grid of one cell, so the block alone is the whole pattern.
  for (const SplitRow& row : kSplits)
    crafting.register_craft(
        engine::CraftRecipe::shaped(output_of(row.output, row.count), {{full(row.from)}}));
  for (const ShapelessRow& row : kShapeless)
    crafting.register_craft(engine::CraftRecipe::shapeless(output_of(row.output, row.count),
                                                           {full(row.a), full(row.b)}));
  for (const CookingRow& row : kCooking)
    crafting.register_craft(
        engine::CraftRecipe::cooking(full(row.output), full(row.input), kCookTime));
  for (const FuelRow& row : kFuels)
    crafting.register_craft(engine::CraftRecipe::fuel(full(row.input), row.burn_time));
  // The recipe takes wear to be added to the joined tool, so the repair value is negated to take
  // wear away.
  crafting.register_craft(engine::CraftRecipe::tool_repair(-game.vkr_core->repair));
}

}  // namespace survival
