// The bare hand, the five tools, the craft items and the package's recipes (tool repair,
// cooking and fuels; no shaped or shapeless recipe).
#include "tutorial/default/items.h"

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::DigAbility;
using engine::ToolProfile;

// One tool with a single dig group. The initializers below name the fields, and C++ requires them
// in the order declared here.
struct ToolRow {
  const char* name;
  const char* description;
  const char* image;
  double full_punch_time;
  int drop_tier;
  const char* group;
  // Block rating in the group to seconds. A rating left out cannot be dug: the wooden pickaxe
  // lists only 3, so it fails on ore that the stone pickaxe digs through its entry for 2.
  std::map<int, double> times;
  int uses;
  // Also scales the times. Against a block of level 0, a maximum of 2 halves them: the steel
  // pickaxe's 4.00 for rating 1 becomes 2.00 seconds.
  int max_level;
  int damage;
  bool turned = false;  // wielded turned by 90 degrees
};

// The table is built on the first call and shared afterwards; its maps allocate, so it cannot be
// constexpr like the tables below.
const std::vector<ToolRow>& tool_rows() {
  static const std::vector<ToolRow> kTools = {
      {.name = "default:pick_wood",
       .description = "wooden pickaxe",
       .image = "default_tool_woodpick.png",
       .full_punch_time = 1.2,
       .drop_tier = 0,
       .group = "cracky",
       .times = {{3, 1.60}},
       .uses = 10,
       .max_level = 1,
       .damage = 2},
      {.name = "default:pick_stone",
       .description = "stone pickaxe",
       .image = "default_tool_stonepick.png",
       .full_punch_time = 1.3,
       .drop_tier = 0,
       .group = "cracky",
       .times = {{2, 2.0}, {3, 1.20}},
       .uses = 20,
       .max_level = 1,
       .damage = 3},
      {.name = "default:pick_steel",
       .description = "steel pickaxe",
       .image = "default_tool_steelpick.png",
       .full_punch_time = 1.0,
       .drop_tier = 1,
       .group = "cracky",
       .times = {{1, 4.00}, {2, 1.60}, {3, 0.80}},
       .uses = 20,
       .max_level = 2,
       .damage = 4},
      {.name = "default:shovel_wood",
       .description = "wooden shovel",
       .image = "default_tool_woodshovel.png",
       .full_punch_time = 1.2,
       .drop_tier = 0,
       .group = "crumbly",
       .times = {{1, 3.00}, {2, 1.60}, {3, 0.60}},
       .uses = 10,
       .max_level = 1,
       .damage = 2,
       .turned = true},
      {.name = "default:axe_steel",
       .description = "steel axe",
       .image = "default_tool_steelaxe.png",
       .full_punch_time = 1.0,
       .drop_tier = 1,
       .group = "choppy",
       .times = {{1, 2.50}, {2, 1.40}, {3, 1.00}},
       .uses = 20,
       .max_level = 2,
       .damage = 4},
  };
  return kTools;
}

// The image name is derived from the item name in register_craft_items, so a new row needs a
// picture named to match.
struct CraftItemRow {
  const char* name;
  const char* description;
};

constexpr CraftItemRow kCraftItems[] = {
    {"default:book", "book"},
    {"default:coal_lump", "coal lump"},
    {"default:iron_lump", "iron lump"},
    {"default:gold_lump", "gold lump"},
    {"default:diamond", "diamond"},
    {"default:steel_ingot", "steel ingot"},
    {"default:gold_ingot", "gold ingot"},
};

// The input is an item name or "group:" and a group, which covers every item in that group:
// default:wood burns 7 seconds through group:wood. Times are in seconds.
struct FuelRow {
  const char* input;
  double burn_time;
};

// In the order of registration. Several name items no tutorial package registers; they
// are kept as the platform keeps any recipe.
constexpr FuelRow kFuels[] = {
    {"group:tree", 30},         {"default:junglegrass", 2}, {"group:leaves", 1},
    {"default:cactus", 15},     {"default:bookshelf", 30},  {"default:fence_wood", 15},
    {"default:ladder", 5},      {"group:wood", 7},          {"default:lava_source", 60},
    {"default:torch", 4},       {"default:apple", 3},       {"default:coal_lump", 40},
    {"default:coalblock", 370},
};

void register_hand(engine::Server& s) {
  engine::ItemDef hand;
  // The bare hand is the item with the empty name, written here as a lone colon.
  hand.name = ":";
  hand.kind = engine::ItemKind::None;
  hand.wield_image = "wieldhand.png";
  hand.wield_scale = {1, 1, 2.5};
  ToolProfile t;
  t.full_punch_time = 0.9;
  t.drop_tier = 0;
  // The values are times by rating, uses and maximum level, the same order register_tools fills
  // from a row.
  t.dig["crumbly"] = DigAbility{{{2, 3.00}, {3, 0.70}}, 0, 1};
  t.dig["snappy"] = DigAbility{{{3, 0.40}}, 0, 1};
  // No maximum level given: the platform's default of 1.
  t.dig["oddly_breakable_by_hand"] = DigAbility{{{1, 3.50}, {2, 2.00}, {3, 0.70}}, 0, 1};
  t.damage["fleshy"] = 1;
  hand.tool = t;
  // Goes through register_item with its kind set to None, unlike the tools, which use
  // register_tool.
  s.registry().register_item(std::move(hand));
}

}  // namespace

// Registers the hand first, then turns each row into a definition with one dig group and one
// damage group.
void register_tools(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("default");
  register_hand(s);
  for (const ToolRow& row : tool_rows()) {
    engine::ItemDef def;
    def.name = row.name;
    def.description = S(row.description);
    def.inventory_image = row.image;
    // Only the wielded picture is turned; the inventory keeps the plain one. The shovel gets
    // "default_tool_woodshovel.png^[transformR90".
    def.wield_image = row.turned ? std::string(row.image) + "^[transformR90" : row.image;
    ToolProfile t;
    t.full_punch_time = row.full_punch_time;
    t.drop_tier = row.drop_tier;
    t.dig[row.group] = DigAbility{row.times, row.uses, row.max_level};
    t.damage["fleshy"] = row.damage;
    def.tool = t;
    s.registry().register_tool(std::move(def));
  }
}

// Every name in the table must start with "default:", since the image name is made by cutting off
// those 8 characters. A name shorter than that would make substr throw.
void register_craft_items(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("default");
  for (const CraftItemRow& row : kCraftItems) {
    engine::ItemDef def;
    def.name = row.name;
    def.description = S(row.description);
    // default:coal_lump shows default_coal_lump.png.
    def.inventory_image = "default_" + std::string(row.name).substr(8) + ".png";
    s.registry().register_craft_item(std::move(def));
  }
}

void register_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  // The negative value is a bonus: the repaired tool gains 2 % of a full life, 0.02 * 65535, or
  // about 1311 points of wear, on top of what both worn tools had left.
  crafting.register_craft(engine::CraftRecipe::tool_repair(-0.02));
  // The platform's default cook time.
  crafting.register_craft(engine::CraftRecipe::cooking("default:steel_ingot", "default:iron_lump"));
  // Result first, then input, the reverse of how a fuel row reads. Gold cooks in 3 seconds by the
  // default time.
  crafting.register_craft(engine::CraftRecipe::cooking("default:gold_ingot", "default:gold_lump"));
  // Burn times count against that cook time: a coal lump's 40 seconds are enough for 13 ingots of
  // 3 seconds, with one second over.
  for (const FuelRow& row : kFuels)
    crafting.register_craft(engine::CraftRecipe::fuel(row.input, row.burn_time));
}

}  // namespace tutorial
