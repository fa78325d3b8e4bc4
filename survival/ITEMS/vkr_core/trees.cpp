// The six tree kinds as one table; each row gives a trunk, a bark block, planks, a sapling and
// leaves, made by one builder per block family.
#include "survival/ITEMS/vkr_core/trees.h"

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "survival/game.h"

namespace survival {

namespace {

// Turns a constant table of tree kinds into registered blocks, one bark recipe per kind and a few
// name aliases. load_nodes_trees walks the rows; for each, the builders start from common, which
// sets the shared fields, and add textures, groups, sounds and handlers before the registry takes
// the definition. Block names come from name_of in the builders, the leaf drops and the recipe
// alike, which keeps them in agreement. The builders read game.vkr_util and game.doc while they
// run, so either one set later has no effect on these definitions.
struct SaplingSize {
  int width, height;  // sixteenths of a block
};

// Holds only literals and plain numbers, so the table can be constexpr and owns nothing. The
// display names and help texts are the untranslated strings that the builders pass through the
// translator.
struct TreeKind {
  // Becomes part of the registered block names, so a change here renames all five blocks of the
  // kind.
  const char* prefix;  // "" for oak
  const char* trunk;
  const char* bark;
  const char* planks;
  const char* sapling;
  const char* leaves;
  // Shown on both ends of the trunk; the side texture below also covers the whole bark block.
  const char* trunk_top;
  const char* trunk_side;
  const char* planks_texture;
  const char* sapling_texture;
  SaplingSize sapling_size;
  const char* leaves_texture;
  const char* trunk_help;
  const char* sapling_help;
  const char* leaves_help;
  int sapling_rarity = 20;  // the leaves give their sapling 1 in this many
  bool apples = false;      // failing that, an apple 1 in 200
};

// Designated initialisers must follow the field order of TreeKind. Rows that leave out the last
// two fields take the defaults, so acacia, spruce and birch drop saplings 1 in 20 and no apples.
constexpr TreeKind kTreeKinds[] = {
    {.prefix = "",
     .trunk = "Oak Wood",
     .bark = "Oak Bark",
     .planks = "Oak Wood Planks",
     .sapling = "Oak Sapling",
     .leaves = "Oak Leaves",
     .trunk_top = "default_tree_top.png",
     .trunk_side = "default_tree.png",
     .planks_texture = "default_wood.png",
     .sapling_texture = "default_sapling.png",
     .sapling_size = {10, 16},
     .leaves_texture = "default_leaves.png",
     .trunk_help = "The trunk of an oak tree.",
     .sapling_help = "When placed on soil (such as dirt) and exposed to light, an oak sapling will "
                     "grow into an oak after some time.",
     .leaves_help = "Oak leaves are grown from oak trees.",
     .apples = true},
    {.prefix = "dark",
     .trunk = "Dark Oak Wood",
     .bark = "Dark Oak Bark",
     .planks = "Dark Oak Wood Planks",
     .sapling = "Dark Oak Sapling",
     .leaves = "Dark Oak Leaves",
     .trunk_top = "vkr_core_log_big_oak_top.png",
     .trunk_side = "vkr_core_log_big_oak.png",
     .planks_texture = "vkr_core_planks_big_oak.png",
     .sapling_texture = "vkr_core_sapling_big_oak.png",
     .sapling_size = {10, 15},
     .leaves_texture = "vkr_core_leaves_big_oak.png",
     .trunk_help = "The trunk of a dark oak tree.",
     .sapling_help =
         "Dark oak saplings can grow into dark oaks, but only in groups. A lonely dark oak sapling "
         "won't grow. A group of four dark oak saplings grows into a dark oak after some time when "
         "they are placed on soil (such as dirt) in a 2×2 square and exposed to light.",
     .leaves_help = "Dark oak leaves are grown from dark oak trees.",
     .apples = true},
    {.prefix = "jungle",
     .trunk = "Jungle Wood",
     .bark = "Jungle Bark",
     .planks = "Jungle Wood Planks",
     .sapling = "Jungle Sapling",
     .leaves = "Jungle Leaves",
     .trunk_top = "default_jungletree_top.png",
     .trunk_side = "default_jungletree.png",
     .planks_texture = "default_junglewood.png",
     .sapling_texture = "default_junglesapling.png",
     .sapling_size = {10, 16},
     .leaves_texture = "default_jungleleaves.png",
     .trunk_help = "The trunk of a jungle tree.",
     .sapling_help = "When placed on soil (such as dirt) and exposed to light, a jungle sapling "
                     "will grow into a jungle tree after some time. When there are 4 jungle "
                     "saplings in a 2×2 square, they will grow to a huge jungle tree.",
     .leaves_help = "Jungle leaves are grown from jungle trees.",
     .sapling_rarity = 40},
    {.prefix = "acacia",
     .trunk = "Acacia Wood",
     .bark = "Acacia Bark",
     .planks = "Acacia Wood Planks",
     .sapling = "Acacia Sapling",
     .leaves = "Acacia Leaves",
     .trunk_top = "default_acacia_tree_top.png",
     .trunk_side = "default_acacia_tree.png",
     .planks_texture = "default_acacia_wood.png",
     .sapling_texture = "default_acacia_sapling.png",
     .sapling_size = {10, 12},
     .leaves_texture = "default_acacia_leaves.png",
     .trunk_help = "The trunk of an acacia.",
     .sapling_help = "When placed on soil (such as dirt) and exposed to light, an acacia sapling "
                     "will grow into an acacia after some time.",
     .leaves_help = "Acacia leaves are grown from acacia trees."},
    {.prefix = "spruce",
     .trunk = "Spruce Wood",
     .bark = "Spruce Bark",
     .planks = "Spruce Wood Planks",
     .sapling = "Spruce Sapling",
     .leaves = "Spruce Leaves",
     .trunk_top = "vkr_core_log_spruce_top.png",
     .trunk_side = "vkr_core_log_spruce.png",
     .planks_texture = "vkr_core_planks_spruce.png",
     .sapling_texture = "vkr_core_sapling_spruce.png",
     .sapling_size = {8, 16},
     .leaves_texture = "vkr_core_leaves_spruce.png",
     .trunk_help = "The trunk of a spruce tree.",
     .sapling_help = "When placed on soil (such as dirt) and exposed to light, a spruce sapling "
                     "will grow into a spruce after some time. When there are 4 spruce saplings in "
                     "a 2×2 square, they will grow to a huge spruce.",
     .leaves_help = "Spruce leaves are grown from spruce trees."},
    {.prefix = "birch",
     .trunk = "Birch Wood",
     .bark = "Birch Bark",
     .planks = "Birch Wood Planks",
     .sapling = "Birch Sapling",
     .leaves = "Birch Leaves",
     .trunk_top = "vkr_core_log_birch_top.png",
     .trunk_side = "vkr_core_log_birch.png",
     .planks_texture = "vkr_core_planks_birch.png",
     .sapling_texture = "vkr_core_sapling_birch.png",
     .sapling_size = {8, 16},
     .leaves_texture = "vkr_core_leaves_birch.png",
     .trunk_help = "The trunk of a birch tree.",
     .sapling_help = "When placed on soil (such as dirt) and exposed to light, a birch sapling "
                     "will grow into a birch after some time.",
     .leaves_help = "Birch leaves are grown from birch trees."},
};

// Shared by every bark block, unlike the trunk, sapling and leaves texts, which come from the row.
constexpr const char* kBarkHelp =
    "This is a decorative block surrounded by the bark of a tree trunk.";
constexpr int kAppleRarity = 200;

// Old item names that stored worlds may hold.
constexpr struct {
  const char* old_name;
  const char* name;
} kAliases[] = {
    {"default:acacia_tree", "vkr_core:acaciatree"},
    {"default:acacia_leaves", "vkr_core:acacialeaves"},
};

// Ground a sapling may be planted on besides every grass block.
constexpr const char* kSaplingSoils[] = {"vkr_core:podzol", "vkr_core:podzol_snow",
                                         "vkr_core:dirt"};

// Joins prefix and family with no separator: "dark" and "tree_bark" give "vkr_core:darktree_bark",
// while the empty oak prefix gives "vkr_core:tree". The procedural tree shapes write names such as
// "vkr_core:sprucetree" as literals, so a change to this scheme must be made there too.
std::string name_of(const TreeKind& kind, const char* family) {
  return std::string("vkr_core:") + kind.prefix + family;
}

// Every builder begins here and may then change the result freely, since the definition is
// returned by value. Hardness and blast resistance go in through the vkr_autogroup field keys, not
// through plain members.
engine::NodeDef common(const engine::Translator& tr, const TreeKind& kind, const char* family,
                       const char* description, double hardness, double blast_resistance) {
  engine::NodeDef def;
  def.name = name_of(kind, family);
  def.description = tr(description);
  def.stack_max = 64;
  vkr_autogroup::kHardness.set(def, hardness);
  vkr_autogroup::kBlastResistance.set(def, blast_resistance);
  return def;
}

// Trunks and bark lie along the axis of the face they are placed against.
void place_as_pillar(Game& game, engine::NodeDef& def) {
  // The facing mode is set even without vkr_util; only the handler that picks the axis on
  // placement is then left out.
  def.state_mode = engine::StateMode::Facing;
  if (game.vkr_util) def.on_place = game.vkr_util->rotate_axis_handler();
}

engine::NodeDef trunk(Game& game, const engine::Translator& tr, const TreeKind& kind) {
  engine::NodeDef def = common(tr, kind, "tree", kind.trunk, 2, 10);
  // The end texture is given twice and the side texture once, in that order.
  def.tiles = {kind.trunk_top, kind.trunk_top, kind.trunk_side};
  def.groups = {{"handy", 1},     {"axey", 1},           {"tree", 1},
                {"flammable", 2}, {"building_block", 1}, {"material_wood", 1}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  doc_items::kLongdesc.set(def, tr(kind.trunk_help));
  doc_items::kHidden.set(def, false);
  place_as_pillar(game, def);
  return def;
}

engine::NodeDef bark(Game& game, const engine::Translator& tr, const TreeKind& kind) {
  engine::NodeDef def = common(tr, kind, "tree_bark", kind.bark, 2, 10);
  def.tiles = {kind.trunk_side};
  def.ground_content = false;
  // The trunk's groups without "tree", so a lookup by that group finds trunks but not bark.
  def.groups = {
      {"handy", 1}, {"axey", 1}, {"flammable", 2}, {"building_block", 1}, {"material_wood", 1}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  doc_items::kLongdesc.set(def, tr(kBarkHelp));
  place_as_pillar(game, def);
  return def;
}

engine::NodeDef planks(Game& game, const engine::Translator& tr, const TreeKind& kind) {
  engine::NodeDef def = common(tr, kind, "wood", kind.planks, 2, 15);
  def.tiles = {kind.planks_texture};
  def.ground_content = false;
  def.groups = {{"handy", 1}, {"axey", 1},           {"flammable", 3},
                {"wood", 1},  {"building_block", 1}, {"material_wood", 1}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  // The help text for planks is the general building text held by the doc items module, not one
  // from the row. Both pointers are tested because either may be null; the planks are then
  // registered without a long description.
  if (game.doc && game.doc->sub.items)
    doc_items::kLongdesc.set(def, game.doc->sub.items->temp.build);
  doc_items::kHidden.set(def, false);
  return def;
}

// A sapling stands only on ground that is loaded and is a grass block, podzol or dirt.
bool sapling_soil(engine::Server& s, engine::v3i pos) {
  const engine::Node below = s.map().get_block(pos + engine::v3i{0, -1, 0});
  if (below.name == "ignore") return false;
  // The rating must be exactly 1, so a block with any other "grass_block" rating passes only if
  // its name is in kSaplingSoils.
  if (s.registry().group_rating(below.name, "grass_block") == 1) return true;
  for (const char* soil : kSaplingSoils)
    if (below.name == soil) return true;
  return false;
}

engine::NodeDef sapling(Game& game, const engine::Translator& tr, const TreeKind& kind) {
  engine::Server& s = game.server();
  engine::NodeDef def = common(tr, kind, "sapling", kind.sapling, 0, 0);
  def.drawtype = "plantlike";
  def.waving = 1;
  def.visual_scale = 1.0;
  def.tiles = {kind.sapling_texture};
  def.inventory_image = kind.sapling_texture;
  def.wield_image = kind.sapling_texture;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.blocks_movement = false;
  // Width is in sixteenths and is halved around the centre, hence 32: a width of 10 reaches 0.3125
  // to each side. Height is measured up from the block's floor at -0.5, so acacia's 12 ends at
  // 0.25 and a full 16 at 0.5.
  const double half = kind.sapling_size.width / 32.0;
  def.selection_box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-half, -0.5, -half}, {half, -0.5 + kind.sapling_size.height / 16.0, half}}});
  def.node_placement_prediction = "";
  def.groups = {{"dig_immediate", 3},      {"plant", 1},         {"sapling", 1},
                {"non_mycelium_plant", 1}, {"attached_node", 1}, {"dig_by_water", 1},
                {"dig_by_piston", 1},      {"deco_block", 1},    {"destroy_by_lava_flow", 1}};
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  doc_items::kLongdesc.set(def, tr(kind.sapling_help));
  doc_items::kHidden.set(def, false);
  // Growth counts its steps in "stage", from 0 whenever a sapling is set.
  def.on_construct = [&s](engine::v3i pos) {
    // The handler keeps a reference to the server itself, not to the local name, so it stays valid
    // after this builder returns for as long as the server lives. A null meta pointer is skipped,
    // and no stage is stored then.
    if (engine::BlockMeta* meta = s.map().meta(pos)) meta->set_int("stage", 0);
  };
  if (game.vkr_util)
    def.on_place = game.vkr_util->generate_on_place_plant_function(
        [&s](engine::v3i pos, const engine::Node&, const engine::ItemStack&) {
          // Only the position counts; the node and the item stack passed in are ignored. The
          // second part of the verdict stays empty.
          return PlantVerdict{engine::Value(sapling_soil(s, pos)), std::nullopt};
        });
  return def;
}

// At most one drop: the sapling, or failing that (for oak and dark oak) an apple.
engine::DropTable leaf_drops(const TreeKind& kind) {
  engine::DropTable table;
  // Without this limit a single block could yield both a sapling and an apple.
  table.max_items = 1;
  engine::DropEntry sapling;
  sapling.items = {name_of(kind, "sapling")};
  sapling.rarity = kind.sapling_rarity;
  // The sapling is entered first so that it takes precedence over the apple. For oak that means 1
  // in 20 for the sapling and 19/20 times 1/200, about 0.48%, for the apple; for jungle the
  // sapling comes 1 in 40, or 2.5%, and no second entry exists.
  table.items.push_back(sapling);
  if (kind.apples) {
    engine::DropEntry apple;
    apple.items = {"vkr_core:apple"};
    apple.rarity = kAppleRarity;
    table.items.push_back(apple);
  }
  return table;
}

// Takes no Game, unlike the other builders, because nothing in it depends on an optional module.
engine::NodeDef leaves(const engine::Translator& tr, const TreeKind& kind) {
  engine::NodeDef def = common(tr, kind, "leaves", kind.leaves, 0.2, 1);
  def.drawtype = "allfaces_optional";
  def.waving = 2;
  def.tiles = {kind.leaves_texture};
  def.carries_light = true;
  // Every leaves block a player places carries 1; grown and generated leaves carry 0 and
  // only those decay.
  def.placement_state = 1;
  def.groups = {{"handy", 1},     {"shearsy", 1}, {"swordy", 1},     {"leafdecay", 4},
                {"flammable", 2}, {"leaves", 1},  {"deco_block", 1}, {"dig_by_piston", 1}};
  // The table is built from the same row as the block, which ties each kind of leaves to its own
  // sapling.
  def.drop = engine::Drop(leaf_drops(kind));
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  vkr_item_entity::kShearsDrop.set(def, true);
  doc_items::kLongdesc.set(def, tr(kind.leaves_help));
  doc_items::kHidden.set(def, false);
  return def;
}

}  // namespace

// Needs the server's registry, crafting and translator to be ready. A missing vkr_util is logged
// once and does not stop the loading: all blocks are still registered, with the handlers that come
// from it left out.
void load_nodes_trees(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_core");
  if (!game.vkr_util)
    s.log().error("[vkr_core] vkr_util is missing: trunks and saplings keep the plain placement");
  for (const TreeKind& kind : kTreeKinds) {
    reg.register_block(trunk(game, tr, kind));
    reg.register_block(bark(game, tr, kind));
    reg.register_block(planks(game, tr, kind));
    reg.register_block(sapling(game, tr, kind));
    reg.register_block(leaves(tr, kind));
    // Four trunks of one kind in a 2x2 square make three bark blocks of that kind; the count is
    // the number after the space in the result string. Kinds cannot be mixed, because the recipe
    // names the exact trunk and not the "tree" group.
    const std::string t = name_of(kind, "tree");
    s.crafting().register_craft(
        engine::CraftRecipe::shaped(name_of(kind, "tree_bark") + " 3", {{t, t}, {t, t}}));
  }
  // Runs after the loop, so the blocks these aliases point to are already registered.
  for (const auto& alias : kAliases) reg.register_alias(alias.old_name, alias.name);
}

}  // namespace survival
