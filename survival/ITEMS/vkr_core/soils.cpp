#include "survival/ITEMS/vkr_core/soils.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

struct GroupValue {
  const char* name;
  int value;
};

enum class Drop { Itself, Dirt, GravelList, ClayLumps };
enum class Sound { Dirt, GrassSteps, GravelSteps, Sand, Stone };
// What runs when the block is set: nothing, the grass choice, or the snow check.
enum class Construct { None, GrassChoice, SnowCheck };

struct SoilRow {
  const char* name;         // after "vkr_core:"
  const char* description;  // nullptr: none
  double hardness;
  double blast_resistance;
  std::span<const GroupValue> groups;
  GroupValue extra_group;  // one more group, or kNoGroup
  Drop drop;
  Sound sounds;
  const char* tiles[3];  // top, bottom, sides; one entry for all faces
  bool ground_content;
  const char* longdesc;  // nullptr: none
  bool help_shown;       // listed in the help from the start
  Construct construct;
  const char* snowed;  // the snow-covered form (after "vkr_core:"), registered right after
  int palette_index;   // the grass colour index, -1 for none
  bool path_shape;     // the grass path's lowered box
};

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
constexpr GroupValue kPathGroups[] = {
    kHandy,           kShovel1,         {"cultivatable", 2}, {"dirtifies_below_solid", 1},
    {"dirtifier", 1}, {"deco_block", 1}};
constexpr GroupValue kMyceliumGroups[] = {kHandy, kShovel1, {"dirt", 2}, kSpreading, kBuilding};
constexpr GroupValue kPodzolGroups[] = {kHandy,    {"shovely", 3}, {"dirt", 2}, kSoil,
                                        kSapling2, kSugarcane,     kTakable,    kBuilding};
constexpr GroupValue kDirtGroups[] = {kHandy,    kShovel1,   {"dirt", 1},         kSoil,
                                      kSapling2, kSugarcane, {"cultivatable", 2}, kTakable,
                                      kBuilding};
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
constexpr GroupValue kNoGroup{nullptr, 0};
constexpr GroupValue kHidden{"not_in_creative_inventory", 1};

constexpr const char* kSandstoneTop = "vkr_core_sandstone_top.png";
constexpr const char* kSandstoneBottom = "vkr_core_sandstone_bottom.png";
constexpr const char* kRedTop = "vkr_core_red_sandstone_top.png";
constexpr const char* kRedBottom = "vkr_core_red_sandstone_bottom.png";
constexpr const char* kDirtTile = "default_dirt.png";

using C = Construct;

// clang-format off
constexpr SoilRow kSoils[] = {
    // The dirt family.
    {"dirt_with_grass", "Grass Block", 0.6, 3, kGrassGroups, kNoGroup, Drop::Dirt, Sound::GrassSteps,
     {"default_grass.png", kDirtTile, "default_dirt.png^default_grass_side.png"}, true,
     "A grass block is dirt with a grass cover. Grass blocks are resourceful blocks which allow the growth of all sorts of plants. They can be turned into farmland with a hoe and turned into grass paths with a shovel. In light, the grass slowly spreads onto dirt nearby. Under an opaque block or a liquid, a grass block may turn back to dirt.",
     true, C::GrassChoice, "dirt_with_grass_snow", 0, false},
    {"dirt_with_dry_grass", nullptr, 0.6, 3, kGrassGroups, kHidden, Drop::Dirt, Sound::GrassSteps,
     {"default_dry_grass.png", kDirtTile, "default_dirt.png^default_dry_grass_side.png"}, true,
     nullptr, false, C::SnowCheck, "dirt_with_dry_grass_snow", 1, false},
    {"grass_path", "Grass Path", 0.6, 3.25, kPathGroups, kNoGroup,
     Drop::Dirt, Sound::GrassSteps, {"vkr_core_grass_path_top.png", kDirtTile, "vkr_core_grass_path_side.png"}, true,
     "Grass paths are a decorative variant of grass blocks. Their top has a different color and they are a bit lower than grass blocks, making them useful to build footpaths. Grass paths can be created with a shovel. A grass path turns into dirt when it is below a solid block.",
     false, C::None, nullptr, -1, true},
    {"mycelium", "Mycelium", 0.6, 2.5, kMyceliumGroups, kNoGroup, Drop::Dirt, Sound::GrassSteps,
     {"vkr_core_mycelium_top.png", kDirtTile, "vkr_core_mycelium_side.png"}, true,
     "Mycelium is a type of dirt and the ideal soil for mushrooms. Unlike other dirt-type blocks, it can not be turned into farmland with a hoe. In light, mycelium slowly spreads over nearby dirt. Under an opaque block or a liquid, it eventually turns back into dirt.",
     false, C::SnowCheck, "mycelium_snow", -1, false},
    {"podzol", "Podzol", 0.6, 2.5, kPodzolGroups, kNoGroup, Drop::Dirt, Sound::Dirt,
     {"vkr_core_dirt_podzol_top.png", kDirtTile, "vkr_core_dirt_podzol_side.png"}, true,
     "Podzol is a type of dirt found in taiga forests. Only a few plants are able to survive on it.",
     false, C::SnowCheck, "podzol_snow", -1, false},
    {"dirt", "Dirt", 0.5, 3, kDirtGroups, kNoGroup, Drop::Itself, Sound::Dirt,
     {kDirtTile}, true,
     "Dirt acts as a soil for a few plants. When in light, this block may grow a grass or mycelium cover if such blocks are nearby.",
     true, C::None, nullptr, -1, false},
    {"coarse_dirt", "Coarse Dirt", 0.5, 3, kCoarseDirtGroups, kNoGroup, Drop::Itself, Sound::Dirt,
     {"vkr_core_coarse_dirt.png"}, true,
     "Coarse dirt acts as a soil for some plants and is similar to dirt, but it will never grow a cover.",
     false, C::None, nullptr, -1, false},

    // Gravel, sand, sandstones and clay.
    {"gravel", "Gravel", 0.6, 3, kGravelGroups, kNoGroup, Drop::GravelList, Sound::GravelSteps,
     {"default_gravel.png"}, true,
     "This block consists of a couple of loose stones and can't support itself.", false, C::None, nullptr, -1, false},
    {"sand", "Sand", 0.5, 2.5, kSandGroups, kNoGroup, Drop::Itself, Sound::Sand, {"default_sand.png"}, true,
     "Sand is found in large quantities at beaches and deserts.", true, C::None, nullptr, -1, false},
    {"redsand", "Red Sand", 0.5, 2.5, kSandGroups, kNoGroup, Drop::Itself, Sound::Sand, {"vkr_core_red_sand.png"}, true,
     "Red sand is found in large quantities in mesa biomes.", false, C::None, nullptr, -1, false},
    {"sandstone", "Sandstone", 0.8, 4, kSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kSandstoneTop, kSandstoneBottom, "vkr_core_sandstone_normal.png"}, true,
     "Sandstone is compressed sand and is a rather soft kind of stone.", true, C::None, nullptr, -1, false},
    {"sandstonesmooth", "Cut Sandstone", 0.8, 4, kSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kSandstoneTop, kSandstoneBottom, "vkr_core_sandstone_smooth.png"}, false,
     "Cut sandstone is a decorative building block.", false, C::None, nullptr, -1, false},
    {"sandstonecarved", "Chiseled Sandstone", 0.8, 4, kSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kSandstoneTop, kSandstoneBottom, "vkr_core_sandstone_carved.png"}, false,
     "Chiseled sandstone is a decorative building block.", false, C::None, nullptr, -1, false},
    {"sandstonesmooth2", "Smooth Sandstone", 0.8, 4, kSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kSandstoneTop}, false,
     "Smooth sandstone is compressed sand and is a rather soft kind of stone.", true, C::None, nullptr, -1, false},
    {"redsandstone", "Red Sandstone", 0.8, 4, kRedSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kRedTop, kRedBottom, "vkr_core_red_sandstone_normal.png"}, true,
     "Red sandstone is compressed red sand and is a rather soft kind of stone.", false, C::None, nullptr, -1, false},
    {"redsandstonesmooth", "Cut Red Sandstone", 0.8, 4, kRedSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kRedTop, kRedBottom, "vkr_core_red_sandstone_smooth.png"}, false,
     "Cut red sandstone is a decorative building block.", false, C::None, nullptr, -1, false},
    {"redsandstonecarved", "Chiseled Red Sandstone", 0.8, 4, kRedSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kRedTop, kRedBottom, "vkr_core_red_sandstone_carved.png"}, false,
     "Chiseled red sandstone is a decorative building block.", false, C::None, nullptr, -1, false},
    {"redsandstonesmooth2", "Smooth Red Sandstone", 0.8, 4, kRedSandstoneGroups, kNoGroup, Drop::Itself, Sound::Stone,
     {kRedTop}, false,
     "Smooth red sandstone is a decorative building block.", false, C::None, nullptr, -1, false},
    {"clay", "Clay", 0.6, 3, kClayGroups, kNoGroup, Drop::ClayLumps, Sound::Dirt,
     {"default_clay.png"}, true,
     "Clay is a versatile kind of earth commonly found at beaches underwater.", true, C::None, nullptr, -1, false},
};
// clang-format on

// Gravel yields one flint in ten and itself otherwise.
engine::DropTable gravel_list() {
  engine::DropTable table;
  table.max_items = 1;
  engine::DropEntry flint;
  flint.items = {"vkr_core:flint"};
  flint.rarity = 10;
  engine::DropEntry gravel;
  gravel.items = {"vkr_core:gravel"};
  table.items = {flint, gravel};
  return table;
}

std::optional<engine::Drop> drop_of(Drop drop) {
  switch (drop) {
    case Drop::Itself: return std::nullopt;
    case Drop::Dirt: return engine::Drop(std::string("vkr_core:dirt"));
    case Drop::GravelList: return engine::Drop(gravel_list());
    case Drop::ClayLumps: return engine::Drop(std::string("vkr_core:clay_lump 4"));
  }
  return std::nullopt;
}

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
  engine::Map& map = game.server().map();
  const engine::Node chosen = get_grass_block_type(game, pos);
  if (chosen.name == "vkr_core:dirt_with_dry_grass")
    map.set_block(pos, engine::Node{chosen.name, 0, map.get_state(pos)});
  on_snowable_construct(game, pos);
}

std::function<void(engine::v3i)> construct_of(Game& game, Construct construct) {
  switch (construct) {
    case Construct::None: return nullptr;
    case Construct::GrassChoice: return [&game](engine::v3i pos) { grass_choice(game, pos); };
    case Construct::SnowCheck:
      return [&game](engine::v3i pos) { on_snowable_construct(game, pos); };
  }
  return nullptr;
}

engine::NodeDef soil_def(Game& game, const engine::Translator& tr, const SoilRow& row) {
  engine::NodeDef def;
  def.name = std::string("vkr_core:") + row.name;
  if (row.description) def.description = tr(row.description);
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
  if (row.snowed) vkr_core::kSnowed.set(def, std::string("vkr_core:") + row.snowed);
  if (row.palette_index >= 0) vkr_core::kGrassPaletteIndex.set(def, row.palette_index);
  if (row.path_shape) {
    def.drawtype = "nodebox";
    def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.4375, 0.5}}});
    def.carries_light = true;
  }
  return def;
}

}  // namespace

void register_soil_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  for (const SoilRow& row : kSoils) {
    s.registry().register_block(soil_def(game, tr, row));
    if (row.snowed)
      register_snowed_node(game, std::string("vkr_core:") + row.snowed,
                           std::string("vkr_core:") + row.name);
  }
}

}  // namespace survival
