// The sea blocks and items, and their recipes.
#include "survival/ITEMS/vkr_ocean/vkr_ocean.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

using namespace vkr_ocean;

// The shared help texts of the item help, when it is part of the game.
const DocItems::Temp* shared_texts(Game& game) {
  // Null when either the help or its item part is absent, so both callers test the pointer before
  // they use it.
  return game.doc && game.doc->sub.items ? &game.doc->sub.items->temp : nullptr;
}

// Builds the definition in place and hands it to the registry. The lantern does not drop itself:
// the drop table below replaces that with two or three crystals.
void register_sea_lantern(Game& game, const engine::Translator& tr) {
  engine::NodeDef def;
  // The leading colon belongs to the registration only; recipes and registry lookups use the plain
  // name.
  def.name = std::string(":") + kSeaLantern;
  def.description = tr("Sea Lantern");
  // An animation of 32x32 frames stacked vertically, 1.25 s per cycle.
  def.tiles = {"vkr_ocean_sea_lantern.png"};
  def.light_source = 14;
  def.state_mode = engine::StateMode::Facing;
  def.ground_content = false;
  def.groups = {{"handy", 1}, {"building_block", 1}, {"material_glass", 1}};
  def.sounds = VkrSounds::node_sound_glass_defaults();
  engine::DropTable drop;
  // One entry at most is dropped, so a dig never gives 3 + 2 = 5 crystals.
  drop.max_items = 1;
  engine::DropEntry three, two;
  three.items = {std::string(kCrystals) + " 3"};
  // One chance in two. When this entry fails, the next one, which has no rarity set, supplies the
  // two crystals.
  three.rarity = 2;
  two.items = {std::string(kCrystals) + " 2"};
  // The order matters: entries are tried from the front, and the entry for two would leave no turn
  // for the entry for three if it came first.
  drop.items = {three, two};
  def.drop = drop;
  vkr_autogroup::kHardness.set(def, 0.3);
  vkr_autogroup::kBlastResistance.set(def, 1.5);
  doc_items::kLongdesc.set(def, tr("Sea lanterns are decorative light sources which look great "
                                   "underwater but can be placed anywhere."));
  game.server().registry().register_block(std::move(def));
}

// What differs between the three building blocks; their groups, sounds, hardness and blast
// resistance are set alike in register_prismarines.
struct PrismarineRow {
  const char* name;
  const char* description;
  const char* texture;
  const char* longdesc;  // nullptr: the shared building-block text
};

constexpr PrismarineRow kPrismarines[] = {
    // An animation of 32x32 frames stacked vertically, 45 s per cycle.
    {kPrismarine, "Prismarine", "vkr_ocean_prismarine_anim.png",
     "Prismarine is used as a building block. It slowly changes its color."},
    {kPrismarineBrick, "Prismarine Bricks", "vkr_ocean_prismarine_bricks.png", nullptr},
    {kPrismarineDark, "Dark Prismarine", "vkr_ocean_prismarine_dark.png", nullptr},
};

// Registers one block per table row, with a fresh definition each time because the registry call
// moves it away.
void register_prismarines(Game& game, const engine::Translator& tr) {
  const DocItems::Temp* texts = shared_texts(game);
  for (const PrismarineRow& row : kPrismarines) {
    engine::NodeDef def;
    def.name = std::string(":") + row.name;
    def.description = tr(row.description);
    def.tiles = {row.texture};
    def.ground_content = false;
    def.groups = {{"pickaxey", 1}, {"building_block", 1}, {"material_stone", 1}};
    def.sounds = VkrSounds::node_sound_stone_defaults();
    vkr_autogroup::kHardness.set(def, 1.5);
    vkr_autogroup::kBlastResistance.set(def, 30.0);
    // A row's own text wins, then the shared one. Prismarine thus has a help text even without the
    // item help, while the bricks and the dark block then get none.
    if (row.longdesc)
      doc_items::kLongdesc.set(def, tr(row.longdesc));
    else if (texts)
      doc_items::kLongdesc.set(def, texts->build);
    game.server().registry().register_block(std::move(def));
  }
}

// The shard and the crystals are plain items with no use handler; they matter through the recipes
// and as the lantern's drop.
void register_craft_items(Game& game, const engine::Translator& tr) {
  const DocItems::Temp* texts = shared_texts(game);
  struct Row {
    const char* name;
    const char* description;
    const char* image;
  };
  for (const Row& row : {Row{kCrystals, "Prismarine Crystals", "vkr_ocean_prismarine_crystals.png"},
                         Row{kShard, "Prismarine Shard", "vkr_ocean_prismarine_shard.png"}}) {
    engine::ItemDef def;
    def.name = std::string(":") + row.name;
    def.description = tr(row.description);
    def.inventory_image = row.image;
    // The same picture serves in the inventory and in the hand.
    def.wield_image = row.image;
    def.groups = {{"craftitem", 1}};
    if (texts) doc_items::kLongdesc.set(def, texts->craftitem);
    game.server().registry().register_craft_item(std::move(def));
  }
}

// All four recipes are shaped, so both the items and their places count. Each yields one block, as
// no count follows the result name.
void register_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  const std::string s = kShard, c = kCrystals, dye = "vkr_dye:black";
  // Takes four shards at the corners and five crystals. With the two swapped, the grid matches
  // nothing.
  crafting.register_craft(
      engine::CraftRecipe::shaped(kSeaLantern, {{s, c, s}, {c, c, c}, {s, c, s}}));
  // Four shards make one block, and the full square of nine makes bricks instead, so the two
  // recipes do not compete for one grid.
  crafting.register_craft(engine::CraftRecipe::shaped(kPrismarine, {{s, s}, {s, s}}));
  crafting.register_craft(
      engine::CraftRecipe::shaped(kPrismarineBrick, {{s, s, s}, {s, s, s}, {s, s, s}}));
  // The centre must hold this very dye; another colour there gives no result.
  crafting.register_craft(
      engine::CraftRecipe::shaped(kPrismarineDark, {{s, s, s}, {s, dye, s}, {s, s, s}}));
}

}  // namespace

// The shared help texts are looked up during these calls, so blocks and items get them only if the
// item help is already in place in the game by then.
void load_vkr_ocean(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_ocean");
  register_sea_lantern(game, tr);
  register_prismarines(game, tr);
  register_craft_items(game, tr);
  register_recipes(game);
}

}  // namespace survival
