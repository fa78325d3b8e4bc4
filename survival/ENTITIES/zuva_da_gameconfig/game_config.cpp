// This game's configuration of the creature pack: the items that play each role, the
// follow, replace and spawn lists, the enderman tables, the totem's failing blocks and the
// spawn heights of the world layout.
#include <string>
#include <vector>

#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENTITIES/zuva_da_gameconfig/config_tables.h"

namespace survival {

namespace {

// Pairs a role with the item that plays it. Rows are written into a map by role, so if a role were
// listed twice the later row would win.
struct RoleRow {
  // The key under which creatures ask for the item, and the name that follows "role:" in the
  // follow and spawn entries below.
  const char* role;
  const char* item;
};

// The game has no package of its own for a hay bale or an eye of ender among the creature
// items: the hay block and the End's eye of ender play those roles, so that llamas can be
// bred and horses fed with hay a player can hold.
constexpr RoleRow kItems[] = {
    {"blaze_rod", "vkr_mobitems:blaze_rod"},
    {"blaze_powder", "vkr_mobitems:blaze_powder"},
    {"chicken_raw", "vkr_mobitems:chicken"},
    {"chicken_cooked", "vkr_mobitems:cooked_chicken"},
    {"feather", "vkr_mobitems:feather"},
    {"beef_raw", "vkr_mobitems:beef"},
    {"beef_cooked", "vkr_mobitems:cooked_beef"},
    {"bowl", "vkr_core:bowl"},
    {"mushroom_stew", "vkr_mushrooms:mushroom_stew"},
    {"milk", "vkr_mobitems:milk_bucket"},
    {"dragon_egg", "vkr_end:dragon_egg"},
    {"egg", "vkr_throwing:egg"},
    {"ender_eye", "vkr_end:ender_eye"},
    {"ghast_tear", "vkr_mobitems:ghast_tear"},
    {"saddle", "vkr_mobitems:saddle"},
    {"porkchop_raw", "vkr_mobitems:porkchop"},
    {"porkchop_cooked", "vkr_mobitems:cooked_porkchop"},
    {"carrot_on_a_stick", "vkr_mobitems:carrot_on_a_stick"},
    {"rabbit_raw", "vkr_mobitems:rabbit"},
    {"rabbit_cooked", "vkr_mobitems:cooked_rabbit"},
    {"rabbit_hide", "vkr_mobitems:rabbit_hide"},
    {"mutton_raw", "vkr_mobitems:mutton"},
    {"mutton_cooked", "vkr_mobitems:cooked_mutton"},
    {"shulker_shell", "vkr_mobitems:shulker_shell"},
    {"magma_cream", "vkr_mobitems:magma_cream"},
    {"spider_eye", "vkr_mobitems:spider_eye"},
    {"rotten_flesh", "vkr_mobitems:rotten_flesh"},
    {"snowball", "vkr_throwing:snowball"},
    {"top_snow", "vkr_core:snow"},
    {"snow_block", "vkr_core:snowblock"},
    {"arrow", "vkr_bows:arrow"},
    {"bow", "vkr_bows:bow"},
    {"head_zombie", "vkr_heads:zombie"},
    {"head_creeper", "vkr_heads:creeper"},
    {"head_skeleton", "vkr_heads:skeleton"},
    {"head_wither_skeleton", "vkr_heads:wither_skeleton"},
    {"leather", "vkr_mobitems:leather"},
    {"shears", "vkr_tools:shears"},
    {"mushroom_red", "vkr_mushrooms:mushroom_red"},
    {"mushroom_brown", "vkr_mushrooms:mushroom_brown"},
    {"bucket", "vkr_buckets:bucket_empty"},
    {"grass_block", "vkr_core:dirt_with_grass"},
    {"string", "vkr_mobitems:string"},
    {"stick", "vkr_core:stick"},
    {"flint", "vkr_core:flint"},
    {"iron_ingot", "vkr_core:iron_ingot"},
    {"iron_block", "vkr_core:ironblock"},
    {"fire", "vkr_fire:fire"},
    {"gunpowder", "vkr_mobitems:gunpowder"},
    {"flint_and_steel", "vkr_fire:flint_and_steel"},
    {"water_source", "vkr_core:water_source"},
    {"river_water_source", "vkrx_core:river_water_source"},
    {"black_dye", "vkr_dye:black"},
    {"poppy", "vkr_flowers:poppy"},
    {"dandelion", "vkr_flowers:dandelion"},
    {"coal", "vkr_core:coal_lump"},
    {"emerald", "vkr_core:emerald"},
    {"iron_axe", "vkr_tools:axe_iron"},
    {"gold_sword", "vkr_tools:sword_gold"},
    {"gold_ingot", "vkr_core:gold_ingot"},
    {"gold_nugget", "vkr_core:gold_nugget"},
    {"glowstone_dust", "vkr_nether:glowstone_dust"},
    {"redstone", "ohmlinks:redstone"},
    {"glass_bottle", "vkr_potions:glass_bottle"},
    {"sugar", "vkr_core:sugar"},
    {"wheat", "vkr_farming:wheat_item"},
    {"cookie", "vkr_farming:cookie"},
    {"potato", "vkr_farming:potato_item"},
    {"hay_bale", "vkr_farming:hay_block"},
    {"prismarine_shard", "vkr_ocean:prismarine_shard"},
    {"prismarine_crystals", "vkr_ocean:prismarine_crystals"},
    {"apple", "vkr_core:apple"},
    {"golden_apple", "vkr_core:apple_gold"},
    {"rabbit_foot", "vkr_mobitems:rabbit_foot"},
    {"wet_sponge", "vkr_sponges:sponge_wet"},
    {"nether_brick_block", "vkr_nether:nether_brick"},
    {"netherrack", "vkr_nether:netherrack"},
    {"nether_star", "vkr_mobitems:nether_star"},
    {"mycelium", "vkr_core:mycelium"},
    {"carrot", "vkr_farming:carrot_item"},
    {"golden_carrot", "vkr_farming:carrot_item_gold"},
    // The stick, not a fishing rod.
    {"fishing_rod", "vkr_core:stick"},
    {"fish_raw", "vkr_fishing:fish_raw"},
    {"salmon_raw", "vkr_fishing:salmon_raw"},
    {"clownfish_raw", "vkr_fishing:clownfish_raw"},
    {"pufferfish_raw", "vkr_fishing:pufferfish_raw"},
    {"bone", "vkr_mobitems:bone"},
    {"slimeball", "vkr_mobitems:slimeball"},
    {"ender_pearl", "vkr_throwing:ender_pearl"},
    {"wool_white", "vkr_wool:white"},
    {"wool_light_grey", "vkr_wool:silver"},
    {"wool_grey", "vkr_wool:grey"},
    {"wool_blue", "vkr_wool:blue"},
    {"wool_lime", "vkr_wool:lime"},
    {"wool_green", "vkr_wool:green"},
    {"wool_purple", "vkr_wool:purple"},
    {"wool_pink", "vkr_wool:pink"},
    {"wool_yellow", "vkr_wool:yellow"},
    {"wool_orange", "vkr_wool:orange"},
    {"wool_brown", "vkr_wool:brown"},
    {"wool_red", "vkr_wool:red"},
    {"wool_cyan", "vkr_wool:cyan"},
    {"wool_magenta", "vkr_wool:magenta"},
    {"wool_black", "vkr_wool:black"},
    {"wool_light_blue", "vkr_wool:light_blue"},
};

// The highest record number, counted from 1 and inclusive: the override lists record_1 to
// record_9. The pack defaults use the same range with their own literal 9.
constexpr int kMusicDiscs = 9;

// Follow lists: an entry "role:" and a role name stands for the item of that role in
// this configuration, any other entry is an item name.
struct FollowRow {
  // The key in the follow table. The merge replaces the pack's whole list for this key, so a row
  // here must name everything the creature is to follow.
  const char* creature;
  std::vector<const char*> roles;
};

// Plain names and role entries may be mixed in one row. The pig's row gives three names as they
// stand, while its "role:carrot_on_a_stick" becomes "vkr_mobitems:carrot_on_a_stick". Every role
// used here needs a row in kItems, because resolve() looks nowhere else.
const FollowRow kFollow[] = {
    {"chicken",
     {"vkr_farming:wheat_seeds", "vkr_farming:melon_seeds", "vkr_farming:pumpkin_seeds",
      "vkr_farming:beetroot_seeds"}},
    {"parrot",
     {"vkr_farming:wheat_seeds", "vkr_farming:beetroot_seeds", "vkr_farming:pumpkin_seeds",
      "vkr_farming:melon_seeds"}},
    {"pig",
     {"vkr_farming:potato_item", "vkr_farming:carrot_item", "vkr_farming:beetroot_item",
      "role:carrot_on_a_stick"}},
    {"ocelot", {"role:fish_raw", "role:salmon_raw", "role:clownfish_raw", "role:pufferfish_raw"}},
    {"sheep", {"role:wheat"}},
    {"cow", {"role:wheat"}},
    {"horse",
     {"role:apple", "role:sugar", "role:wheat", "role:hay_bale", "role:golden_apple",
      "role:golden_carrot"}},
    {"rabbit", {"role:dandelion", "role:carrot", "role:golden_carrot"}},
};

// These rows take the place of the pack's single sheep row, which names "mobs:" blocks, since the
// merge swaps the rows of a creature as a whole. Both kinds of grass become plain dirt, while tall
// grass disappears.
const std::vector<ZuvaDaReplaceRow> kSheepReplace = {
    {"vkr_core:dirt_with_grass", "vkr_core:dirt", -1},
    {"vkr_core:dirt_with_dry_grass", "vkr_core:dirt", -1},
    {"vkr_flowers:tallgrass", "air", 0},
};

// Each stone kind maps to the monster egg of the same kind, so the swap keeps the kind of block.
// The pack defaults have no silverfish rows, so this key is added by the merge rather than
// replaced.
const std::vector<ZuvaDaReplaceRow> kSilverfishReplace = {
    {"vkr_core:stone", "vkr_monster_eggs:monster_egg_stone", -1},
    {"vkr_core:cobble", "vkr_monster_eggs:monster_egg_cobble", -1},
    {"vkr_core:stonebrick", "vkr_monster_eggs:monster_egg_stonebrick", -1},
    {"vkr_core:stonebrickmossy", "vkr_monster_eggs:monster_egg_stonebrickmossy", -1},
    {"vkr_core:stonebrickcracked", "vkr_monster_eggs:monster_egg_stonebrickcracked", -1},
    {"vkr_core:stonebrickcarved", "vkr_monster_eggs:monster_egg_stonebrickcarved", -1},
};

// A rabbit eats each carrot plant one stage back, the youngest away.
std::vector<ZuvaDaReplaceRow> rabbit_replace() {
  // The block name of the first plant carries no stage number, so its step back to carrot_7 cannot
  // come from the loop and is written out.
  std::vector<ZuvaDaReplaceRow> rows{{"vkr_farming:carrot", "vkr_farming:carrot_7", 0}};
  // Runs from carrot_7 to carrot_6 down to carrot_2 to carrot_1, six rows. It stops at 2 because a
  // further turn would name a carrot_0 instead of removing the plant.
  for (int stage = 7; stage >= 2; --stage)
    rows.push_back({"vkr_farming:carrot_" + std::to_string(stage),
                    "vkr_farming:carrot_" + std::to_string(stage - 1), 0});
  // The last step removes the plant, which brings the table to eight rows: one before the loop,
  // six from it and this one.
  rows.push_back({"vkr_farming:carrot_1", "air", 0});
  return rows;
}

// Turns a list entry into an item name. Roles are looked up in the override being built, not in
// the merged tables, so o.items must be filled before the first call. A role that is absent there
// gives an empty string rather than an error.
std::string resolve(const ZuvaDaOverride& o, const char* entry) {
  const std::string text = entry;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // "role:wheat" passes, leaves "wheat" after its five leading characters are cut, and ends as
  // "vkr_farming:wheat_item"; "vkr_farming:potato_item" is returned unchanged.
  if (text.rfind("role:", 0) != 0) return text;
  auto it = o.items.find(text.substr(5));
  return it == o.items.end() ? std::string() : it->second;
}

}  // namespace

// Copies the layout's limits and adds the water level, which the caller reads from the settings.
// The named initialisers must keep the order in which SpawnHeights declares its members, or this
// does not compile.
SpawnHeights spawn_heights_of(const VkrVars& vars, int water) {
  return {.water = water,
          .overworld_min = vars.mg_overworld_min,
          .overworld_max = vars.mg_overworld_max,
          .nether_min = vars.mg_nether_min,
          .nether_max = vars.mg_nether_max,
          .end_min = vars.mg_end_min,
          .end_max = vars.mg_end_max};
}

// Builds the override in dependency order: items first, then the lists that resolve roles through
// them. Whatever is not set here keeps the pack's default in the merge, for instance
// misc.shears_wear and the "water" spawn list.
ZuvaDaOverride game_override(const SpawnHeights& heights,
                             const std::vector<std::string>& cactus_tiles) {
  ZuvaDaOverride o;
  // Must stay ahead of the follow and spawn lists, because resolve() reads this map and would
  // return empty names while it is unfilled.
  for (const RoleRow& row : kItems) o.items[row.role] = row.item;
  std::vector<std::string> discs;
  for (int i = 1; i <= kMusicDiscs; ++i) discs.push_back("vkr_jukebox:record_" + std::to_string(i));
  o.music_discs = discs;

  // Keeps the order of each row's entries. The horse's "role:hay_bale", for example, is stored as
  // "vkr_farming:hay_block", so the finished lists hold item names and no "role:" entries.
  for (const FollowRow& row : kFollow) {
    std::vector<std::string>& list = o.follow[row.creature];
    for (const char* entry : row.roles) list.push_back(resolve(o, entry));
  }

  // These three creatures get their complete sets of rows. Only the rabbit's is computed, since
  // its stages follow a numbered pattern.
  o.replace["rabbit"] = rabbit_replace();
  o.replace["sheep"] = kSheepReplace;
  o.replace["silverfish"] = kSilverfishReplace;

  // Each name listed replaces the pack's list of that name in full. "water" is left out on purpose
  // of the merge rule: a missing key keeps the default water blocks. The wolf's first entry goes
  // through its role and becomes "vkr_core:dirt_with_grass".
  o.spawn = {
      {"solid", {"group:solid"}},
      {"grassland", {"vkr_core:dirt_with_grass"}},
      {"savanna", {"vkr_core:dirt_with_dry_grass"}},
      {"grassland_savanna", {"vkr_core:dirt_with_grass", "vkr_core:dirt_with_dry_grass"}},
      {"desert", {"vkr_core:sand", "vkr_core:sandstone"}},
      {"jungle",
       {"vkr_core:jungletree", "vkr_core:jungleleaves", "vkr_flowers:fern", "vkr_core:vine"}},
      {"snow",
       {"vkr_core:snow", "vkr_core:snowblock", "vkr_core:dirt_with_grass_snow",
        "vkr_core:dirt_with_dry_grass_snow"}},
      {"end_city", {"vkr_end:end_stone", "vkr_end:purpur_block"}},
      {"nether", {"vkr_nether:netherrack", "vkr_nether:quartz_ore"}},
      {"nether_fortress", {"vkr_nether:nether_brick", "vkr_nether:netherrack"}},
      {"wolf",
       {resolve(o, "role:grass_block"), "vkr_core:dirt", "vkr_core:dirt_with_grass_snow",
        "vkr_core:dirt_with_dry_grass_snow", "vkr_core:snow", "vkr_core:snowblock",
        "vkr_core:podzol"}},
  };

  // Sets the same seven keys as the pack defaults, so no built-in height survives the merge. A key
  // dropped here would silently fall back to the pack's fixed number, which need not fit this
  // world's layout.
  o.spawn_height = {
      {"water", heights.water},
      {"overworld_min", heights.overworld_min},
      {"overworld_max", heights.overworld_max},
      {"nether_min", heights.nether_min},
      {"nether_max", heights.nether_max},
      {"end_min", heights.end_min},
      {"end_max", heights.end_max},
  };

  // Sets one member of misc and leaves the others unset, and the merge checks each member
  // separately.
  o.misc.totem_fail_nodes = std::vector<std::string>{"vkr_core:void", "vkr_core:realm_barrier"};

  o.enderman_takable = std::vector<std::string>{"group:enderman_takable"};
  // Dry grass that is taken is looked up here and maps to ordinary grass; this table is stored
  // whole, replacing any default one.
  o.enderman_replace_on_take = std::map<std::string, std::string>{
      {"vkr_core:dirt_with_dry_grass", "vkr_core:dirt_with_grass"}};
  // The cactus faces are computed from the textures passed in, so they follow the registered block
  // instead of repeating its file names.
  o.enderman_block_texture_overrides = std::map<std::string, std::vector<std::string>>{
      {"vkr_core:cactus", enderman_faces(cactus_tiles)}};
  return o;
}

// Always returns six faces, whatever the number of tiles. With three tiles A, B and C the faces
// use A, B, C, C, C, C; tiles after the sixth are ignored.
std::vector<std::string> enderman_faces(const std::vector<std::string>& tiles) {
  static constexpr const char* kBackground = "zuva_da_gameconfig_enderman_cactus_background.png";
  std::vector<std::string> faces;
  std::string last;
  for (size_t i = 0; i < 6; ++i) {
    // Once the tiles run out, `last` is no longer updated, and so the final tile repeats for the
    // remaining faces.
    if (i < tiles.size()) last = tiles[i];
    faces.push_back(std::string(kBackground) + "^" + last);
  }
  return faces;
}

}  // namespace survival
