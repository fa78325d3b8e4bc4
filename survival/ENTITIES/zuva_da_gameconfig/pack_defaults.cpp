// The creature pack's own defaults: its own items for every role, the tables a game that
// configures nothing runs on, and the merge of a game's override over them.
#include <string>
#include <vector>

#include "survival/ENTITIES/zuva_da_gameconfig/config_tables.h"

namespace survival {

namespace {

// Roles whose default is the pack's own item of the role's name.
constexpr const char* kOwnRoles[] = {
    "blaze_rod",
    "blaze_powder",
    "chicken_raw",
    "chicken_cooked",
    "feather",
    "beef_raw",
    "beef_cooked",
    "bowl",
    "mushroom_stew",
    "dragon_egg",
    "egg",
    "ender_eye",
    "ghast_tear",
    "porkchop_raw",
    "porkchop_cooked",
    "carrot_on_a_stick",
    "rabbit_raw",
    "rabbit_cooked",
    "rabbit_hide",
    "mutton_raw",
    "mutton_cooked",
    "shulker_shell",
    "magma_cream",
    "spider_eye",
    "snowball",
    "rotten_flesh",
    "nether_star",
    "bone",
    "slimeball",
    "arrow",
    "head_creeper",
    "head_zombie",
    "head_skeleton",
    "head_wither_skeleton",
    "iron_horse_armor",
    "gold_horse_armor",
    "diamond_horse_armor",
    "totem",
    // The rest of the roles: items of the pack's name that a game is to replace.
    "fire",
    "gunpowder",
    "flint_and_steel",
    "water_source",
    "river_water_source",
    "black_dye",
    "poppy",
    "dandelion",
    "coal",
    "emerald",
    "iron_axe",
    "gold_sword",
    "gold_ingot",
    "gold_nugget",
    "glowstone_dust",
    "redstone",
    "glass_bottle",
    "sugar",
    "wheat",
    "cookie",
    "potato",
    "hay_bale",
    "prismarine_shard",
    "prismarine_crystals",
    "apple",
    "golden_apple",
    "rabbit_foot",
    "wet_sponge",
    "nether_brick_block",
    "netherrack",
    "mycelium",
    "carrot",
    "golden_carrot",
    "fishing_rod",
    "fish_raw",
    "salmon_raw",
    "clownfish_raw",
    "pufferfish_raw",
    "ender_pearl",
    "wool_white",
    "wool_light_grey",
    "wool_grey",
    "wool_blue",
    "wool_lime",
    "wool_green",
    "wool_purple",
    "wool_pink",
    "wool_yellow",
    "wool_orange",
    "wool_brown",
    "wool_red",
    "wool_cyan",
    "wool_magenta",
    "wool_black",
    "wool_light_blue",
};

// Roles whose default is an item of a package this game does not contain.
constexpr const char* kForeignRoles[] = {
    "saddle", "leather",     "shears", "top_snow", "snow_block", "mushroom_red", "mushroom_brown",
    "bucket", "grass_block", "string", "stick",    "flint",      "iron_ingot",   "iron_block",
};

}  // namespace

// Shared by the default "water" spawn list and by the loader, which stores it as spawn_water, so
// that both start from the same names.
std::vector<std::string> zuva_da_spawn_water() {
  return {"vkr_core:water_source", "vkrx_core:river_water_source"};
}

// Builds a full set of tables that can stand without any override. Only the "water" height depends
// on the argument; the other heights are fixed numbers that a game's own layout may replace.
ZuvaDaTables zuva_da_defaults(int water) {
  ZuvaDaTables t;
  // The role name doubles as the item name, so "feather" becomes "zuva_da:feather". A role whose
  // item is named differently cannot be in this list.
  for (const char* role : kOwnRoles) t.items[role] = std::string("zuva_da:") + role;
  for (const char* role : kForeignRoles) t.items[role] = std::string("mobs:") + role;
  // Milk and the bow are set by hand because their item names differ from their roles.
  t.items["milk"] = "zuva_da:milk_bucket";
  t.items["bow"] = "zuva_da:bow_wood";
  for (int i = 1; i <= 9; ++i) t.music_discs.push_back("zuva_da:record_" + std::to_string(i));

  // Entries here are final item names. The "role:" form is understood only while the game's
  // override is built, so it must not be used in this table.
  t.follow = {
      {"chicken", {"zuva_da:wheat_seeds"}},
      {"parrot", {"zuva_da:wheat_seeds"}},
      {"pig", {"zuva_da:potato", "zuva_da:carrot", "zuva_da:carrot_on_a_stick"}},
      {"ocelot", {"zuva_da:fish_raw"}},
      {"sheep", {"zuva_da:wheat"}},
      {"cow", {"zuva_da:wheat"}},
      {"horse", {"zuva_da:apple", "zuva_da:sugar", "zuva_da:wheat", "zuva_da:hay_bale"}},
      {"rabbit", {"zuva_da:dandelion", "zuva_da:carrot"}},
  };
  // Only the sheep has default rows; other creatures get theirs from an override.
  t.replace = {
      {"sheep", {{"mobs:grass_block", "mobs:dirt", -1}}},
  };
  t.spawn = {
      {"solid", {"group:solid"}},
      {"grassland", {"mobs:grass_block"}},
      {"savanna", {"mobs:grass_block"}},
      {"grassland_savanna", {"mobs:grass_block"}},
      {"desert", {"group:sand"}},
      {"jungle", {"mobs:grass_block"}},
      {"snow", {"mobs:snow_block"}},
      {"end_city", {"group:solid"}},
      {"nether", {"group:solid"}},
      {"nether_fortress", {"group:solid"}},
      {"wolf", {"mobs:grass_block"}},
      // The blocks the squid and the guardians spawn in; they move only in these two.
      {"water", zuva_da_spawn_water()},
  };
  t.spawn_height = {
      {"water", water},      {"overworld_min", -2999}, {"overworld_max", 31000},
      {"nether_min", -3369}, {"nether_max", -3000},    {"end_min", -6200},
      {"end_max", -6000},
  };
  t.enderman_takable = {"group:enderman_takable"};
  return t;
}

// Works on its own copy of the defaults and returns it. Maps are merged key by key, while optional
// values replace the default as a whole when they are set.
ZuvaDaTables merge_zuva_da_tables(ZuvaDaTables t, const ZuvaDaOverride& o) {
  // Roles the override does not name keep the pack's item: this game sets no "totem", so it
  // remains "zuva_da:totem".
  for (const auto& [role, item] : o.items) t.items[role] = item;
  // Tests whether a list was given, not whether it has entries, so an override holding an empty
  // list clears the default discs.
  if (o.music_discs) t.music_discs = *o.music_discs;
  // The list under a key is replaced, not extended. The pig's default "zuva_da:potato" is gone
  // once the override has a pig list, and a creature without one keeps its default.
  for (const auto& [creature, list] : o.follow) t.follow[creature] = list;
  for (const auto& [creature, rows] : o.replace) t.replace[creature] = rows;
  for (const auto& [name, list] : o.spawn) t.spawn[name] = list;
  for (const auto& [key, height] : o.spawn_height) t.spawn_height[key] = height;
  // The members of misc are checked one at a time, so setting the totem blocks does not disturb
  // the shears' value.
  if (o.misc.shears_wear) t.misc.shears_wear = *o.misc.shears_wear;
  if (o.misc.totem_fail_nodes) t.misc.totem_fail_nodes = *o.misc.totem_fail_nodes;
  if (o.enderman_takable) t.enderman_takable = *o.enderman_takable;
  // A given table drops all default entries, unlike the key-by-key maps above.
  if (o.enderman_replace_on_take) t.enderman_replace_on_take = *o.enderman_replace_on_take;
  if (o.enderman_block_texture_overrides)
    t.enderman_block_texture_overrides = *o.enderman_block_texture_overrides;
  return t;
}

}  // namespace survival
