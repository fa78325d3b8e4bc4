// The craft items: raw materials and intermediate products, and the two apples, which are
// eaten through the platform's eat handler.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/craftitems.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// A null name marks an unused place in a row's fixed-size group array.
struct GroupValue {
  const char* name;
  int value;
};

// The points decide whether a row gets any eating behaviour at all; a saturation given with 0
// points would be ignored.
struct Food {
  int points = 0;  // 0: not a food
  double saturation = 0;
};

// One craft item; a row leaves out what most share: an uncoloured description, the group
// craftitem alone, hidden in the help at first, no food.
struct CraftItemRow {
  // The name carries no package prefix, which craft_item_def adds.
  const char* name;  // after "vkr_core:"
  const char* description;
  // Tested for null before use, so a row without a colour keeps its plain translated description.
  const char* colour = nullptr;  // the description's colour, or nullptr
  const char* longdesc;
  const char* image;
  // A row that lists groups replaces this default entirely and does not add to it. The stick
  // therefore repeats craftitem, while the apples, which leave it out, are not in that group.
  // Places not filled have a null name and are skipped.
  GroupValue groups[3] = {{"craftitem", 1}};
  // False leaves the help field unset and does not write "hidden", so the help's own default
  // applies.
  bool help_shown = false;  // listed in the help from the start
  Food food = {};
};

// Fields must be named in the order in which the struct declares them, or the table does not
// compile. The eatable group repeats the food points by hand (4 and 4 for the apple, 8 and 8 for
// the golden apple), so change both together.
constexpr CraftItemRow kCraftItems[] = {
    {.name = "stick",
     .description = "Stick",
     .longdesc =
         "Sticks are a very versatile crafting material; used in countless crafting recipes.",
     .image = "default_stick.png",
     .groups = {{"craftitem", 1}, {"stick", 1}},
     .help_shown = true},
    {.name = "paper",
     .description = "Paper",
     .longdesc = "Paper is used to craft books and maps.",
     .image = "default_paper.png"},
    {.name = "coal_lump",
     .description = "Coal",
     .longdesc = "“Coal” refers to coal lumps obtained by digging coal ore which can be found "
                 "underground. Coal is your standard furnace fuel, but it can also be used to make "
                 "torches, coal blocks and a few other things.",
     .image = "default_coal_lump.png",
     .groups = {{"craftitem", 1}, {"coal", 1}},
     .help_shown = true},
    {.name = "charcoal_lump",
     .description = "Charcoal",
     .longdesc = "Charcoal is an alternative furnace fuel created by cooking wood in a furnace. It "
                 "has the same burning time as coal and also shares many of its crafting recipes, "
                 "but it can not be used to create coal blocks.",
     .image = "vkr_core_charcoal.png",
     .groups = {{"craftitem", 1}, {"coal", 1}},
     .help_shown = true},
    {.name = "iron_nugget",
     .description = "Iron Nugget",
     .longdesc = "Iron nuggets are very small pieces of molten iron; the main purpose is to create "
                 "iron ingots.",
     .image = "vkr_core_iron_nugget.png"},
    {.name = "gold_nugget",
     .description = "Gold Nugget",
     .longdesc = "Gold nuggets are very small pieces of molten gold; the main purpose is to create "
                 "gold ingots.",
     .image = "vkr_core_gold_nugget.png"},
    {.name = "diamond",
     .description = "Diamond",
     .longdesc =
         "Diamonds are precious minerals and useful to create the highest tier of armor and tools.",
     .image = "default_diamond.png"},
    {.name = "clay_lump",
     .description = "Clay Ball",
     .longdesc = "Clay balls are a raw material, mainly used to create bricks in the furnace.",
     .image = "default_clay_lump.png",
     .help_shown = true},
    {.name = "iron_ingot",
     .description = "Iron Ingot",
     .longdesc = "Molten iron. It is used to craft armor, tools, and whatnot.",
     .image = "default_steel_ingot.png"},
    {.name = "gold_ingot",
     .description = "Gold Ingot",
     .longdesc = "Molten gold. It is used to craft armor, tools, and whatnot.",
     .image = "default_gold_ingot.png"},
    {.name = "emerald",
     .description = "Emerald",
     .longdesc = "Emeralds are not very useful on their own, but they can exchanged for gold "
                 "ingots by crafting.",
     .image = "vkr_core_emerald.png"},
    {.name = "brick",
     .description = "Brick",
     .longdesc = "Bricks are used to craft brick blocks.",
     .image = "default_clay_brick.png"},
    {.name = "flint",
     .description = "Flint",
     .longdesc = "Flint is a raw material.",
     .image = "default_flint.png"},
    {.name = "sugar",
     .description = "Sugar",
     .longdesc = "Sugar comes from sugar canes and is used to make sweet foods.",
     .image = "vkr_core_sugar.png"},
    {.name = "bowl",
     .description = "Bowl",
     .longdesc = "Bowls are mainly used to hold tasty soups.",
     .image = "vkr_core_bowl.png"},
    {.name = "apple",
     .description = "Apple",
     .longdesc = "Apples are food items which can be eaten.",
     .image = "default_apple.png",
     .groups = {{"food", 2}, {"eatable", 4}},
     .food = {4, 2.4}},
    {.name = "apple_gold",
     .description = "Golden Apple",
     .colour = "#55FFFF",
     .longdesc = "Golden apples are precious food items which can be eaten.",
     .image = "vkr_core_apple_golden.png",
     .groups = {{"food", 2}, {"eatable", 8}, {"can_eat_when_full", 1}},
     .food = {8, 9.6}},
};

// Turns one table row into a full definition without registering it. The server is needed only for
// the eat handlers of food rows.
engine::ItemDef craft_item_def(engine::Server& s, const engine::Translator& tr,
                               const CraftItemRow& row) {
  engine::ItemDef def;
  def.name = std::string("vkr_core:") + row.name;
  // The text is translated before it is coloured, so the translator is given the plain English
  // string of the table and not one with colour codes in it.
  def.description =
      row.colour ? engine::colorize(row.colour, tr(row.description)) : tr(row.description);
  def.inventory_image = row.image;
  // The null check is needed because most rows fill only one or two of the three places, and a
  // null pointer must not be used as a group name.
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  // Written only for shown items; the others keep the field absent, which differs from an explicit
  // true.
  if (row.help_shown) doc_items::kHidden.set(def, false);
  // Rows without food keep the platform's default place and secondary-use behaviour and get no
  // wield image of their own.
  if (row.food.points > 0) {
    def.wield_image = row.image;
    // The saturation is stored on the item as a separate field, as the eat handler is given only
    // the food points.
    vkr_hunger::kSaturation.set(def, row.food.saturation);
    // The place key eats the food whether it points at a block or at nothing.
    def.on_place = s.interact().eat_handler(row.food.points, "");
    def.on_secondary_use = s.interact().eat_handler(row.food.points, "");
  }
  return def;
}

}  // namespace

// Adding an item takes only a new table row, as the loop registers whatever the table holds.
void load_craftitems(Game& game) {
  engine::Server& s = game.server();
  // One translator serves the whole table, so descriptions and help texts are both looked up under
  // vkr_core.
  const engine::Translator tr = s.translator("vkr_core");
  for (const CraftItemRow& row : kCraftItems)
    s.registry().register_craft_item(craft_item_def(s, tr, row));
}

}  // namespace survival
