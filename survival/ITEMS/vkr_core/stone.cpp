#include "survival/ITEMS/vkr_core/stone.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/core_files.h"
#include "survival/game.h"

namespace survival {

namespace {

struct GroupValue {
  const char* name;
  int value;
};

enum class DropKind { Itself, Item, Nothing, Redstone, Lapis };
enum class SoundKind { Stone, Metal };
// The long description: the row's own text, or the help's shared building-block text.
enum class Help { Own, Building };

struct StoneRow {
  const char* name;  // after "vkr_core:"
  const char* description;
  double hardness;
  double blast_resistance;
  GroupValue groups[5];
  DropKind drop;
  const char* drop_item;  // DropKind::Item only
  bool ground_content;
  SoundKind sounds;
  const char* texture;
  Help help;
  const char* longdesc;
  bool help_shown;  // listed in the help from the start
  void (*special)(Game&, engine::NodeDef&);
};

constexpr GroupValue kBuilding{"building_block", 1};
constexpr GroupValue kMaterialStone{"material_stone", 1};
constexpr GroupValue kStone{"stone", 1};
constexpr GroupValue kStoneBrick{"stonebrick", 1};
constexpr GroupValue kPick1{"pickaxey", 1};
constexpr GroupValue kPick2{"pickaxey", 2};
constexpr GroupValue kPick3{"pickaxey", 3};
constexpr GroupValue kPick4{"pickaxey", 4};
constexpr GroupValue kPick5{"pickaxey", 5};

using D = DropKind;
using S = SoundKind;
using H = Help;

// clang-format off
constexpr StoneRow kStoneBlocks[] = {
    // Stone, stone bricks and plain building blocks.
    {"stone", "Stone", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Item, "vkr_core:cobble", true, S::Stone,
     "default_stone.png", H::Own, "One of the most common blocks in the world, almost the entire underground consists of stone. It sometimes contains ores. Stone may be created when water meets lava.", true, nullptr},
    {"granite", "Granite", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, true, S::Stone,
     "vkr_core_granite.png", H::Own, "Granite is an igneous rock.", false, nullptr},
    {"granite_smooth", "Polished Granite", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_granite_smooth.png", H::Own, "Polished granite is a decorative building block made from granite.", false, nullptr},
    {"andesite", "Andesite", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, true, S::Stone,
     "vkr_core_andesite.png", H::Own, "Andesite is an igneous rock.", false, nullptr},
    {"andesite_smooth", "Polished Andesite", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_andesite_smooth.png", H::Own, "Polished andesite is a decorative building block made from andesite.", false, nullptr},
    {"diorite", "Diorite", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, true, S::Stone,
     "vkr_core_diorite.png", H::Own, "Diorite is an igneous rock.", false, nullptr},
    {"diorite_smooth", "Polished Diorite", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_diorite_smooth.png", H::Own, "Polished diorite is a decorative building block made from diorite.", false, nullptr},
    {"stone_smooth", "Polished Stone", 1.5, 30, {kBuilding, kPick1, kStone, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_stairs_stone_slab_top.png", H::Building, nullptr, false, nullptr},
    {"stonebrick", "Stone Bricks", 1.5, 30, {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "default_stone_brick.png", H::Building, nullptr, false, nullptr},
    {"stonebrickcarved", "Chiseled Stone Bricks", 1.5, 30, {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_stonebrick_carved.png", H::Building, nullptr, false, nullptr},
    {"stonebrickcracked", "Cracked Stone Bricks", 1.5, 30, {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_stonebrick_cracked.png", H::Building, nullptr, false, nullptr},
    {"stonebrickmossy", "Mossy Stone Bricks", 1.5, 30, {kBuilding, kPick1, kStone, kStoneBrick, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_stonebrick_mossy.png", H::Building, nullptr, false, nullptr},
    {"cobble", "Cobblestone", 2, 30, {kBuilding, kPick1, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "default_cobble.png", H::Building, nullptr, true, nullptr},
    {"mossycobble", "Moss Stone", 2, 30, {kBuilding, kPick1, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "default_mossycobble.png", H::Building, nullptr, false, nullptr},
    {"brick_block", "Brick Block", 2, 30, {kBuilding, kPick1, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "default_brick.png", H::Own, "Brick blocks are a good building material for building solid houses and can take quite a punch.", false, nullptr},

    // Ores.
    {"stone_with_coal", "Coal Ore", 3, 15, {kBuilding, kPick1, kMaterialStone}, D::Item, "vkr_core:coal_lump", true, S::Stone,
     "vkr_core_coal_ore.png", H::Own, "Some coal contained in stone, it is very common and can be found inside stone in medium to large clusters at nearly every height.", true, nullptr},
    {"stone_with_iron", "Iron Ore", 3, 15, {kBuilding, kPick3, kMaterialStone}, D::Itself, nullptr, true, S::Stone,
     "vkr_core_iron_ore.png", H::Own, "Some iron contained in stone, it is prety common and can be found below sea level.", false, nullptr},
    {"stone_with_gold", "Gold Ore", 3, 15, {kBuilding, kPick4, kMaterialStone}, D::Itself, nullptr, true, S::Stone,
     "vkr_core_gold_ore.png", H::Own, "This stone contains pure gold, a rare metal.", false, nullptr},
    {"stone_with_redstone", "Redstone Ore", 3, 15, {kBuilding, kPick4, kMaterialStone}, D::Redstone, nullptr, true, S::Stone,
     "vkr_core_redstone_ore.png", H::Own, "Redstone ore is commonly found near the bottom of the world. It glows when it is punched or walked upon.", false, make_redstone_ore},
    {"stone_with_redstone_lit", "Lit Redstone Ore", 3, 15, {kPick4, {"not_in_creative_inventory", 1}, kMaterialStone}, D::Redstone, nullptr, true, S::Stone,
     "vkr_core_redstone_ore.png", H::Own, nullptr, false, make_redstone_ore_lit},
    {"stone_with_lapis", "Lapis Lazuli Ore", 3, 15, {kBuilding, kPick3, kMaterialStone}, D::Lapis, nullptr, true, S::Stone,
     "vkr_core_lapis_ore.png", H::Own, "Lapis lazuli ore is the ore of lapis lazuli. It can be rarely found in clusters near the bottom of the world.", false, nullptr},
    {"stone_with_emerald", "Emerald Ore", 3, 15, {kBuilding, kPick4, kMaterialStone}, D::Item, "vkr_core:emerald", true, S::Stone,
     "vkr_core_emerald_ore.png", H::Own, "Emerald ore is the ore of emeralds. It is very rare and can be found alone, not in clusters.", false, nullptr},
    {"stone_with_diamond", "Diamond Ore", 3, 15, {kBuilding, kPick4, kMaterialStone}, D::Item, "vkr_core:diamond", true, S::Stone,
     "vkr_core_diamond_ore.png", H::Own, "Diamond ore is rare and can be found in clusters near the bottom of the world.", false, nullptr},

    // Storage blocks, obsidian and bedrock.
    {"coalblock", "Block of Coal", 5, 30, {kBuilding, kPick1, {"flammable", 1}, kMaterialStone}, D::Itself, nullptr, false, S::Stone,
     "default_coal_block.png", H::Own, "Blocks of coal are useful as a compact storage of coal and very useful as a furnace fuel. A block of coal is as efficient as 10 coal.", false, nullptr},
    {"ironblock", "Block of Iron", 5, 30, {kBuilding, kPick2}, D::Itself, nullptr, false, S::Metal,
     "default_steel_block.png", H::Own, "A block of iron is mostly a decorative block but also useful as a compact storage of iron ingots.", false, nullptr},
    {"goldblock", "Block of Gold", 5, 30, {kBuilding, kPick4}, D::Itself, nullptr, false, S::Metal,
     "default_gold_block.png", H::Own, "A block of gold is mostly a shiny decorative block but also useful as a compact storage of gold ingots.", false, nullptr},
    {"diamondblock", "Block of Diamond", 5, 30, {kBuilding, kPick4}, D::Itself, nullptr, false, S::Stone,
     "default_diamond_block.png", H::Own, "A block of diamond is mostly a shiny decorative block but also useful as a compact storage of diamonds.", false, nullptr},
    {"lapisblock", "Lapis Lazuli Block", 3, 15, {kBuilding, kPick3}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_lapis_block.png", H::Own, "A lapis lazuli block is mostly a decorative block but also useful as a compact storage of lapis lazuli.", false, nullptr},
    {"emeraldblock", "Block of Emerald", 5, 30, {kBuilding, kPick4}, D::Itself, nullptr, false, S::Stone,
     "vkr_core_emerald_block.png", H::Own, "A block of emerald is mostly a shiny decorative block but also useful as a compact storage of emeralds.", false, nullptr},
    {"obsidian", "Obsidian", 50, 6000, {kBuilding, kPick5, kMaterialStone}, D::Itself, nullptr, true, S::Stone,
     "default_obsidian.png", H::Own, "Obsidian is an extremely hard mineral with an enourmous blast-resistance. Obsidian is formed when water meets lava.", false, nullptr},
    {"bedrock", "Bedrock", -1, 18000000, {kBuilding, {"creative_breakable", 1}, kMaterialStone}, D::Nothing, nullptr, false, S::Stone,
     "vkr_core_bedrock.png", H::Own, "Bedrock is a very hard type of rock. It can not be broken, destroyed, collected or moved by normal means, unless in Creative Mode.", false, make_bedrock},
};
// clang-format on

// The drop lists with chances: at most one entry succeeds, tried in order, each with
// chance 1 in its rarity.
engine::DropTable chance_list(const char* item,
                              const std::vector<std::pair<int, int>>& count_rarity) {
  engine::DropTable table;
  table.max_items = 1;
  for (const auto& [count, rarity] : count_rarity) {
    engine::DropEntry entry;
    entry.items = {std::string(item) + " " + std::to_string(count)};
    entry.rarity = rarity;
    table.items.push_back(std::move(entry));
  }
  return table;
}

std::optional<engine::Drop> drop_of(const StoneRow& row) {
  switch (row.drop) {
    case DropKind::Itself: return std::nullopt;
    case DropKind::Item: return engine::Drop(std::string(row.drop_item));
    case DropKind::Nothing: return engine::Drop(std::string());
    case DropKind::Redstone:
      return engine::Drop(chance_list("ohmlinks:redstone", {{4, 2}, {5, 1}}));
    case DropKind::Lapis:
      return engine::Drop(chance_list("vkr_dye:blue", {{8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 1}}));
  }
  return std::nullopt;
}

engine::NodeDef stone_def(Game& game, const engine::Translator& tr, const StoneRow& row) {
  engine::NodeDef def;
  def.name = std::string("vkr_core:") + row.name;
  def.description = tr(row.description);
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  def.ground_content = row.ground_content;
  def.tiles = {row.texture};
  def.sounds = row.sounds == SoundKind::Metal ? VkrSounds::node_sound_metal_defaults()
                                              : VkrSounds::node_sound_stone_defaults();
  def.drop = drop_of(row);
  vkr_autogroup::kHardness.set(def, row.hardness);
  vkr_autogroup::kBlastResistance.set(def, row.blast_resistance);
  if (row.help == Help::Building)
    doc_items::kLongdesc.set(def, building_block_text(game));
  else if (row.longdesc)
    doc_items::kLongdesc.set(def, tr(row.longdesc));
  if (row.help_shown) doc_items::kHidden.set(def, false);
  if (row.special) row.special(game, def);
  return def;
}

}  // namespace

void register_stone_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  for (const StoneRow& row : kStoneBlocks) s.registry().register_block(stone_def(game, tr, row));
}

}  // namespace survival
