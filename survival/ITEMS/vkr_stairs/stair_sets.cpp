// The game's own stair and slab sets: fourteen made from a source block, eighteen with groups
// of their own.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ITEMS/vkr_stairs/stairs_internal.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/game.h"

namespace survival::vkr_stairs {

namespace {

// Registers the game's own stair and slab sets from two tables. A simple set names a source block,
// and the registration takes dig groups, tiles, sounds and hardness from it, so its row holds just
// names and texts. A given set carries such values itself: `wood`, `polished` and `stone` fill a
// GivenSet, `given_sets` collects them, and `register_given` turns each into calls on VkrStairs.
// `register_stair_sets` runs the simple table first, then the given one. The source blocks must be
// registered by then, because a missing one stops the start.
struct SimpleSet {
  const char* subname;
  const char* source;
  const char* stair;
  const char* slab;
  const char* double_slab;
};

// The subname goes into the item names: "stone_rough" gives `vkr_stairs:stair_stone_rough` and
// `vkr_stairs:slab_stone_rough`, shown as Stone Stairs and Stone Slab. The subname "stone" belongs
// to the polished slab in `given_sets`, so it can't be used here. The texts are untranslated;
// `register_stair_sets` passes them through the translator.
constexpr SimpleSet kSimpleSets[] = {
    {"stone_rough", "vkr_core:stone", "Stone Stairs", "Stone Slab", "Double Stone Slab"},
    {"andesite", "vkr_core:andesite", "Andesite Stairs", "Andesite Slab", "Double Andesite Slab"},
    {"granite", "vkr_core:granite", "Granite Stairs", "Granite Slab", "Double Granite Slab"},
    {"diorite", "vkr_core:diorite", "Diorite Stairs", "Diorite Slab", "Double Diorite Slab"},
    {"cobble", "vkr_core:cobble", "Cobblestone Stairs", "Cobblestone Slab",
     "Double Cobblestone Slab"},
    {"mossycobble", "vkr_core:mossycobble", "Moss Stone Stairs", "Moss Stone Slab",
     "Double Moss Stone Slab"},
    {"brick_block", "vkr_core:brick_block", "Brick Stairs", "Brick Slab", "Double Brick Slab"},
    {"sandstonesmooth2", "vkr_core:sandstonesmooth2", "Smooth Sandstone Stairs",
     "Smooth Sandstone Slab", "Double Smooth Sandstone Slab"},
    {"redsandstonesmooth2", "vkr_core:redsandstonesmooth2", "Smooth Red Sandstone Stairs",
     "Smooth Red Sandstone Slab", "Double Smooth Red Sandstone Slab"},
    {"quartz_smooth", "vkr_nether:quartz_smooth", "Smooth Quartz Stairs", "Smooth Quartz Slab",
     "Double Smooth Quartz Slab"},
    {"end_bricks", "vkr_end:end_bricks", "End Stone Brick Stairs", "End Stone Brick Slab",
     "Double End Stone Brick Slab"},
    {"prismarine", "vkr_ocean:prismarine", "Prismarine Stairs", "Prismarine Slab",
     "Double Prismarine Slab"},
    {"prismarine_brick", "vkr_ocean:prismarine_brick", "Prismarine Brick Stairs",
     "Prismarine Brick Slab", "Double Prismarine Brick Slab"},
    {"prismarine_dark", "vkr_ocean:prismarine_dark", "Dark Prismarine Stairs",
     "Dark Prismarine Slab", "Double Dark Prismarine Slab"},
};

// How a set with groups of its own is registered.
enum class How {
  Separate,      // a stair registration, then a slab registration
  // One call takes one group list, one tile list and one hardness for both shapes.
  // `register_given` fills them from `groups`, `stair_tiles` and `stair_hardness`, so the slab's
  // own tiles and hardness and the two extra groups have no effect in such a set.
  Together,      // register_stair_and_slab
  SlabOnly,      // no stair
  SlabThenStair  // a slab registration, then a stair registration
};
// Source stands for passing no sounds, which makes the registration take the recipe item's.
enum class Sound { Stone, Wood, Source };

struct GivenSet {
  const char* subname;
  How how;
  // An item name or "group:" and a group. A group has no single definition to copy from, so such a
  // set must give its tiles, sounds and hardness itself.
  const char* recipe;
  // Shared by the stair and the slabs; `register_given` adds the extra group of each shape to its
  // own copy.
  engine::Groups groups;
  // Wooden sets: the group that only the stair carries and the one only the slabs carry.
  const char* stair_group = nullptr;
  const char* slab_group = nullptr;
  std::optional<double> stair_hardness, slab_hardness;  // absent: the recipe item's
  Sound sound = Sound::Stone;
  std::vector<std::string> stair_tiles, slab_tiles;
  std::string stair, slab, double_slab;
  // Chooses the texture mode of the corner stairs; the slabs don't use it.
  bool woodlike = false;
};

const engine::Groups kWood = {{"handy", 1}, {"axey", 1}, {"flammable", 3}, {"material_wood", 1}};
const engine::Groups kStone = {{"pickaxey", 1}, {"material_stone", 1}};

// Builds the texts from `kind`: "Dark Oak" gives "Dark Oak Wood Stairs", "Dark Oak Wood Slab" and
// "Double Dark Oak Wood Slab". The translator later gets these finished strings, not the kind
// alone.
GivenSet wood(const char* subname, const char* recipe, const char* tile, const char* kind) {
  const std::string k = kind;
  return {.subname = subname,
          .how = How::Separate,
          .recipe = recipe,
          .groups = kWood,
          .stair_group = "wood_stairs",
          .slab_group = "wood_slab",
          .stair_hardness = 2,
          .slab_hardness = 2,
          .sound = Sound::Wood,
          .stair_tiles = {tile},
          .slab_tiles = {tile},
          .stair = k + " Wood Stairs",
          .slab = k + " Wood Slab",
          .double_slab = "Double " + k + " Wood Slab",
          .woodlike = true};
}

// A polished set: the block texture `b` and the slab-side texture `e`.
GivenSet polished(const char* subname, const char* recipe, const char* b, const char* e,
                  const char* stair, const char* slab, const char* double_slab) {
  // Hardness and sounds stay absent and come from the recipe item, so `recipe` has to be an item
  // name, not a group. `e` is the first and last of the stair's six tiles but only the last of the
  // slab's three; reordering a list moves it to other faces.
  return {.subname = subname,
          .how = How::SlabThenStair,
          .recipe = recipe,
          .groups = {{"pickaxey", 1}},
          .stair_hardness = std::nullopt,
          .slab_hardness = std::nullopt,
          .sound = Sound::Source,
          .stair_tiles = {e, b, b, b, b, e},
          .slab_tiles = {b, b, e},
          .stair = stair,
          .slab = slab,
          .double_slab = double_slab,
          .woodlike = true};
}

// The slab hardness is 2 whatever the stair's is: sandstone stairs get 0.8, their slabs 2. `sound`
// and `woodlike` keep their defaults, so the set sounds like stone and its corner stairs take the
// stair's own textures. One tile list serves both shapes.
GivenSet stone(const char* subname, How how, const char* recipe, double stair_hardness,
               std::vector<std::string> tiles, const char* stair, const char* slab,
               const char* double_slab) {
  return {.subname = subname,
          .how = how,
          .recipe = recipe,
          .groups = kStone,
          .stair_hardness = stair_hardness,
          .slab_hardness = 2,
          .stair_tiles = tiles,
          .slab_tiles = tiles,
          .stair = stair,
          .slab = slab,
          .double_slab = double_slab};
}

// The list's order is the order of registration. The sets with a "group:" recipe are built with
// `stone`, which supplies the tiles, sounds and hardness that such a recipe needs.
std::vector<GivenSet> given_sets() {
  // Top, bottom, then side; the two lists below keep the same order.
  const std::vector<std::string> sandstone = {"vkr_core_sandstone_top.png",
                                              "vkr_core_sandstone_bottom.png",
                                              "vkr_core_sandstone_normal.png"};
  const std::vector<std::string> redsandstone = {"vkr_core_red_sandstone_top.png",
                                                 "vkr_core_red_sandstone_bottom.png",
                                                 "vkr_core_red_sandstone_normal.png"};
  const std::vector<std::string> quartz = {"vkr_nether_quartz_block_top.png",
                                           "vkr_nether_quartz_block_bottom.png",
                                           "vkr_nether_quartz_block_side.png"};
  // This set has no stair, so the stair text is empty and the 0 only fills the parameter.
  GivenSet stone_slab = stone("stone", How::SlabOnly, "vkr_core:stone_smooth", 0,
                              {"vkr_stairs_stone_slab_top.png", "vkr_stairs_stone_slab_top.png",
                               "vkr_stairs_stone_slab_side.png"},
                              "", "Polished Stone Slab", "Double Polished Stone Slab");
  // Without this the set would state a stair hardness of 0 instead of none. The slab's 2 stays.
  stone_slab.stair_hardness.reset();
  GivenSet mossy = stone("stonebrickmossy", How::Separate, "vkr_core:stonebrickmossy", 1.5,
                         {"vkr_core_stonebrick_mossy.png"}, "Mossy Stone Brick Stairs",
                         "Mossy Stone Brick Slab", "Double Mossy Stone Brick Slab");
  // Replaces the whole list that `stone` filled in, so the mossy set lacks `material_stone`. The
  // set holds its own copy, and `kStone` is unchanged for the others.
  mossy.groups = {{"pickaxey", 1}};
  return {
      wood("wood", "vkr_core:wood", "default_wood.png", "Oak"),
      wood("junglewood", "vkr_core:junglewood", "default_junglewood.png", "Jungle"),
      wood("acaciawood", "vkr_core:acaciawood", "default_acacia_wood.png", "Acacia"),
      wood("sprucewood", "vkr_core:sprucewood", "vkr_core_planks_spruce.png", "Spruce"),
      wood("birchwood", "vkr_core:birchwood", "vkr_core_planks_birch.png", "Birch"),
      wood("darkwood", "vkr_core:darkwood", "vkr_core_planks_big_oak.png", "Dark Oak"),
      stone_slab,
      stone("sandstone", How::Separate, "group:normal_sandstone", 0.8, sandstone,
            "Sandstone Stairs", "Sandstone Slab", "Double Sandstone Slab"),
      stone("redsandstone", How::Separate, "group:red_sandstone", 0.8, redsandstone,
            "Red Sandstone Stairs", "Red Sandstone Slab", "Double Red Sandstone Slab"),
      stone("stonebrick", How::Separate, "vkr_core:stonebrick", 1.5, {"default_stone_brick.png"},
            "Stone Bricks Stairs", "Stone Bricks Slab", "Double Stone Bricks Slab"),
      stone("quartzblock", How::Separate, "group:quartz_block", 0.8, quartz, "Quartz Stairs",
            "Quartz Slab", "Double Quartz Slab"),
      stone("nether_brick", How::Together, "vkr_nether:nether_brick", 2,
            {"vkr_nether_nether_brick.png"}, "Nether Brick Stairs", "Nether Brick Slab",
            "Double Nether Brick Slab"),
      stone("red_nether_brick", How::Together, "vkr_nether:red_nether_brick", 2,
            {"vkr_nether_red_nether_brick.png"}, "Red Nether Brick Stairs", "Red Nether Brick Slab",
            "Double Red Nether Brick Slab"),
      stone("purpur_block", How::Separate, "group:purpur_block", 1.5, {"vkr_end_purpur_block.png"},
            "Purpur Stairs", "Purpur Slab", "Double Purpur Slab"),
      polished("andesite_smooth", "vkr_core:andesite_smooth", "vkr_core_andesite_smooth.png",
               "vkr_stairs_andesite_smooth_slab.png", "Polished Andesite Stairs",
               "Polished Andesite Slab", "Double Polished Andesite Slab"),
      polished("granite_smooth", "vkr_core:granite_smooth", "vkr_core_granite_smooth.png",
               "vkr_stairs_granite_smooth_slab.png", "Polished Granite Stairs",
               "Polished Granite Slab", "Double Polished Granite Slab"),
      polished("diorite_smooth", "vkr_core:diorite_smooth", "vkr_core_diorite_smooth.png",
               "vkr_stairs_diorite_smooth_slab.png", "Polished Diorite Stairs",
               "Polished Diorite Slab", "Double Polished Diorite Slab"),
      mossy,
  };
}

void register_given(VkrStairs& stairs, const engine::Translator& tr, const GivenSet& set) {
  // Stays empty for Sound::Source.
  std::optional<engine::Sounds> sounds;
  if (set.sound == Sound::Stone) sounds = VkrSounds::node_sound_stone_defaults();
  if (set.sound == Sound::Wood) sounds = VkrSounds::node_sound_wood_defaults();
  const std::optional<std::string> corner =
      set.woodlike ? std::optional<std::string>("woodlike") : std::nullopt;
  // Two copies keep the extra groups apart: `wood_stairs` must not reach the slabs, nor
  // `wood_slab` the stairs.
  engine::Groups stair_groups = set.groups, slab_groups = set.groups;
  if (set.stair_group) stair_groups[set.stair_group] = 1;
  if (set.slab_group) slab_groups[set.slab_group] = 1;
  // Both lambdas capture locals by reference, so they must run before this function returns.
  auto stair = [&] {
    stairs.register_stair(set.subname, set.recipe, stair_groups, set.stair_tiles, tr(set.stair),
                          sounds, set.stair_hardness, corner);
  };
  auto slab = [&] {
    // The double slab's text goes in here because without it the registration makes one up and
    // logs a warning.
    stairs.register_slab(set.subname, set.recipe, slab_groups, set.slab_tiles, tr(set.slab), sounds,
                         set.slab_hardness, tr(set.double_slab));
  };
  // There is no default branch: a new `How` value without a case here would register nothing.
  switch (set.how) {
    case How::Separate:
      stair();
      slab();
      break;
    case How::Together:
      stairs.register_stair_and_slab(set.subname, set.recipe, set.groups, set.stair_tiles,
                                     tr(set.stair), tr(set.slab), sounds, set.stair_hardness,
                                     tr(set.double_slab), corner);
      break;
    case How::SlabOnly: slab(); break;
    case How::SlabThenStair:
      slab();
      stair();
      break;
  }
}

}  // namespace

// `game.vkr_stairs` must be set before this runs, as `load_vkr_stairs` does.
void register_stair_sets(Game& game) {
  VkrStairs& stairs = *game.vkr_stairs;
  const engine::Translator tr = game.server().translator("vkr_stairs");
  for (const SimpleSet& set : kSimpleSets)
    stairs.register_stair_and_slab_simple(set.subname, set.source, tr(set.stair), tr(set.slab),
                                          tr(set.double_slab));
  // The temporary list lives until the loop ends, so the references to its sets stay valid.
  for (const GivenSet& set : given_sets()) register_given(stairs, tr, set);
}

}  // namespace survival::vkr_stairs
