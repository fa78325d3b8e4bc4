/*
 * Tells the platform's map generator which game blocks to build with, by registering an alias for
 * each of its role names. The fixed pairs come from a table; only river water depends on which
 * packages are present.
 */
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"

#include "survival/game.h"

namespace survival {

namespace {

// `role` becomes the alias and `block` its target. Several roles may share a target, as three of
// the stair roles do with the sandstone stair, but a role should appear once.
struct AliasRow {
  const char* role;
  const char* block;
};

// Every role of the platform's generator and the game block it stands for. The lava role
// is air, so the platform's generator makes no lava; the apple role is plain leaves, so its
// trees carry no apples. River water is decided below.
constexpr AliasRow kAliases[] = {
    {"mapgen_air", "air"},
    {"mapgen_stone", "vkr_core:stone"},
    {"mapgen_tree", "vkr_core:tree"},
    {"mapgen_leaves", "vkr_core:leaves"},
    {"mapgen_jungletree", "vkr_core:jungletree"},
    {"mapgen_jungleleaves", "vkr_core:jungleleaves"},
    {"mapgen_pine_tree", "vkr_core:sprucetree"},
    {"mapgen_pine_needles", "vkr_core:spruceleaves"},
    {"mapgen_apple", "vkr_core:leaves"},
    {"mapgen_water_source", "vkr_core:water_source"},
    {"mapgen_dirt", "vkr_core:dirt"},
    {"mapgen_dirt_with_grass", "vkr_core:dirt_with_grass"},
    {"mapgen_dirt_with_snow", "vkr_core:dirt_with_grass_snow"},
    {"mapgen_sand", "vkr_core:sand"},
    {"mapgen_gravel", "vkr_core:gravel"},
    {"mapgen_clay", "vkr_core:clay"},
    {"mapgen_lava_source", "air"},
    {"mapgen_cobble", "vkr_core:cobble"},
    {"mapgen_mossycobble", "vkr_core:mossycobble"},
    {"mapgen_junglegrass", "vkr_flowers:fern"},
    {"mapgen_stone_with_coal", "vkr_core:stone_with_coal"},
    {"mapgen_stone_with_iron", "vkr_core:stone_with_iron"},
    {"mapgen_desert_sand", "vkr_core:sand"},
    {"mapgen_desert_stone", "vkr_core:sandstone"},
    {"mapgen_sandstone", "vkr_core:sandstone"},
    {"mapgen_snow", "vkr_core:snow"},
    {"mapgen_snowblock", "vkr_core:snowblock"},
    {"mapgen_ice", "vkr_core:ice"},
    {"mapgen_stair_cobble", "vkr_stairs:stair_cobble"},
    {"mapgen_sandstonebrick", "vkr_core:sandstonesmooth"},
    {"mapgen_stair_sandstonebrick", "vkr_stairs:stair_sandstone"},
    {"mapgen_stair_sandstone_block", "vkr_stairs:stair_sandstone"},
    {"mapgen_stair_desert_stone", "vkr_stairs:stair_sandstone"},
};

}  // namespace

// Registers the table in order, then river water. The names are passed on as text and not checked
// here, so a misspelt block name gets no message from this function.
void register_generator_aliases(Game& game) {
  engine::Registry& registry = game.server().registry();
  for (const AliasRow& row : kAliases) registry.register_alias(row.role, row.block);
  // Kept out of the table because the choice is made at run time: with `vkrx_core` present the
  // role gets that package's own river water, otherwise ordinary water.
  registry.register_alias("mapgen_river_water_source", game.server().package_present("vkrx_core")
                                                           ? "vkrx_core:river_water_source"
                                                           : "vkr_core:water_source");
}

}  // namespace survival
