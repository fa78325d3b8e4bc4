#include "survival/game.h"

#include "survival/CORE/vkr_attached/vkr_attached.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENTITIES/vkr_boats/vkr_boats.h"
#include "survival/ENTITIES/vkr_falling_nodes/vkr_falling_nodes.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"
#include "survival/ENVIRONMENT/vkr_void_damage/vkr_void_damage.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/HELP/vkr_doc/vkr_doc.h"
#include "survival/HELP/vkr_doc_basics/vkr_doc_basics.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/HUD/vkr_armorbar/vkr_armorbar.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_alias/ohmlinks_alias.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_button/ohmlinks_button.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_commandblock/ohmlinks_commandblock.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_delayer/ohmlinks_delayer.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_mvps/ohmlinks_mvps.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_noteblock/ohmlinks_noteblock.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pistons/ohmlinks_pistons.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pressureplates/ohmlinks_pressureplates.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_solarpanel/ohmlinks_solarpanel.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_walllever/ohmlinks_walllever.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h"
#include "survival/ITEMS/REDSTONE/vkr_comparators/vkr_comparators.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/ITEMS/REDSTONE/vkr_droppers/vkr_droppers.h"
#include "survival/ITEMS/REDSTONE/vkr_observers/vkr_observers.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/ITEMS/gearward_stand/gearward_stand.h"
#include "survival/ITEMS/vitrask/vitrask.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils.h"
#include "survival/ITEMS/vkr_banners/vkr_banners.h"
#include "survival/ITEMS/vkr_beds/vkr_beds.h"
#include "survival/ITEMS/vkr_beds_sleeping/vkr_beds_sleeping.h"
#include "survival/ITEMS/vkr_books/vkr_books.h"
#include "survival/ITEMS/vkr_bows/vkr_bows.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_cake/vkr_cake.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/ITEMS/vkr_clock/vkr_clock.h"
#include "survival/ITEMS/vkr_cocoas/vkr_cocoas.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/ITEMS/vkr_compass/vkr_compass.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_crafting_table/vkr_crafting_table.h"
#include "survival/ITEMS/vkr_doors/vkr_doors.h"
#include "survival/ITEMS/vkr_dye/vkr_dye.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/ITEMS/vkr_fences/vkr_fences.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/ITEMS/vkr_fishing/vkr_fishing.h"
#include "survival/ITEMS/vkr_flowerpots/vkr_flowerpots.h"
#include "survival/ITEMS/vkr_flowers/vkr_flowers.h"
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"
#include "survival/ITEMS/vkr_heads/vkr_heads.h"
#include "survival/ITEMS/vkr_hoppers/vkr_hoppers.h"
#include "survival/ITEMS/vkr_itemframes/vkr_itemframes.h"
#include "survival/ITEMS/vkr_jukebox/vkr_jukebox.h"
#include "survival/ITEMS/vkr_maps/vkr_maps.h"
#include "survival/ITEMS/vkr_mobitems/vkr_mobitems.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/ITEMS/vkr_monster_eggs/vkr_monster_eggs.h"
#include "survival/ITEMS/vkr_mushrooms/vkr_mushrooms.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/ITEMS/vkr_ocean/vkr_ocean.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/ITEMS/vkr_potions/vkr_potions.h"
#include "survival/ITEMS/vkr_signs/vkr_signs.h"
#include "survival/ITEMS/vkr_sponges/vkr_sponges.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/ITEMS/vkr_throwing/vkr_throwing.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/ITEMS/vkr_tools/vkr_tools.h"
#include "survival/ITEMS/vkr_torches/vkr_torches.h"
#include "survival/ITEMS/vkr_totems/vkr_totems.h"
#include "survival/ITEMS/vkr_walls/vkr_walls.h"
#include "survival/ITEMS/vkr_wool/vkr_wool.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/ITEMS/vkrx_fences/vkrx_fences.h"
#include "survival/ITEMS/vkrx_stairs/vkrx_stairs.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/MAPGEN/vkr_dungeons/vkr_dungeons.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/MAPGEN/vkr_strongholds/vkr_strongholds.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/MISC/vkr_commands/vkr_commands.h"
#include "survival/MISC/vkr_privs/vkr_privs.h"
#include "survival/MISC/vkr_temp_helper_recipes/vkr_temp_helper_recipes.h"
#include "survival/MISC/vkr_wip/vkr_wip.h"
#include "survival/PLAYER/form_prefix/form_prefix.h"
#include "survival/PLAYER/grasplook/grasplook.h"
#include "survival/PLAYER/vkr_achievements/vkr_achievements.h"
#include "survival/PLAYER/vkr_death_drop/vkr_death_drop.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/PLAYER/vkr_meshhand/vkr_meshhand.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/PLAYER/vkr_player_init/vkr_player_init.h"
#include "survival/PLAYER/vkr_playerinfo/vkr_playerinfo.h"
#include "survival/PLAYER/vkr_playerplus/vkr_playerplus.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"

namespace survival {

namespace {

struct PackageRow {
  const char* name;
  const char* folder;  // under the survival/ root
  void (*load)(Game&);
};

// Load order: the world layout first, the shared interfaces before their users, the
// block packages, then the digging-time pass, then the tools and the packages that need
// every item.
constexpr PackageRow kPackages[] = {
    {"vkr_init", "CORE/vkr_init", load_vkr_init},
    {"vkr_util", "CORE/vkr_util", load_vkr_util},
    {"vkr_worlds", "CORE/vkr_worlds", load_vkr_worlds},
    {"vkr_sounds", "CORE/vkr_sounds", load_vkr_sounds},
    {"vkr_loot", "CORE/vkr_loot", load_vkr_loot},
    {"vkr_attached", "CORE/vkr_attached", load_vkr_attached},
    // The help core, before every package that registers help; its join hook before those
    // that reveal entries at join.
    {"doc", "HELP/doc", load_doc},
    // The item help's shared texts, before the item packages that use them.
    {"doc_items", "HELP/doc_items", load_doc_items},
    // The general help texts.
    {"vkr_doc_basics", "HELP/vkr_doc_basics", load_vkr_doc_basics},
    {"pellusk", "HUD/pellusk", load_pellusk},
    // Before every item package: the items take its discard handler as their default.
    {"vkr_item_entity", "ENTITIES/vkr_item_entity", load_vkr_item_entity},
    // The lookup tool, before the entity packages that tie their kinds to help entries.
    {"doc_identifier", "HELP/doc_identifier", load_doc_identifier},
    {"vkr_core", "ITEMS/vkr_core", load_vkr_core},
    // The creature pack's configuration: after the world layout and the cactus, before the
    // creature framework and the pack that read it (its head blocks before the digging pass).
    {"zuva_da_gameconfig", "ENTITIES/zuva_da_gameconfig", load_zuva_da_gameconfig},
    // River water is copied from the core package's water.
    {"vkrx_core", "ITEMS/vkrx_core", load_vkrx_core},
    // Nether lava copies the registered lava; the digging-time pass and map generation
    // find the Nether's blocks.
    {"vkr_nether", "ITEMS/vkr_nether", load_vkr_nether},
    // The End's blocks before the digging-time pass and map generation, which find end
    // stone at load, and its interface object before the portals that use it.
    {"vkr_end", "ITEMS/vkr_end", load_vkr_end},
    // Overrides the core package's obsidian and the End package's eye of ender; its
    // arrival portals stand in the Nether.
    {"vkr_portals", "ITEMS/vkr_portals", load_vkr_portals},
    // The falling-block kind in place of the platform's: after the End portal that swallows
    // falling blocks.
    {"vkr_falling_nodes", "ENTITIES/vkr_falling_nodes", load_vkr_falling_nodes},
    {"vkr_crafting_table", "ITEMS/vkr_crafting_table", load_vkr_crafting_table},
    {"gearward_stand", "ITEMS/gearward_stand", load_gearward_stand},
    {"vkr_colorblocks", "ITEMS/vkr_colorblocks", load_vkr_colorblocks},
    {"vkr_wool", "ITEMS/vkr_wool", load_vkr_wool},
    // The sponges count river water apart when vkrx_core is present.
    {"vkr_sponges", "ITEMS/vkr_sponges", load_vkr_sponges},
    // Before the stairs and walls that take prismarine's looks.
    {"vkr_ocean", "ITEMS/vkr_ocean", load_vkr_ocean},
    // After the stone, Nether, End, sea and concrete blocks whose groups, tiles, sounds and
    // hardness the stairs copy; before the digging-time pass, which gives the double slabs
    // `solid` and `opaque`.
    {"vkr_stairs", "ITEMS/vkr_stairs", load_vkr_stairs},
    {"vkrx_stairs", "ITEMS/vkrx_stairs", load_vkrx_stairs},
    // The signal core before the signal components, which register through it; all of
    // them before the digging-time pass.
    {"ohmlinks", "ITEMS/REDSTONE/ohmlinks", load_ohmlinks},
    // After the core package, whose lava source it gives the ignition timer.
    {"vkr_fire", "ITEMS/vkr_fire", load_vkr_fire},
    // After the water, river water and lava blocks that the buckets carry.
    {"vkr_buckets", "ITEMS/vkr_buckets", load_vkr_buckets},
    {"vkr_mobitems", "ITEMS/vkr_mobitems", load_vkr_mobitems},
    // The crops, farmland and hoes: their blocks need the solid group of the digging-time pass.
    {"vkr_farming", "ITEMS/vkr_farming", load_vkr_farming},
    {"ohmlinks_wires", "ITEMS/REDSTONE/ohmlinks_wires", load_ohmlinks_wires},
    {"ohmlinks_alias", "ITEMS/REDSTONE/ohmlinks_alias", load_ohmlinks_alias},
    {"ohmlinks_walllever", "ITEMS/REDSTONE/ohmlinks_walllever", load_ohmlinks_walllever},
    {"ohmlinks_button", "ITEMS/REDSTONE/ohmlinks_button", load_ohmlinks_button},
    {"ohmlinks_pressureplates", "ITEMS/REDSTONE/ohmlinks_pressureplates",
     load_ohmlinks_pressureplates},
    // The block mover after the signal core, then the pistons that drive it.
    {"ohmlinks_mvps", "ITEMS/REDSTONE/ohmlinks_mvps", load_ohmlinks_mvps},
    {"ohmlinks_pistons", "ITEMS/REDSTONE/ohmlinks_pistons", load_ohmlinks_pistons},
    {"vkr_chests", "ITEMS/vkr_chests", load_vkr_chests},
    {"vkr_furnaces", "ITEMS/vkr_furnaces", load_vkr_furnaces},
    // Before the digging-time pass, which times the three anvil blocks.
    {"vkr_anvils", "ITEMS/vkr_anvils", load_vkr_anvils},
    {"vkr_torches", "ITEMS/vkr_torches", load_vkr_torches},
    // The signal components after the torches, whose registration the redstone torch uses.
    {"ohmlinks_torch", "ITEMS/REDSTONE/ohmlinks_torch", load_ohmlinks_torch},
    {"ohmlinks_lightstone", "ITEMS/REDSTONE/ohmlinks_lightstone", load_ohmlinks_lightstone},
    {"ohmlinks_noteblock", "ITEMS/REDSTONE/ohmlinks_noteblock", load_ohmlinks_noteblock},
    {"ohmlinks_delayer", "ITEMS/REDSTONE/ohmlinks_delayer", load_ohmlinks_delayer},
    {"vkr_comparators", "ITEMS/REDSTONE/vkr_comparators", load_vkr_comparators},
    {"vkr_observers", "ITEMS/REDSTONE/vkr_observers", load_vkr_observers},
    // The dispenser's frame before the dropper, which shares it.
    {"vkr_dispensers", "ITEMS/REDSTONE/vkr_dispensers", load_vkr_dispensers},
    {"vkr_droppers", "ITEMS/REDSTONE/vkr_droppers", load_vkr_droppers},
    // After the chests and furnaces it feeds and the signal core that disables it.
    {"vkr_hoppers", "ITEMS/vkr_hoppers", load_vkr_hoppers},
    {"ohmlinks_solarpanel", "ITEMS/REDSTONE/ohmlinks_solarpanel", load_ohmlinks_solarpanel},
    {"ohmlinks_commandblock", "ITEMS/REDSTONE/ohmlinks_commandblock", load_ohmlinks_commandblock},
    {"vitrask", "ITEMS/vitrask", load_vitrask},
    {"vkr_signs", "ITEMS/vkr_signs", load_vkr_signs},
    // Tall grass drops the farming package's seeds.
    {"vkr_flowers", "ITEMS/vkr_flowers", load_vkr_flowers},
    {"vkr_mushrooms", "ITEMS/vkr_mushrooms", load_vkr_mushrooms},
    // Before the map generator, whose core pass looks the pod ids up at load.
    {"vkr_cocoas", "ITEMS/vkr_cocoas", load_vkr_cocoas},
    // After the plants whose growth bone meal drives and the pods the beans plant.
    {"vkr_dye", "ITEMS/vkr_dye", load_vkr_dye},
    {"vkr_cake", "ITEMS/vkr_cake", load_vkr_cake},
    {"vkr_mobspawners", "ITEMS/vkr_mobspawners", load_vkr_mobspawners},
    // Doors and trapdoors after the signal core, which drives them.
    {"vkr_doors", "ITEMS/vkr_doors", load_vkr_doors},
    {"vkr_fences", "ITEMS/vkr_fences", load_vkr_fences},
    // After the fence functions and the Nether blocks whose strength it reads.
    {"vkrx_fences", "ITEMS/vkrx_fences", load_vkrx_fences},
    // After the blocks whose textures the walls take and the torches they name.
    {"vkr_walls", "ITEMS/vkr_walls", load_vkr_walls},
    // Rails are blocks: before the digging-time pass.
    {"vkr_minecarts", "ENTITIES/vkr_minecarts", load_vkr_minecarts},
    {"vkr_jukebox", "ITEMS/vkr_jukebox", load_vkr_jukebox},
    // The cauldrons before the bottles that fill and empty them; the bookshelf and the
    // fishing rod's catches after them.
    {"vkr_cauldrons", "ITEMS/vkr_cauldrons", load_vkr_cauldrons},
    {"vkr_potions", "ITEMS/vkr_potions", load_vkr_potions},
    {"vkr_books", "ITEMS/vkr_books", load_vkr_books},
    {"vkr_fishing", "ITEMS/vkr_fishing", load_vkr_fishing},
    // The decoration blocks: after the dyes, flowers and mushrooms whose names and tiles they
    // read and the cauldrons that wash banners, before the digging-time pass.
    {"vkr_banners", "ITEMS/vkr_banners", load_vkr_banners},
    {"vkr_itemframes", "ITEMS/vkr_itemframes", load_vkr_itemframes},
    {"vkr_flowerpots", "ITEMS/vkr_flowerpots", load_vkr_flowerpots},
    {"vkr_heads", "ITEMS/vkr_heads", load_vkr_heads},
    // Before map generation, which resolves infested stone at the first chunk.
    {"vkr_monster_eggs", "ITEMS/vkr_monster_eggs", load_vkr_monster_eggs},
    // Before the digging-time pass, which times the bed halves; the sleeping side that
    // answers their clicks loads after the services it calls.
    {"vkr_beds", "ITEMS/vkr_beds", load_vkr_beds},
    {"vkr_autogroup", "CORE/vkr_autogroup", load_vkr_autogroup},
    {"vkr_tools", "ITEMS/vkr_tools", load_vkr_tools},
    // Map generation: generator aliases, overworld ores and switches (after the block
    // packages, so that river water knows whether vkrx_core is present).
    {"vkr_mapgen_core", "MAPGEN/vkr_mapgen_core", load_vkr_mapgen_core},
    {"vkr_biomes", "MAPGEN/vkr_biomes", load_vkr_biomes},
    // After the core pass, whose generation hook must run first.
    {"vkr_dungeons", "MAPGEN/vkr_dungeons", load_vkr_dungeons},
    // The structure library and registry, before the strongholds that register in it; it
    // hands the End its stronghold list.
    {"vkr_structures", "MAPGEN/vkr_structures", load_vkr_structures},
    // After the library it registers in and builds with, and after the core pass.
    {"vkr_strongholds", "MAPGEN/vkr_strongholds", load_vkr_strongholds},
    // After the core pass, whose write-back would overwrite the corridors' blocks.
    {"rvq_railcorridors", "MAPGEN/rvq_railcorridors", load_rvq_railcorridors},
    // The creature framework: after the dropped items and the block packages, and after
    // the generator aliases (its fallback block is the generator's dirt).
    {"vkr_mobs", "ENTITIES/vkr_mobs", load_vkr_mobs},
    // The creature pack: after the framework and the pack's configuration.
    {"zuva_da", "ENTITIES/zuva_da", load_zuva_da},
    // The explosion service that creatures use.
    {"vkr_tnt", "ITEMS/vkr_tnt", load_vkr_tnt},
    {"vkr_death_messages", "PLAYER/vkr_death_messages", load_vkr_death_messages},
    // After the creatures and the death messages, which eggs and pearls use.
    {"vkr_throwing", "ITEMS/vkr_throwing", load_vkr_throwing},
    // After the creature framework, whose creatures arrows hit, and the buttons they press.
    {"vkr_bows", "ITEMS/vkr_bows", load_vkr_bows},
    // Before the recipe book, which reads their canonical items, and the work-in-progress
    // marks, which mark the empty map.
    {"vkr_clock", "ITEMS/vkr_clock", load_vkr_clock},
    {"vkr_compass", "ITEMS/vkr_compass", load_vkr_compass},
    {"vkr_maps", "ITEMS/vkr_maps", load_vkr_maps},
    {"vkr_hunger", "PLAYER/vkr_hunger", load_vkr_hunger},
    // The surroundings record, then the effects that read it.
    {"vkr_playerinfo", "PLAYER/vkr_playerinfo", load_vkr_playerinfo},
    {"vkr_playerplus", "PLAYER/vkr_playerplus", load_vkr_playerplus},
    // The player model first: the armor registers its model and puts joining players in it.
    {"vkr_player", "PLAYER/vkr_player", load_vkr_player},
    // The one-slot hand list of every joining player.
    {"vkr_player_init", "PLAYER/vkr_player_init", load_vkr_player_init},
    // After the packages whose hot blocks it patches; its record file before its pieces.
    {"gearward", "ITEMS/gearward", load_gearward},
    {"grasplook", "PLAYER/grasplook", load_grasplook},
    {"vkr_armorbar", "HUD/vkr_armorbar", load_vkr_armorbar},
    {"vkr_formspec_prepend", "PLAYER/form_prefix", load_vkr_formspec_prepend},
    // After the armor (its join hook needs the armor mirror) and after every item package
    // (the creative item lists).
    {"vkr_inventory", "PLAYER/vkr_inventory", load_vkr_inventory},
    // The game's help factoids and the inventory's help button (after every item package
    // and the inventory screens).
    {"vkr_doc", "HELP/vkr_doc", load_vkr_doc},
    // The achievement list; it answers the inventory screens' achievements button.
    {"vkr_achievements", "PLAYER/vkr_achievements", load_vkr_achievements},
    // The skins: their join hook writes into the hand list, the armor records and the
    // inventory screens, so it comes after those; the hand blocks after every item.
    {"vkr_skins", "PLAYER/vkr_skins", load_vkr_skins},
    {"vkr_meshhand", "PLAYER/vkr_meshhand", load_vkr_meshhand},
    // Respawn positions and the death drop (after the armor, whose lists it empties).
    {"vkr_spawn", "PLAYER/vkr_spawn", load_vkr_spawn},
    {"vkr_death_drop", "PLAYER/vkr_death_drop", load_vkr_death_drop},
    // After the spawn positions, where it carries players back.
    {"vkr_void_damage", "ENVIRONMENT/vkr_void_damage", load_vkr_void_damage},
    // After the farmland and the creatures, whose rain hooks it fills.
    {"vkr_weather", "ENVIRONMENT/vkr_weather", load_vkr_weather},
    // Boats seat their drivers through the player model.
    {"vkr_boats", "ENTITIES/vkr_boats", load_vkr_boats},
    // Sleeping in the beds: after the respawn positions, the weather, the explosions, the
    // creatures and the player model it calls.
    {"vkr_beds_sleeping", "ITEMS/vkr_beds_sleeping", load_vkr_beds_sleeping},
    // After the packages whose items they mark or name.
    // After the platform's commands, whose definitions the aliases take.
    {"vkr_privs", "MISC/vkr_privs", load_vkr_privs},
    {"vkr_commands", "MISC/vkr_commands", load_vkr_commands},
    {"vkr_wip", "MISC/vkr_wip", load_vkr_wip},
    {"vkr_temp_helper_recipes", "MISC/vkr_temp_helper_recipes", load_vkr_temp_helper_recipes},
    // The recipe book after the compass and clock, whose canonical items it reads as it
    // loads; its index is built when every package has loaded.
    {"vkr_craftguide", "HELP/vkr_craftguide", load_vkr_craftguide},
    // After the creature pack, whose totem it changes.
    {"vkr_totems", "ITEMS/vkr_totems", load_vkr_totems},
};

}  // namespace

Game::Game() = default;
Game::~Game() = default;

std::filesystem::path Game::default_root() { return QUARRY_SURVIVAL_DIR; }

std::vector<engine::PackageSpec> Game::packages(const std::filesystem::path& root,
                                                const std::string& stop_after) {
  std::vector<engine::PackageSpec> out;
  for (const PackageRow& row : kPackages) {
    auto load = row.load;
    out.push_back({row.name, root / row.folder, [this, load](engine::Server& s) {
                     server_ = &s;
                     load(*this);
                   }});
    if (stop_after == row.name) break;
  }
  return out;
}

}  // namespace survival
