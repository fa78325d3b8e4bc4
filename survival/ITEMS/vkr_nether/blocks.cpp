// The Nether's full blocks, its craft items and their recipes: one table of block rows,
// one loop that registers them, then the few handlers that make netherrack, magma and the
// pillar special.
#include "survival/ITEMS/vkr_nether/blocks.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/game.h"

namespace survival {

namespace {

// A null name marks an unused slot, which block_def skips.
struct GroupValue {
  const char* name;
  int value;
};

enum class Sound { Stone, Glass, Sand, WartBlock };
// What a dug block gives: itself, one item, or the glowstone's drop list.
enum class Drop { Itself, Quartz, GlowstoneDust };
// The long description: the row's own text, or the shared building-block text.
enum class Help { Own, Building };

// One block; a row leaves out what most blocks share: it drops itself, sounds of stone, is no
// ground content, has its own help text and nothing special.
struct BlockRow {
  const char* name;  // after "vkr_nether:"
  const char* description;
  // There is room for four groups, and soul sand uses all of them. The "building_block" group
  // takes no slot because block_def adds it to each row.
  GroupValue groups[4];
  double hardness;
  double blast_resistance;
  Drop drop = Drop::Itself;
  Sound sounds = Sound::Stone;
  bool ground_content = false;
  Help help = Help::Own;
  // This may stay null only when help is Help::Building; with Help::Own, block_def hands it to the
  // translator.
  const char* longdesc = nullptr;
  // An optional last step of block_def, which can replace whatever the row has set before it.
  void (*special)(Game&, engine::NodeDef&) = nullptr;
  // Top, bottom and side pictures after "vkr_nether_"; none: the block's own name.
  const char* tiles[3] = {};
};

constexpr GroupValue kPick{"pickaxey", 1};
constexpr GroupValue kHand{"handy", 1};
constexpr GroupValue kStoneMaterial{"material_stone", 1};
constexpr GroupValue kQuartzBlock{"quartz_block", 1};

void make_glowstone(Game&, engine::NodeDef& def) {
  def.carries_light = true;
  def.light_source = 14;
}

void make_netherrack(Game& game, engine::NodeDef& def) { make_eternal_fire_base(game, def); }

// The animated picture replaces the plain "vkr_nether_magma.png" that block_def derives from the
// row's name. This works only because the special step runs after the pictures are set.
void make_magma(Game& game, engine::NodeDef& def) {
  def.light_source = 3;
  def.sunlight_passes = false;
  // Frames of 32 by 32 stacked vertically, one loop every 1.5 s.
  def.tiles = {"vkr_nether_magma.png^[verticalframe:32:1.5"};
  make_eternal_fire_base(game, def);
  make_magma_hurt(game, def);
}

// Only the collision box is lowered, to a height of 14/16; the pictures and the other properties
// stay as block_def set them.
void make_soul_sand(Game&, engine::NodeDef& def) {
  // What stands on it sinks in by 2/16.
  def.collision_box =
      engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.375, 0.5}}});
}

// Without vkr_util the pillar is still registered with a facing state, but it gets no placing
// handler from here to choose the axis.
void make_pillar(Game& game, engine::NodeDef& def) {
  def.state_mode = engine::StateMode::Facing;
  if (game.vkr_util) def.on_place = game.vkr_util->rotate_axis_handler();
}

// Designated initialisers must follow the order in which BlockRow declares its fields, which is
// why .special stands before .tiles. Give all three pictures or none, since block_def looks only
// at the first to decide. Each name becomes part of the block's id, and of its picture's file name
// when no tiles are given, so renaming a row changes both.
constexpr BlockRow kBlocks[] = {
    {.name = "glowstone",
     .description = "Glowstone",
     .groups = {kHand, {"material_glass", 1}},
     .hardness = 0.3,
     .blast_resistance = 1.5,
     .drop = Drop::GlowstoneDust,
     .sounds = Sound::Glass,
     .ground_content = true,
     .longdesc = "Glowstone is a naturally-glowing block which is home to the Nether.",
     .special = make_glowstone},
    {.name = "quartz_ore",
     .description = "Nether Quartz Ore",
     .groups = {kPick, kStoneMaterial},
     .hardness = 3,
     .blast_resistance = 15,
     .drop = Drop::Quartz,
     .ground_content = true,
     .longdesc = "Nether quartz ore is an ore containing nether quartz. It is commonly found "
                 "around netherrack in the Nether."},
    {.name = "netherrack",
     .description = "Netherrack",
     .groups = {kPick, kStoneMaterial, {"enderman_takable", 1}},
     .hardness = 0.4,
     .blast_resistance = 2,
     .ground_content = true,
     .longdesc = "Netherrack is a stone-like block home to the Nether. Starting a fire on this "
                 "block will create an eternal fire.",
     .special = make_netherrack},
    {.name = "magma",
     .description = "Magma Block",
     .groups = {kPick, kStoneMaterial},
     .hardness = 0.5,
     .blast_resistance = 2.5,
     .ground_content = true,
     .longdesc = "Magma blocks are hot solid blocks which hurt anyone standing on it. Starting a "
                 "fire on this block will create an eternal fire.",
     .special = make_magma},
    {.name = "soul_sand",
     .description = "Soul Sand",
     .groups = {kHand, {"shovely", 1}, {"material_sand", 1}, {"soil_nether_wart", 1}},
     .hardness = 0.5,
     .blast_resistance = 2.5,
     .sounds = Sound::Sand,
     .ground_content = true,
     .longdesc = "Soul sand is a block from the Nether. One can only slowly walk on soul sand. "
                 "The slowing effect is amplified when the soul sand is on top of ice, packed "
                 "ice or a slime block.",
     .special = make_soul_sand},
    {.name = "nether_brick",
     .description = "Nether Brick Block",
     .groups = {kPick, kStoneMaterial},
     .hardness = 2,
     .blast_resistance = 30,
     .help = Help::Building},
    {.name = "red_nether_brick",
     .description = "Red Nether Brick Block",
     .groups = {kPick, kStoneMaterial},
     .hardness = 2,
     .blast_resistance = 30,
     .help = Help::Building},
    {.name = "nether_wart_block",
     .description = "Nether Wart Block",
     .groups = {kHand},
     .hardness = 1,
     .blast_resistance = 5,
     .sounds = Sound::WartBlock,
     .longdesc = "A nether wart block is a purely decorative block made from nether wart."},
    {.name = "quartz_block",
     .description = "Block of Quartz",
     .groups = {kPick, kStoneMaterial, kQuartzBlock},
     .hardness = 0.8,
     .blast_resistance = 4,
     .help = Help::Building,
     .tiles = {"quartz_block_top", "quartz_block_bottom", "quartz_block_side"}},
    {.name = "quartz_chiseled",
     .description = "Chiseled Quartz Block",
     .groups = {kPick, kStoneMaterial, kQuartzBlock},
     .hardness = 0.8,
     .blast_resistance = 4,
     .help = Help::Building,
     .tiles = {"quartz_chiseled_top", "quartz_chiseled_top", "quartz_chiseled_side"}},
    {.name = "quartz_pillar",
     .description = "Pillar Quartz Block",
     .groups = {kPick, kStoneMaterial, kQuartzBlock},
     .hardness = 0.8,
     .blast_resistance = 4,
     .help = Help::Building,
     .special = make_pillar,
     .tiles = {"quartz_pillar_top", "quartz_pillar_top", "quartz_pillar_side"}},
    {.name = "quartz_smooth",
     .description = "Smooth Quartz",
     .groups = {kPick, kStoneMaterial, kQuartzBlock},
     .hardness = 0.8,
     .blast_resistance = 4,
     .help = Help::Building,
     .tiles = {"quartz_block_bottom", "quartz_block_bottom", "quartz_block_bottom"}},
};

// The name serves twice: "quartz" gives the item "vkr_nether:quartz" and the picture
// "vkr_nether_quartz.png".
struct CraftItemRow {
  const char* name;  // after "vkr_nether:"
  const char* description;
  const char* longdesc;
};

constexpr CraftItemRow kCraftItems[] = {
    {"glowstone_dust", "Glowstone Dust",
     "Glowstone dust is the dust which comes out of broken glowstones. It is mainly used in "
     "crafting."},
    {"quartz", "Nether Quartz", "Nether quartz is a versatile crafting ingredient."},
    {"netherbrick", "Nether Brick",
     "Nether bricks are the main crafting ingredient for crafting nether brick blocks and nether "
     "fences."},
};

// One entry of a drop list: the item string, taken in 1 of `rarity` tries.
engine::DropEntry drop_entry(std::string item, int rarity) {
  // The count is part of the item string, after a space, so an entry for four dust is still a list
  // of one string.
  engine::DropEntry e;
  e.items = {std::move(item)};
  e.rarity = rarity;
  return e;
}

// Glowstone: at most one entry, tried in order: 4 dust (1 in 3), 3 dust (1 in 3), 2 dust.
engine::DropTable glowstone_drops() {
  // Since the first entry that succeeds ends the search, the later chances shrink: 4 dust in 1/3
  // of the digs, 3 dust in 2/3 * 1/3 = 2/9, and 2 dust in the remaining 4/9. The entry with rarity
  // 1 must stay last: it always succeeds, so in front it would hide the others, and without it
  // some digs would give nothing.
  engine::DropTable t;
  t.max_items = 1;
  t.items.push_back(drop_entry(std::string(vkr_nether::kGlowstoneDust) + " 4", 3));
  t.items.push_back(drop_entry(std::string(vkr_nether::kGlowstoneDust) + " 3", 3));
  t.items.push_back(drop_entry(std::string(vkr_nether::kGlowstoneDust) + " 2", 1));
  return t;
}

// Stone leaves the switch and shares the final return, which also covers a value outside the enum.
// There is no default label, so a compiler that checks enum switches can point out a kind added
// later.
engine::Sounds sounds_of(Sound kind) {
  switch (kind) {
    case Sound::Glass: return VkrSounds::node_sound_glass_defaults();
    case Sound::Sand: return VkrSounds::node_sound_sand_defaults();
    case Sound::WartBlock:
      // The wart block takes the leaves set but passes its own footstep and dug sounds.
      return VkrSounds::node_sound_leaves_defaults(
          {{"footstep", {"default_dirt_footstep", 0.7}}, {"dug", {"default_dirt_footstep", 1.5}}});
    case Sound::Stone: break;
  }
  return VkrSounds::node_sound_stone_defaults();
}

// All building-block rows share this one sentence, so it needs a single translation.
std::string building_text(const engine::Translator& tr) {
  return tr("This block is a building block for creating various buildings.");
}

// Builds a definition in layers: the name and texts, the groups, the pictures, sounds and drops,
// the hardness fields, and last the row's special function. The game is needed only by that last
// step.
engine::NodeDef block_def(Game& game, const engine::Translator& tr, const BlockRow& row) {
  engine::NodeDef def;
  def.name = std::string("vkr_nether:") + row.name;
  def.description = tr(row.description);
  // Set before the row's own groups, so a row that listed "building_block" itself would win.
  def.groups["building_block"] = 1;
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  def.ground_content = row.ground_content;
  // The pillar row gives top, top and side, hence "vkr_nether_quartz_pillar_top.png" twice and
  // then the side picture. A row without tiles, such as netherrack, gets the single picture
  // "vkr_nether_netherrack.png".
  if (row.tiles[0]) {
    for (const char* t : row.tiles) def.tiles.push_back(std::string("vkr_nether_") + t + ".png");
  } else {
    def.tiles = {std::string("vkr_nether_") + row.name + ".png"};
  }
  def.sounds = sounds_of(row.sounds);
  // For Drop::Itself neither line applies and the drop field keeps its default, which makes the
  // block drop itself.
  if (row.drop == Drop::Quartz) def.drop = engine::Drop(std::string(vkr_nether::kQuartz));
  if (row.drop == Drop::GlowstoneDust) def.drop = engine::Drop(glowstone_drops());
  vkr_autogroup::kHardness.set(def, row.hardness);
  vkr_autogroup::kBlastResistance.set(def, row.blast_resistance);
  // Only the chosen branch is evaluated, so the null longdesc of a Help::Building row never
  // reaches the translator.
  doc_items::kLongdesc.set(def, row.help == Help::Building ? building_text(tr) : tr(row.longdesc));
  // This has to come after the pictures and the other fields. Run earlier, the pictures set by
  // make_magma would be overwritten by the row's default.
  if (row.special) row.special(game, def);
  return def;
}

// Some ingredients are not registered by this package's block and item tables: magma cream comes
// from vkr_mobitems, and the wart item is registered with the nether wart.
void register_recipes(engine::Crafting& crafting) {
  using R = engine::CraftRecipe;
  const std::string quartz = vkr_nether::kQuartz, block = "vkr_nether:quartz_block",
                    dust = vkr_nether::kGlowstoneDust, cream = "vkr_mobitems:magma_cream",
                    brick = vkr_nether::kNetherbrick, wart = vkr_nether::kNetherWartItem;
  // The last argument is the cooking time, 10 for both the ore and the netherrack.
  crafting.register_craft(R::cooking(vkr_nether::kQuartz, vkr_nether::kQuartzOre, 10));
  crafting.register_craft(R::cooking(vkr_nether::kNetherbrick, vkr_nether::kNetherrack, 10));
  // The red brick is listed twice because its pattern is a diagonal: one entry has the warts at
  // top left and bottom right, the other has them swapped. The pillar recipe turns two blocks into
  // two pillars, so nothing is gained or lost. Glowstone costs 4 dust and gives back at most 4
  // when dug, so crafting and digging it in turn cannot multiply dust.
  const R shaped[] = {
      R::shaped(block, {{quartz, quartz}, {quartz, quartz}}),
      R::shaped("vkr_nether:quartz_pillar 2", {{block}, {block}}),
      R::shaped(vkr_nether::kGlowstone, {{dust, dust}, {dust, dust}}),
      R::shaped(vkr_nether::kMagma, {{cream, cream}, {cream, cream}}),
      R::shaped("vkr_nether:nether_brick", {{brick, brick}, {brick, brick}}),
      R::shaped("vkr_nether:red_nether_brick", {{wart, brick}, {brick, wart}}),
      R::shaped("vkr_nether:red_nether_brick", {{brick, wart}, {wart, brick}}),
      R::shaped("vkr_nether:nether_wart_block",
                {{wart, wart, wart}, {wart, wart, wart}, {wart, wart, wart}}),
  };
  for (const R& r : shaped) crafting.register_craft(r);
}

}  // namespace

// Goes from blocks to craft items to recipes, so the names from both tables are registered by the
// time a recipe uses them.
void register_nether_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_nether");
  for (const BlockRow& row : kBlocks) s.registry().register_block(block_def(game, tr, row));
  for (const CraftItemRow& row : kCraftItems) {
    engine::ItemDef def;
    // Craft items get their id, picture and help text straight from the row; unlike the blocks
    // they have no special step.
    def.name = std::string("vkr_nether:") + row.name;
    def.description = tr(row.description);
    def.groups["craftitem"] = 1;
    def.inventory_image = std::string("vkr_nether_") + row.name + ".png";
    def.wield_image = def.inventory_image;
    doc_items::kLongdesc.set(def, tr(row.longdesc));
    s.registry().register_craft_item(def);
  }
  register_recipes(s.crafting());
}

}  // namespace survival
