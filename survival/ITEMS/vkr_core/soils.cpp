/*
 * Turns a table of ground blocks into registered block definitions. Each row of kSoils goes
 * through soil_def, which fills in the shared defaults and calls small helpers that translate the
 * row's choices into a drop, a sound set and a construct handler. A row that names a snow-covered
 * form has that form registered straight after it, as a changed copy of the block just made. The
 * handlers that run when a block is set live on in the definitions and work on the game's map, so
 * the table is needed only at registration, while the game object is needed for as long as the
 * blocks are.
 */
#include "survival/ITEMS/vkr_core/soils.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

// A group name with its rating. A null name, as in a value-initialised GroupValue, means no group,
// and soil_def tests for it before using an extra_group.
struct GroupValue {
  const char* name;
  int value;
};

// What digging yields, turned into an engine drop by drop_of. A new enumerator needs a case there,
// or it falls through to the final return and the block drops itself.
enum class Drop { Itself, Dirt, GravelList, ClayLumps };
// Which sound set a block gets from sounds_of. Dirt is the zero value, so a row that left out its
// sounds would silently sound like dirt.
enum class Sound { Dirt, GrassSteps, GravelSteps, Sand, Stone };
// What runs when the block is set: nothing, the grass choice, or the snow check.
enum class Construct { None, GrassChoice, SnowCheck };

// One soil block; a row leaves out what most soils share: no extra group, it drops itself, is
// ground content, has no help text and is hidden in the help at first, nothing runs when it is
// set, no snow-covered form, no grass colour, a full cube.
struct SoilRow {
  const char* name;         // after "vkr_core:"
  const char* description;  // nullptr: none
  double hardness;
  double blast_resistance;
  // Only a view of the array: it must point at storage that outlasts the row, which the
  // namespace-level group sets below do. A temporary list would dangle.
  std::span<const GroupValue> groups;
  // Spares a second group set when two rows differ by one group, as the two grass blocks do. It is
  // applied after groups, so it would override an entry of the same name.
  GroupValue extra_group = {};  // one more group, or none
  Drop drop = Drop::Itself;
  Sound sounds;
  // Unused slots stay null and are skipped by soil_def, so the definition gets one, two or three
  // tiles. Names must fill the slots from the front, since a gap would move the later tiles up.
  const char* tiles[3];  // top, bottom, sides; one entry for all faces
  bool ground_content = true;
  const char* longdesc = nullptr;  // nullptr: none
  // When false, the help's hidden field is left unset rather than set to true.
  bool help_shown = false;         // listed in the help from the start
  Construct construct = Construct::None;
  // The snow-covered form (after "vkr_core:"), registered right after.
  const char* snowed = nullptr;
  // 0 is a real index, used by the green grass block, hence -1 and not 0 for none.
  int palette_index = -1;   // the grass colour index, -1 for none
  bool path_shape = false;  // the grass path's lowered box
};

// Groups shared by several sets, kept in one place so that their ratings agree. The snow-covered
// copies lose enderman_takable and spreading_dirt_type again in register_snowed_node, so changes
// to kTakable or kSpreading do not reach those copies.
constexpr GroupValue kHandy{"handy", 1};
constexpr GroupValue kShovel1{"shovely", 1};
constexpr GroupValue kBuilding{"building_block", 1};
constexpr GroupValue kTakable{"enderman_takable", 1};
constexpr GroupValue kSoil{"soil", 1};
constexpr GroupValue kSapling2{"soil_sapling", 2};
constexpr GroupValue kSugarcane{"soil_sugarcane", 1};
constexpr GroupValue kSpreading{"spreading_dirt_type", 1};
constexpr GroupValue kFalling{"falling_node", 1};
constexpr GroupValue kMaterialSand{"material_sand", 1};
constexpr GroupValue kMaterialStone{"material_stone", 1};
constexpr GroupValue kPick1{"pickaxey", 1};
constexpr GroupValue kSandstone{"sandstone", 1};
constexpr GroupValue kNormalSandstone{"normal_sandstone", 1};
constexpr GroupValue kRedSandstone{"red_sandstone", 1};

// The group sets of the rows.
constexpr GroupValue kGrassGroups[] = {
    kHandy,   kShovel1,  {"dirt", 2}, {"grass_block", 1},  {"grass_block_no_snow", 1},
    kSoil,    kSapling2, kSugarcane,  {"cultivatable", 2}, kSpreading,
    kTakable, kBuilding};
// No spreading, soil or enderman_takable group here, unlike the grass block. The rating 2 for
// cultivatable is the same as for grass and dirt.
constexpr GroupValue kPathGroups[] = {
    kHandy,           kShovel1,         {"cultivatable", 2}, {"dirtifies_below_solid", 1},
    {"dirtifier", 1}, {"deco_block", 1}};
// Has no cultivatable group, in keeping with the help text, which says a hoe can not turn mycelium
// into farmland.
constexpr GroupValue kMyceliumGroups[] = {kHandy, kShovel1, {"dirt", 2}, kSpreading, kBuilding};
// Spells out a shovely rating of 3 in place of the shared kShovel1, so it must not be folded into
// that constant.
constexpr GroupValue kPodzolGroups[] = {kHandy,    {"shovely", 3}, {"dirt", 2}, kSoil,
                                        kSapling2, kSugarcane,     kTakable,    kBuilding};
constexpr GroupValue kDirtGroups[] = {kHandy,    kShovel1,   {"dirt", 1},         kSoil,
                                      kSapling2, kSugarcane, {"cultivatable", 2}, kTakable,
                                      kBuilding};
// Differs from plain dirt in three places: dirt is rated 3 instead of 1, cultivatable 1 instead of
// 2, and there is no soil_sapling group.
constexpr GroupValue kCoarseDirtGroups[] = {
    kHandy, kShovel1, {"dirt", 3}, kSoil, kSugarcane, {"cultivatable", 1}, kTakable, kBuilding};
constexpr GroupValue kGravelGroups[] = {kHandy,   kShovel1,  kFalling,
                                        kTakable, kBuilding, kMaterialSand};
constexpr GroupValue kSandGroups[] = {kHandy,     kShovel1, kFalling,  {"sand", 1},
                                      kSugarcane, kTakable, kBuilding, kMaterialSand};
constexpr GroupValue kSandstoneGroups[] = {kPick1, kSandstone, kNormalSandstone, kBuilding,
                                           kMaterialStone};
constexpr GroupValue kRedSandstoneGroups[] = {kPick1, kSandstone, kRedSandstone, kBuilding,
                                              kMaterialStone};
constexpr GroupValue kClayGroups[] = {kHandy, kShovel1, kTakable, kBuilding};
// Concerns the creative inventory only. The help has its own field, doc_items::kHidden, which
// help_shown controls.
constexpr GroupValue kHidden{"not_in_creative_inventory", 1};

constexpr const char* kSandstoneTop = "vkr_core_sandstone_top.png";
constexpr const char* kSandstoneBottom = "vkr_core_sandstone_bottom.png";
constexpr const char* kRedTop = "vkr_core_red_sandstone_top.png";
constexpr const char* kRedBottom = "vkr_core_red_sandstone_bottom.png";
constexpr const char* kDirtTile = "default_dirt.png";

using C = Construct;

// Rows are registered in this order. The designated initialisers must follow the member order of
// SoilRow, so a field moved in the struct has to move in each row that sets it. Names are written
// without the "vkr_core:" prefix, which soil_def and register_soil_blocks add; the drop strings in
// the helpers below carry it in full.
constexpr SoilRow kSoils[] = {
    // The dirt family.
    {.name = "dirt_with_grass",
     .description = "Grass Block",
     .hardness = 0.6,
     .blast_resistance = 3,
     .groups = kGrassGroups,
     .drop = Drop::Dirt,
     .sounds = Sound::GrassSteps,
     .tiles = {"default_grass.png", kDirtTile, "default_dirt.png^default_grass_side.png"},
     .longdesc =
         "A grass block is dirt with a grass cover. Grass blocks are resourceful blocks which "
         "allow the growth of all sorts of plants. They can be turned into farmland with a hoe and "
         "turned into grass paths with a shovel. In light, the grass slowly spreads onto dirt "
         "nearby. Under an opaque block or a liquid, a grass block may turn back to dirt.",
     .help_shown = true,
     .construct = C::GrassChoice,
     .snowed = "dirt_with_grass_snow",
     .palette_index = 0},
    {.name = "dirt_with_dry_grass",
     .description = nullptr,
     .hardness = 0.6,
     .blast_resistance = 3,
     .groups = kGrassGroups,
     .extra_group = kHidden,
     .drop = Drop::Dirt,
     .sounds = Sound::GrassSteps,
     .tiles = {"default_dry_grass.png", kDirtTile, "default_dirt.png^default_dry_grass_side.png"},
     .construct = C::SnowCheck,
     .snowed = "dirt_with_dry_grass_snow",
     .palette_index = 1},
    {.name = "grass_path",
     .description = "Grass Path",
     .hardness = 0.6,
     .blast_resistance = 3.25,
     .groups = kPathGroups,
     .drop = Drop::Dirt,
     .sounds = Sound::GrassSteps,
     .tiles = {"vkr_core_grass_path_top.png", kDirtTile, "vkr_core_grass_path_side.png"},
     .longdesc = "Grass paths are a decorative variant of grass blocks. Their top has a different "
                 "color and they are a bit lower than grass blocks, making them useful to build "
                 "footpaths. Grass paths can be created with a shovel. A grass path turns into "
                 "dirt when it is below a solid block.",
     .path_shape = true},
    {.name = "mycelium",
     .description = "Mycelium",
     .hardness = 0.6,
     .blast_resistance = 2.5,
     .groups = kMyceliumGroups,
     .drop = Drop::Dirt,
     .sounds = Sound::GrassSteps,
     .tiles = {"vkr_core_mycelium_top.png", kDirtTile, "vkr_core_mycelium_side.png"},
     .longdesc =
         "Mycelium is a type of dirt and the ideal soil for mushrooms. Unlike other dirt-type "
         "blocks, it can not be turned into farmland with a hoe. In light, mycelium slowly spreads "
         "over nearby dirt. Under an opaque block or a liquid, it eventually turns back into dirt.",
     .construct = C::SnowCheck,
     .snowed = "mycelium_snow"},
    {.name = "podzol",
     .description = "Podzol",
     .hardness = 0.6,
     .blast_resistance = 2.5,
     .groups = kPodzolGroups,
     .drop = Drop::Dirt,
     .sounds = Sound::Dirt,
     .tiles = {"vkr_core_dirt_podzol_top.png", kDirtTile, "vkr_core_dirt_podzol_side.png"},
     .longdesc = "Podzol is a type of dirt found in taiga forests. Only a few plants are able to "
                 "survive on it.",
     .construct = C::SnowCheck,
     .snowed = "podzol_snow"},
    {.name = "dirt",
     .description = "Dirt",
     .hardness = 0.5,
     .blast_resistance = 3,
     .groups = kDirtGroups,
     .sounds = Sound::Dirt,
     .tiles = {kDirtTile},
     .longdesc = "Dirt acts as a soil for a few plants. When in light, this block may grow a grass "
                 "or mycelium cover if such blocks are nearby.",
     .help_shown = true},
    {.name = "coarse_dirt",
     .description = "Coarse Dirt",
     .hardness = 0.5,
     .blast_resistance = 3,
     .groups = kCoarseDirtGroups,
     .sounds = Sound::Dirt,
     .tiles = {"vkr_core_coarse_dirt.png"},
     .longdesc = "Coarse dirt acts as a soil for some plants and is similar to dirt, but it will "
                 "never grow a cover."},

    // Gravel, sand, sandstones and clay.
    {.name = "gravel",
     .description = "Gravel",
     .hardness = 0.6,
     .blast_resistance = 3,
     .groups = kGravelGroups,
     .drop = Drop::GravelList,
     .sounds = Sound::GravelSteps,
     .tiles = {"default_gravel.png"},
     .longdesc = "This block consists of a couple of loose stones and can't support itself."},
    {.name = "sand",
     .description = "Sand",
     .hardness = 0.5,
     .blast_resistance = 2.5,
     .groups = kSandGroups,
     .sounds = Sound::Sand,
     .tiles = {"default_sand.png"},
     .longdesc = "Sand is found in large quantities at beaches and deserts.",
     .help_shown = true},
    {.name = "redsand",
     .description = "Red Sand",
     .hardness = 0.5,
     .blast_resistance = 2.5,
     .groups = kSandGroups,
     .sounds = Sound::Sand,
     .tiles = {"vkr_core_red_sand.png"},
     .longdesc = "Red sand is found in large quantities in mesa biomes."},
    {.name = "sandstone",
     .description = "Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kSandstoneTop, kSandstoneBottom, "vkr_core_sandstone_normal.png"},
     .longdesc = "Sandstone is compressed sand and is a rather soft kind of stone.",
     .help_shown = true},
    {.name = "sandstonesmooth",
     .description = "Cut Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kSandstoneTop, kSandstoneBottom, "vkr_core_sandstone_smooth.png"},
     .ground_content = false,
     .longdesc = "Cut sandstone is a decorative building block."},
    {.name = "sandstonecarved",
     .description = "Chiseled Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kSandstoneTop, kSandstoneBottom, "vkr_core_sandstone_carved.png"},
     .ground_content = false,
     .longdesc = "Chiseled sandstone is a decorative building block."},
    {.name = "sandstonesmooth2",
     .description = "Smooth Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kSandstoneTop},
     .ground_content = false,
     .longdesc = "Smooth sandstone is compressed sand and is a rather soft kind of stone.",
     .help_shown = true},
    {.name = "redsandstone",
     .description = "Red Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kRedSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kRedTop, kRedBottom, "vkr_core_red_sandstone_normal.png"},
     .longdesc = "Red sandstone is compressed red sand and is a rather soft kind of stone."},
    {.name = "redsandstonesmooth",
     .description = "Cut Red Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kRedSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kRedTop, kRedBottom, "vkr_core_red_sandstone_smooth.png"},
     .ground_content = false,
     .longdesc = "Cut red sandstone is a decorative building block."},
    {.name = "redsandstonecarved",
     .description = "Chiseled Red Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kRedSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kRedTop, kRedBottom, "vkr_core_red_sandstone_carved.png"},
     .ground_content = false,
     .longdesc = "Chiseled red sandstone is a decorative building block."},
    {.name = "redsandstonesmooth2",
     .description = "Smooth Red Sandstone",
     .hardness = 0.8,
     .blast_resistance = 4,
     .groups = kRedSandstoneGroups,
     .sounds = Sound::Stone,
     .tiles = {kRedTop},
     .ground_content = false,
     .longdesc = "Smooth red sandstone is a decorative building block."},
    {.name = "clay",
     .description = "Clay",
     .hardness = 0.6,
     .blast_resistance = 3,
     .groups = kClayGroups,
     .drop = Drop::ClayLumps,
     .sounds = Sound::Dirt,
     .tiles = {"default_clay.png"},
     .longdesc = "Clay is a versatile kind of earth commonly found at beaches underwater.",
     .help_shown = true},
};

// Gravel yields one flint in ten and itself otherwise.
engine::DropTable gravel_list() {
  engine::DropTable table;
  // One entry at most is taken, so flint replaces the gravel instead of coming on top of it.
  table.max_items = 1;
  engine::DropEntry flint;
  flint.items = {"vkr_core:flint"};
  flint.rarity = 10;
  engine::DropEntry gravel;
  gravel.items = {"vkr_core:gravel"};
  // Flint has to stand first. Gravel has no rarity set, so in front it would take the single place
  // each time and flint would never drop.
  table.items = {flint, gravel};
  return table;
}

// An empty result means that no drop is set on the definition, which makes the block drop itself.
// Clay uses an item string with a count: "vkr_core:clay_lump 4" is four lumps from one block.
std::optional<engine::Drop> drop_of(Drop drop) {
  switch (drop) {
    case Drop::Itself: return std::nullopt;
    case Drop::Dirt: return engine::Drop(std::string("vkr_core:dirt"));
    case Drop::GravelList: return engine::Drop(gravel_list());
    case Drop::ClayLumps: return engine::Drop(std::string("vkr_core:clay_lump 4"));
  }
  return std::nullopt;
}

// The grass and gravel variants are the dirt set with only the footstep entry replaced, so a
// change to the dirt defaults reaches them too. The return after the switch serves only values
// outside the enumeration.
engine::Sounds sounds_of(Sound sound) {
  switch (sound) {
    case Sound::Dirt: return VkrSounds::node_sound_dirt_defaults();
    case Sound::GrassSteps:
      return VkrSounds::node_sound_dirt_defaults({{"footstep", {"default_grass_footstep", 0.4}}});
    case Sound::GravelSteps:
      return VkrSounds::node_sound_dirt_defaults({{"footstep", {"default_gravel_footstep", 0.45}}});
    case Sound::Sand: return VkrSounds::node_sound_sand_defaults();
    case Sound::Stone: return VkrSounds::node_sound_stone_defaults();
  }
  return VkrSounds::node_sound_defaults();
}

// A grass block set where the biome is hot becomes dry grass; either is snowed at once
// under a snow cover.
void grass_choice(Game& game, engine::v3i pos) {
  // Runs from the grass block's construct handler, after the block is already in the map, and so
  // may replace it there.
  engine::Map& map = game.server().map();
  const engine::Node chosen = get_grass_block_type(game, pos);
  // Any other answer leaves the block as it was set. Setting dry grass can not lead back into this
  // function, because its row uses SnowCheck and not GrassChoice. The state byte is read back from
  // the map, so the new block keeps the one it was set with.
  if (chosen.name == "vkr_core:dirt_with_dry_grass")
    map.set_block(pos, engine::Node{chosen.name, 0, map.get_state(pos)});
  // Reads the block from the map again, so it sees the dry grass if that was just set. Should the
  // dry grass already have been snowed by its own handler, this changes nothing: the snowed copy
  // still holds the clear form's kSnowed, which is its own name, and a swap to the same name is
  // skipped.
  on_snowable_construct(game, pos);
}

// Returns an empty function for None, so the definition has no handler at all. The lambdas hold
// the game by reference, so it must outlive every definition that carries one, including the
// snow-covered copies, which inherit the handler.
std::function<void(engine::v3i)> construct_of(Game& game, Construct construct) {
  switch (construct) {
    case Construct::None: return nullptr;
    case Construct::GrassChoice: return [&game](engine::v3i pos) { grass_choice(game, pos); };
    case Construct::SnowCheck:
      return [&game](engine::v3i pos) { on_snowable_construct(game, pos); };
  }
  return nullptr;
}

// Builds the definition without registering it. Optional parts of the row are written only when
// present, so that an unset field stays unset instead of holding an empty text or a -1.
engine::NodeDef soil_def(Game& game, const engine::Translator& tr, const SoilRow& row) {
  engine::NodeDef def;
  def.name = std::string("vkr_core:") + row.name;
  // With no description, as for dry grass, the text stays empty; register_snowed_node then adds no
  // help alias for the snowed form either.
  if (row.description) def.description = tr(row.description);
  // Keyed by name: if a set listed a group twice, the later rating would win.
  for (const GroupValue& g : row.groups) def.groups[g.name] = g.value;
  if (row.extra_group.name) def.groups[row.extra_group.name] = row.extra_group.value;
  def.ground_content = row.ground_content;
  for (const char* tile : row.tiles)
    if (tile) def.tiles.push_back(tile);
  def.sounds = sounds_of(row.sounds);
  def.drop = drop_of(row.drop);
  def.on_construct = construct_of(game, row.construct);
  vkr_autogroup::kHardness.set(def, row.hardness);
  vkr_autogroup::kBlastResistance.set(def, row.blast_resistance);
  if (row.longdesc) doc_items::kLongdesc.set(def, tr(row.longdesc));
  if (row.help_shown) doc_items::kHidden.set(def, false);
  // Stored as a full block name, because the snow handlers swap to exactly this string. The block
  // it names does not exist yet; that is fine as long as it is registered before any snow handler
  // runs.
  if (row.snowed) vkr_core::kSnowed.set(def, std::string("vkr_core:") + row.snowed);
  if (row.palette_index >= 0) vkr_core::kGrassPaletteIndex.set(def, row.palette_index);
  if (row.path_shape) {
    def.drawtype = "nodebox";
    // The top lies at 0.4375 instead of 0.5, which makes the path 0.9375 of a block high, one
    // sixteenth lower than a full cube.
    def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.4375, 0.5}}});
    def.carries_light = true;
  }
  return def;
}

}  // namespace

// Makes one pass over the table. It must run once per registry, and the help and sound choices
// have to be complete in the row by then, since the snowed copy is taken at once.
void register_soil_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  for (const SoilRow& row : kSoils) {
    // The clear form has to come first: register_snowed_node copies it from the registry by name
    // and throws a RegistrationError when it is not there.
    s.registry().register_block(soil_def(game, tr, row));
    // For "podzol" this registers "vkr_core:podzol_snow" as a copy of "vkr_core:podzol". The copy
    // gets kSnowless pointing back, while soil_def has set kSnowed pointing forward; with both
    // links, snow can come and go without losing the original block.
    if (row.snowed)
      register_snowed_node(game, std::string("vkr_core:") + row.snowed,
                           std::string("vkr_core:") + row.name);
  }
}

}  // namespace survival
