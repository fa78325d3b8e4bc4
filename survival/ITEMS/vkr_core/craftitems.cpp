// The craft items: raw materials and intermediate products, and the two apples, which are
// eaten through the platform's eat handler.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/interact.h"
#include "engine/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/core_files.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/game.h"

namespace survival {

namespace {

struct GroupValue {
  const char* name;
  int value;
};

struct Food {
  int points = 0;  // 0: not a food
  double saturation = 0;
};

struct CraftItemRow {
  const char* name;  // after "vkr_core:"
  const char* description;
  const char* colour;  // the description's colour, or nullptr
  const char* longdesc;
  const char* image;
  GroupValue groups[3];
  bool help_shown;  // listed in the help from the start
  Food food;
};

// clang-format off
constexpr CraftItemRow kCraftItems[] = {
    {"stick", "Stick", nullptr, "Sticks are a very versatile crafting material; used in countless crafting recipes.",
     "default_stick.png", {{"craftitem", 1}, {"stick", 1}}, true, {}},
    {"paper", "Paper", nullptr, "Paper is used to craft books and maps.",
     "default_paper.png", {{"craftitem", 1}}, false, {}},
    {"coal_lump", "Coal", nullptr, "“Coal” refers to coal lumps obtained by digging coal ore which can be found underground. Coal is your standard furnace fuel, but it can also be used to make torches, coal blocks and a few other things.",
     "default_coal_lump.png", {{"craftitem", 1}, {"coal", 1}}, true, {}},
    {"charcoal_lump", "Charcoal", nullptr, "Charcoal is an alternative furnace fuel created by cooking wood in a furnace. It has the same burning time as coal and also shares many of its crafting recipes, but it can not be used to create coal blocks.",
     "vkr_core_charcoal.png", {{"craftitem", 1}, {"coal", 1}}, true, {}},
    {"iron_nugget", "Iron Nugget", nullptr, "Iron nuggets are very small pieces of molten iron; the main purpose is to create iron ingots.",
     "vkr_core_iron_nugget.png", {{"craftitem", 1}}, false, {}},
    {"gold_nugget", "Gold Nugget", nullptr, "Gold nuggets are very small pieces of molten gold; the main purpose is to create gold ingots.",
     "vkr_core_gold_nugget.png", {{"craftitem", 1}}, false, {}},
    {"diamond", "Diamond", nullptr, "Diamonds are precious minerals and useful to create the highest tier of armor and tools.",
     "default_diamond.png", {{"craftitem", 1}}, false, {}},
    {"clay_lump", "Clay Ball", nullptr, "Clay balls are a raw material, mainly used to create bricks in the furnace.",
     "default_clay_lump.png", {{"craftitem", 1}}, true, {}},
    {"iron_ingot", "Iron Ingot", nullptr, "Molten iron. It is used to craft armor, tools, and whatnot.",
     "default_steel_ingot.png", {{"craftitem", 1}}, false, {}},
    {"gold_ingot", "Gold Ingot", nullptr, "Molten gold. It is used to craft armor, tools, and whatnot.",
     "default_gold_ingot.png", {{"craftitem", 1}}, false, {}},
    {"emerald", "Emerald", nullptr, "Emeralds are not very useful on their own, but they can exchanged for gold ingots by crafting.",
     "vkr_core_emerald.png", {{"craftitem", 1}}, false, {}},
    {"brick", "Brick", nullptr, "Bricks are used to craft brick blocks.",
     "default_clay_brick.png", {{"craftitem", 1}}, false, {}},
    {"flint", "Flint", nullptr, "Flint is a raw material.",
     "default_flint.png", {{"craftitem", 1}}, false, {}},
    {"sugar", "Sugar", nullptr, "Sugar comes from sugar canes and is used to make sweet foods.",
     "vkr_core_sugar.png", {{"craftitem", 1}}, false, {}},
    {"bowl", "Bowl", nullptr, "Bowls are mainly used to hold tasty soups.",
     "vkr_core_bowl.png", {{"craftitem", 1}}, false, {}},
    {"apple", "Apple", nullptr, "Apples are food items which can be eaten.",
     "default_apple.png", {{"food", 2}, {"eatable", 4}}, false, {4, 2.4}},
    {"apple_gold", "Golden Apple", "#55FFFF", "Golden apples are precious food items which can be eaten.",
     "vkr_core_apple_golden.png", {{"food", 2}, {"eatable", 8}, {"can_eat_when_full", 1}}, false, {8, 9.6}},
};
// clang-format on

engine::ItemDef craft_item_def(engine::Server& s, const engine::Translator& tr,
                               const CraftItemRow& row) {
  engine::ItemDef def;
  def.name = std::string("vkr_core:") + row.name;
  def.description =
      row.colour ? engine::colorize(row.colour, tr(row.description)) : tr(row.description);
  def.inventory_image = row.image;
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  if (row.help_shown) doc_items::kHidden.set(def, false);
  if (row.food.points > 0) {
    def.wield_image = row.image;
    vkr_hunger::kSaturation.set(def, row.food.saturation);
    // The place key eats the food whether it points at a block or at nothing.
    def.on_place = s.interact().eat_handler(row.food.points, "");
    def.on_secondary_use = s.interact().eat_handler(row.food.points, "");
  }
  return def;
}

}  // namespace

void load_craftitems(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  for (const CraftItemRow& row : kCraftItems)
    s.registry().register_craft_item(craft_item_def(s, tr, row));
}

}  // namespace survival
