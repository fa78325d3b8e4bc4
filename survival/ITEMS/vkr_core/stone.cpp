/*
 * Registers the stone-like blocks from one constant table. For each row stone_def builds a full
 * block definition: name, groups, texture, sounds, the drop chosen by drop_of, hardness and blast
 * resistance, and the help fields. A row with a special handler then passes the finished
 * definition to it for changes, and register_stone_blocks hands the result to the registry in
 * table order. The help module must already be set up in the game by then, or the rows that use
 * the shared building text get no long description.
 */
#include "survival/ITEMS/vkr_core/stone.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "survival/game.h"

namespace survival {

namespace {

// A group name with its rating. A null name marks an unused slot, which stone_def skips.
struct GroupValue {
  const char* name;
  int value;
};

// Itself leaves the definition's drop unset, Item names one fixed item, and Nothing sets a drop
// without an item. Redstone and Lapis choose drop tables with random counts, which a plain item
// name in the row could not express.
enum class DropKind { Itself, Item, Nothing, Redstone, Lapis };
enum class SoundKind { Stone, Metal };
// The long description: the row's own text, or the help's shared building-block text.
enum class Help { Own, Building };

// One stone block; a row leaves out what most blocks share: it drops itself, is no ground
// content, sounds of stone, has its own help text, hidden in the help at first.
struct StoneRow {
  const char* name;  // after "vkr_core:"
  const char* description;
  // Enters the digging time: stone with 1.5 takes 1.5 * 5 = 7.5 seconds by hand. Bedrock is the
  // one row with a negative value.
  double hardness;
  double blast_resistance;
  // Rows may fill fewer than five slots; the rest are zeroed and so have a null name. The stone
  // brick rows use all five, so a sixth group needs a larger array.
  GroupValue groups[5];
  DropKind drop = DropKind::Itself;
  // Must be set when drop is Item, because drop_of builds a string from it without a check, and
  // must not be null there.
  const char* drop_item = nullptr;  // DropKind::Item only
  bool ground_content = false;
  SoundKind sounds = SoundKind::Stone;
  // Has no useful default: a row that leaves it out still compiles but holds a null pointer, which
  // must not be turned into a tile name.
  const char* texture;
  // With Building the row's longdesc is ignored. With Own and no longdesc, as for the lit redstone
  // ore, the definition gets no long description at all.
  Help help = Help::Own;
  const char* longdesc = nullptr;
  bool help_shown = false;  // listed in the help from the start
  // Called last in stone_def, so whatever it changes in the definition wins over the values from
  // the row.
  void (*special)(Game&, engine::NodeDef&) = nullptr;
};

constexpr GroupValue kBuilding{"building_block", 1};
constexpr GroupValue kMaterialStone{"material_stone", 1};
constexpr GroupValue kStone{"stone", 1};
constexpr GroupValue kStoneBrick{"stonebrick", 1};
// The rating is the least pickaxe that gets the drop, in the order wood, gold, stone, iron,
// diamond. Rating 3 therefore refuses wood and gold, though gold digs faster than stone, and
// rating 5 accepts diamond alone. A refused pickaxe can still remove the block, but slowly and
// without a drop.
constexpr GroupValue kPick1{"pickaxey", 1};
constexpr GroupValue kPick2{"pickaxey", 2};
constexpr GroupValue kPick3{"pickaxey", 3};
constexpr GroupValue kPick4{"pickaxey", 4};
constexpr GroupValue kPick5{"pickaxey", 5};

using D = DropKind;
using S = SoundKind;
using H = Help;

// Row order is registration order, and the fields in a row must follow their order in StoneRow, as
// designated initializers require. A left-out field takes the default: iron ore names no drop and
// so drops the ore block itself, while coal ore names a lump. Natural rocks and ores set
// ground_content, but their polished and storage forms do not. Bedrock has no pickaxey group, only
// creative_breakable, so no pickaxe is eligible for it. Its texts are the keys for translation, so
// changing a description or longdesc also changes what the translator has to look up.
constexpr StoneRow kStoneBlocks[] = {
    // Stone, stone bricks and plain building blocks.
    {.name = "stone",
     .description = "Stone",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .drop = D::Item,
     .drop_item = "vkr_core:cobble",
     .ground_content = true,
     .texture = "default_stone.png",
     .longdesc =
         "One of the most common blocks in the world, almost the entire underground consists of "
         "stone. It sometimes contains ores. Stone may be created when water meets lava.",
     .help_shown = true},
    {.name = "granite",
     .description = "Granite",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .ground_content = true,
     .texture = "vkr_core_granite.png",
     .longdesc = "Granite is an igneous rock."},
    {.name = "granite_smooth",
     .description = "Polished Granite",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .texture = "vkr_core_granite_smooth.png",
     .longdesc = "Polished granite is a decorative building block made from granite."},
    {.name = "andesite",
     .description = "Andesite",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .ground_content = true,
     .texture = "vkr_core_andesite.png",
     .longdesc = "Andesite is an igneous rock."},
    {.name = "andesite_smooth",
     .description = "Polished Andesite",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .texture = "vkr_core_andesite_smooth.png",
     .longdesc = "Polished andesite is a decorative building block made from andesite."},
    {.name = "diorite",
     .description = "Diorite",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .ground_content = true,
     .texture = "vkr_core_diorite.png",
     .longdesc = "Diorite is an igneous rock."},
    {.name = "diorite_smooth",
     .description = "Polished Diorite",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .texture = "vkr_core_diorite_smooth.png",
     .longdesc = "Polished diorite is a decorative building block made from diorite."},
    {.name = "stone_smooth",
     .description = "Polished Stone",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kMaterialStone},
     .texture = "vkr_stairs_stone_slab_top.png",
     .help = H::Building},
    {.name = "stonebrick",
     .description = "Stone Bricks",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone},
     .texture = "default_stone_brick.png",
     .help = H::Building},
    {.name = "stonebrickcarved",
     .description = "Chiseled Stone Bricks",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone},
     .texture = "vkr_core_stonebrick_carved.png",
     .help = H::Building},
    {.name = "stonebrickcracked",
     .description = "Cracked Stone Bricks",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone},
     .texture = "vkr_core_stonebrick_cracked.png",
     .help = H::Building},
    {.name = "stonebrickmossy",
     .description = "Mossy Stone Bricks",
     .hardness = 1.5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone},
     .texture = "vkr_core_stonebrick_mossy.png",
     .help = H::Building},
    {.name = "cobble",
     .description = "Cobblestone",
     .hardness = 2,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kMaterialStone},
     .texture = "default_cobble.png",
     .help = H::Building,
     .help_shown = true},
    {.name = "mossycobble",
     .description = "Moss Stone",
     .hardness = 2,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kMaterialStone},
     .texture = "default_mossycobble.png",
     .help = H::Building},
    {.name = "brick_block",
     .description = "Brick Block",
     .hardness = 2,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, kMaterialStone},
     .texture = "default_brick.png",
     .longdesc = "Brick blocks are a good building material for building solid houses and can take "
                 "quite a punch."},

    // Ores.
    {.name = "stone_with_coal",
     .description = "Coal Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick1, kMaterialStone},
     .drop = D::Item,
     .drop_item = "vkr_core:coal_lump",
     .ground_content = true,
     .texture = "vkr_core_coal_ore.png",
     .longdesc = "Some coal contained in stone, it is very common and can be found inside stone in "
                 "medium to large clusters at nearly every height.",
     .help_shown = true},
    {.name = "stone_with_iron",
     .description = "Iron Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick3, kMaterialStone},
     .ground_content = true,
     .texture = "vkr_core_iron_ore.png",
     .longdesc =
         "Some iron contained in stone, it is prety common and can be found below sea level."},
    {.name = "stone_with_gold",
     .description = "Gold Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick4, kMaterialStone},
     .ground_content = true,
     .texture = "vkr_core_gold_ore.png",
     .longdesc = "This stone contains pure gold, a rare metal."},
    {.name = "stone_with_redstone",
     .description = "Redstone Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick4, kMaterialStone},
     .drop = D::Redstone,
     .ground_content = true,
     .texture = "vkr_core_redstone_ore.png",
     .longdesc = "Redstone ore is commonly found near the bottom of the world. It glows when it is "
                 "punched or walked upon.",
     .special = make_redstone_ore},
    {.name = "stone_with_redstone_lit",
     .description = "Lit Redstone Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kPick4, {"not_in_creative_inventory", 1}, kMaterialStone},
     .drop = D::Redstone,
     .ground_content = true,
     .texture = "vkr_core_redstone_ore.png",
     .special = make_redstone_ore_lit},
    {.name = "stone_with_lapis",
     .description = "Lapis Lazuli Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick3, kMaterialStone},
     .drop = D::Lapis,
     .ground_content = true,
     .texture = "vkr_core_lapis_ore.png",
     .longdesc = "Lapis lazuli ore is the ore of lapis lazuli. It can be rarely found in clusters "
                 "near the bottom of the world."},
    {.name = "stone_with_emerald",
     .description = "Emerald Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick4, kMaterialStone},
     .drop = D::Item,
     .drop_item = "vkr_core:emerald",
     .ground_content = true,
     .texture = "vkr_core_emerald_ore.png",
     .longdesc = "Emerald ore is the ore of emeralds. It is very rare and can be found alone, not "
                 "in clusters."},
    {.name = "stone_with_diamond",
     .description = "Diamond Ore",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick4, kMaterialStone},
     .drop = D::Item,
     .drop_item = "vkr_core:diamond",
     .ground_content = true,
     .texture = "vkr_core_diamond_ore.png",
     .longdesc = "Diamond ore is rare and can be found in clusters near the bottom of the world."},

    // Storage blocks, obsidian and bedrock.
    {.name = "coalblock",
     .description = "Block of Coal",
     .hardness = 5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick1, {"flammable", 1}, kMaterialStone},
     .texture = "default_coal_block.png",
     .longdesc = "Blocks of coal are useful as a compact storage of coal and very useful as a "
                 "furnace fuel. A block of coal is as efficient as 10 coal."},
    {.name = "ironblock",
     .description = "Block of Iron",
     .hardness = 5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick2},
     .sounds = S::Metal,
     .texture = "default_steel_block.png",
     .longdesc = "A block of iron is mostly a decorative block but also useful as a compact "
                 "storage of iron ingots."},
    {.name = "goldblock",
     .description = "Block of Gold",
     .hardness = 5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick4},
     .sounds = S::Metal,
     .texture = "default_gold_block.png",
     .longdesc = "A block of gold is mostly a shiny decorative block but also useful as a compact "
                 "storage of gold ingots."},
    {.name = "diamondblock",
     .description = "Block of Diamond",
     .hardness = 5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick4},
     .texture = "default_diamond_block.png",
     .longdesc = "A block of diamond is mostly a shiny decorative block but also useful as a "
                 "compact storage of diamonds."},
    {.name = "lapisblock",
     .description = "Lapis Lazuli Block",
     .hardness = 3,
     .blast_resistance = 15,
     .groups = {kBuilding, kPick3},
     .texture = "vkr_core_lapis_block.png",
     .longdesc = "A lapis lazuli block is mostly a decorative block but also useful as a compact "
                 "storage of lapis lazuli."},
    {.name = "emeraldblock",
     .description = "Block of Emerald",
     .hardness = 5,
     .blast_resistance = 30,
     .groups = {kBuilding, kPick4},
     .texture = "vkr_core_emerald_block.png",
     .longdesc = "A block of emerald is mostly a shiny decorative block but also useful as a "
                 "compact storage of emeralds."},
    {.name = "obsidian",
     .description = "Obsidian",
     .hardness = 50,
     .blast_resistance = 6000,
     .groups = {kBuilding, kPick5, kMaterialStone},
     .ground_content = true,
     .texture = "default_obsidian.png",
     .longdesc = "Obsidian is an extremely hard mineral with an enourmous blast-resistance. "
                 "Obsidian is formed when water meets lava."},
    {.name = "bedrock",
     .description = "Bedrock",
     .hardness = -1,
     .blast_resistance = 18000000,
     .groups = {kBuilding, {"creative_breakable", 1}, kMaterialStone},
     .drop = D::Nothing,
     .texture = "vkr_core_bedrock.png",
     .longdesc = "Bedrock is a very hard type of rock. It can not be broken, destroyed, collected "
                 "or moved by normal means, unless in Creative Mode.",
     .special = make_bedrock},
};

// The drop lists with chances: at most one entry succeeds, tried in order, each with
// chance 1 in its rarity.
engine::DropTable chance_list(const char* item,
                              const std::vector<std::pair<int, int>>& count_rarity) {
  engine::DropTable table;
  // Stops the table after its first success. Without this limit several entries could succeed
  // together and their counts would add up.
  table.max_items = 1;
  // The order of the pairs matters, since a later entry gets its turn only when the earlier ones
  // have failed. With {{4, 2}, {5, 1}} the first gives 4 items half of the time, and the second
  // takes the other half with 5.
  for (const auto& [count, rarity] : count_rarity) {
    engine::DropEntry entry;
    // The count is part of the item string, so the pair {8, 5} for blue dye becomes "vkr_dye:blue
    // 8".
    entry.items = {std::string(item) + " " + std::to_string(count)};
    // A rarity of 1 succeeds whenever it is reached, so a list that ends with it always drops
    // something.
    entry.rarity = rarity;
    table.items.push_back(std::move(entry));
  }
  return table;
}

// Translates the row's drop kind into the definition's drop field. The empty optional and a drop
// without an item are different results: the first leaves the default of dropping the block
// itself, the second suppresses the drop.
std::optional<engine::Drop> drop_of(const StoneRow& row) {
  switch (row.drop) {
    case DropKind::Itself: return std::nullopt;
    case DropKind::Item: return engine::Drop(std::string(row.drop_item));
    // Set but naming no item, so bedrock does not fall back to dropping itself.
    case DropKind::Nothing: return engine::Drop(std::string());
    case DropKind::Redstone:
      // Gives 4 or 5 redstone with equal chance, since the second entry catches each failure of
      // the first.
      return engine::Drop(chance_list("ohmlinks:redstone", {{4, 2}, {5, 1}}));
    case DropKind::Lapis:
      // The chances are 1/5 for 8, 4/25 for 7, 16/125 for 6, 64/625 for 5 and the remaining
      // 256/625 for 4. The smallest count is the likeliest because it is the fallback, and moving
      // it forward would hide the entries behind it.
      return engine::Drop(chance_list("vkr_dye:blue", {{8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 1}}));
  }
  // Reached only if the value is none of the enumerators; the switch returns for each of them.
  return std::nullopt;
}

// Builds the definition for one row without registering it. The fields are independent of one
// another, but the special handler has to come last because it works on the finished definition.
engine::NodeDef stone_def(Game& game, const engine::Translator& tr, const StoneRow& row) {
  engine::NodeDef def;
  def.name = std::string("vkr_core:") + row.name;
  def.description = tr(row.description);
  // Visits all five slots and passes over the unused ones, which would otherwise make a group name
  // out of a null pointer.
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  def.ground_content = row.ground_content;
  // The list holds a single texture; a block that needs different faces has to change it in its
  // special handler.
  def.tiles = {row.texture};
  def.sounds = row.sounds == SoundKind::Metal ? VkrSounds::node_sound_metal_defaults()
                                              : VkrSounds::node_sound_stone_defaults();
  def.drop = drop_of(row);
  vkr_autogroup::kHardness.set(def, row.hardness);
  vkr_autogroup::kBlastResistance.set(def, row.blast_resistance);
  // The shared text is taken from the help module as it is, while a row's own text goes through
  // the translator. Both the module and its items part may be absent; the block is then registered
  // without a long description and no error is raised.
  if (row.help == Help::Building) {
    if (game.doc && game.doc->sub.items)
      doc_items::kLongdesc.set(def, game.doc->sub.items->temp.build);
  } else if (row.longdesc)
    doc_items::kLongdesc.set(def, tr(row.longdesc));
  // The field is written only for rows shown from the start. The others leave it unset rather than
  // storing true, so a reader has to supply its own default.
  if (row.help_shown) doc_items::kHidden.set(def, false);
  // Bedrock and the two redstone ores come through here; the other rows have a null pointer and
  // are done.
  if (row.special) row.special(game, def);
  return def;
}

}  // namespace

// One translator serves the whole table. Call this after the help module has been set up, since
// the shared building text is copied into the definitions here and a later change to it would not
// reach them.
void register_stone_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  // Drops refer to items by name only, so a row may name one that comes later in the table: stone
  // drops cobblestone, whose own row follows further down.
  for (const StoneRow& row : kStoneBlocks) s.registry().register_block(stone_def(game, tr, row));
}

}  // namespace survival
