// The potion package's loader: the bottle and potion rows, their handlers and the recipes.
#include "survival/ITEMS/vkr_potions/vkr_potions.h"

#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_potions/bottles.h"
#include "survival/game.h"

namespace survival {

namespace {

using vkr_cauldrons::Water;
using namespace vkr_potions;

// Chosen per row and read in `potion_def`, where it decides the handlers, the stack limit and the
// food groups together.
enum class Use {
  None,         // a plain item
  Fill,         // the glass bottle
  PourOrDrink,  // the water bottles
  Drink,        // the potions
};

// The rows use designated initialisers, which must follow the order of these fields. `name`,
// `description` and `longdesc` have no default, so a row that leaves one out holds a null pointer
// there, and `potion_def` would build a string from it.
struct PotionRow {
  const char* name;  // after "vkr_potions:"
  const char* description;
  // Empty is the signal to compose the picture from `colour`, so a row sets one of the two. It
  // must not be null, because `potion_def` reads its first character.
  const char* image = "";   // "" for a filled bottle
  const char* colour = "";  // a filled bottle's colour
  Use use = Use::None;
  // Read only for `Use::PourOrDrink`; the other rows keep the default without effect.
  Water water = Water::Plain;
  bool hidden = false;    // not in the creative inventory
  bool no_guide = false;  // not in the recipe book
  const char* longdesc;
  const char* usagehelp = "";
};

constexpr const char* kDrinkUsage = "Use the “Place” key to drink it.";
constexpr const char* kDecoration =
    "Put this item in an item frame for decoration. It's useless otherwise.";

// The names of the first three rows, once prefixed, must equal `kGlassBottle`, `kWaterBottle` and
// `kRiverWaterBottle` in the header, since other code refers to the items through those constants.
const PotionRow kPotions[] = {
    {.name = "glass_bottle",
     .description = "Glass Bottle",
     .image = "vkr_potions_potion_bottle_empty.png",
     .use = Use::Fill,
     .longdesc = "A glass bottle is used as a container for liquids and can be used to collect "
                 "water directly.",
     .usagehelp = "To collect water, it on a cauldron with water (which removes a level of "
                  "water) or any water source (which removes no water)."},
    {.name = "potion_water",
     .description = "Water Bottle",
     .colour = "#0000FF",
     .use = Use::PourOrDrink,
     .longdesc = "Water bottles can be used to fill cauldrons. Drinking water has no effect.",
     .usagehelp = "Use the “Place” key to drink. Place this item on a cauldron to pour the water "
                  "into the cauldron."},
    {.name = "potion_river_water",
     .description = "River Water Bottle",
     .colour = "#0044FF",
     .use = Use::PourOrDrink,
     .water = Water::River,
     .longdesc = "River water bottles can be used to fill cauldrons. Drinking it has no effect.",
     .usagehelp = "Use the “Place” key to drink. Place this item on a cauldron to pour the river "
                  "water into the cauldron."},
    {.name = "potion_awkward",
     .description = "Awkward Potion",
     .colour = "#0000FF",
     .use = Use::Drink,
     .hidden = true,
     .longdesc = "This potion has an awkward taste and is used for brewing more potions. "
                 "Drinking it has no effect.",
     .usagehelp = kDrinkUsage},
    {.name = "potion_mundane",
     .description = "Mundane Potion",
     .colour = "#0000FF",
     .use = Use::Drink,
     .hidden = true,
     .longdesc = "This potion has a clean taste and is used for brewing more potions. Drinking "
                 "it has no effect.",
     .usagehelp = kDrinkUsage},
    {.name = "potion_thick",
     .description = "Thick Potion",
     .colour = "#0000FF",
     .use = Use::Drink,
     .hidden = true,
     .longdesc = "This potion has a bitter taste and is used for brewing more potions. Drinking "
                 "it has no effect.",
     .usagehelp = kDrinkUsage},
    {.name = "fermented_spider_eye",
     .description = "Fermented Spider Eye",
     .image = "vkr_potions_spider_eye_fermented.png",
     .hidden = true,
     .no_guide = true,
     .longdesc = kDecoration},
    {.name = "speckled_melon",
     .description = "Glistering Melon",
     .image = "vkr_potions_melon_speckled.png",
     .hidden = true,
     .no_guide = true,
     .longdesc = "This shiny melon is full of tiny gold nuggets and would be nice in an item "
                 "frame. It isn't edible and not useful for anything else."},
    {.name = "dragon_breath",
     .description = "Dragon's Breath",
     .image = "vkr_potions_dragon_breath.png",
     .hidden = true,
     .longdesc = kDecoration},
};

// A filled bottle's picture: the drinkable bottle under the coloured overlay.
std::string bottle_image(const char* colour, int opacity = 127) {
  // The parentheses keep the colour on the overlay alone, so the bottle beneath is not tinted.
  // With "#0000FF" and the default opacity the result ends in "^[colorize:#0000FF:127)".
  return std::string(
             "vkr_potions_potion_bottle_drinkable.png^(vkr_potions_potion_overlay.png^["
             "colorize:") +
         colour + ":" + std::to_string(opacity) + ")";
}

// Turns one row into a complete item definition without registering it. The handlers set here
// outlive this call and hold `s` by reference, so the server must outlive the registered items.
engine::ItemDef potion_def(engine::Server& s, const PotionRow& row, const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = std::string("vkr_potions:") + row.name;
  def.description = tr(row.description);
  def.inventory_image = *row.image ? row.image : bottle_image(row.colour);
  def.wield_image = def.inventory_image;
  // This assigns the whole group map, so it has to come before the single groups added below,
  // which it would otherwise wipe out.
  def.groups = {{"brewitem", 1}};
  if (row.hidden) def.groups["not_in_creative_inventory"] = 1;
  if (row.no_guide) def.groups["not_in_craft_guide"] = 1;
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  // The three ingredients have no usage text, and for them the field is left unset rather than set
  // to an empty string.
  if (*row.usagehelp) doc_items::kUsagehelp.set(def, tr(row.usagehelp));
  const bool drinkable = row.use == Use::PourOrDrink || row.use == Use::Drink;
  // The five filled bottles do not stack; the glass bottle and the ingredients stack to 64.
  def.stack_max = drinkable ? 1 : 64;
  if (drinkable) {
    def.groups["food"] = 3;
    def.groups["can_eat_when_full"] = 1;
  }
  // Narrower than `drinkable`: the awkward, mundane and thick potions are drunk too but stay out
  // of this group.
  if (row.use == Use::PourOrDrink) def.groups["water_bottle"] = 1;

  // Built once here because both drinkable cases need it, and copied into each handler that uses
  // it.
  engine::OnUse drink = s.interact().eat_handler(0, kGlassBottle);
  switch (row.use) {
    case Use::None: break;
    case Use::Fill:
      // Water sources are liquids, so without this flag the bottle would point through them and
      // the handler could not fill from one.
      def.points_at_liquids = true;
      def.on_place = [&s](engine::ItemStack stack, const engine::ObjectRef& user,
                          const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
        return fill_glass_bottle(s, std::move(stack), user, pointed);
      };
      break;
    // The braces give `water` its own scope; without them the jump to the next case label would
    // cross its initialisation, which C++ rejects.
    case Use::PourOrDrink: {
      // Copied so that the handler keeps the kind of water itself and does not hold on to the row.
      const Water water = row.water;
      def.on_place = [&s, water, drink](
                         engine::ItemStack stack, const engine::ObjectRef& user,
                         const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
        // Pouring is tried first, and a result ends the use, so a bottle emptied into a cauldron
        // is not drunk as well. An empty result means nothing was poured and falls through to
        // drinking. `stack` is not moved here because the drink call still needs it.
        if (std::optional<engine::ItemStack> poured =
                pour_water_bottle(s, water, stack, user, pointed))
          return poured;
        return drink(std::move(stack), user, pointed);
      };
      // This use skips the pouring attempt and goes straight to drinking.
      def.on_secondary_use = drink;
      break;
    }
    case Use::Drink:
      def.on_place = drink;
      def.on_secondary_use = drink;
      break;
  }
  return def;
}

}  // namespace

// Registers all nine items first and then three recipes, whose results are items from the table.
// The glass, nuggets, mushroom, sugar, spider eye and melon belong to other packages and are
// referred to by name only.
void load_vkr_potions(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_potions");
  for (const PotionRow& row : kPotions) s.registry().register_craft_item(potion_def(s, row, tr));

  using R = engine::CraftRecipe;
  engine::Crafting& c = s.crafting();
  const char* glass = "vkr_core:glass";
  // Three glass in a V give three bottles: the count is the " 3" appended to the item name, and ""
  // marks a cell that must stay empty.
  c.register_craft(
      R::shaped(std::string(kGlassBottle) + " 3", {{glass, "", glass}, {"", glass, ""}}));
  // Shapeless, so the three ingredients may lie in any cells of the grid.
  c.register_craft(
      R::shapeless("vkr_potions:fermented_spider_eye",
                   {"vkr_mushrooms:mushroom_brown", "vkr_core:sugar", "vkr_mobitems:spider_eye"}));
  const char* nugget = "vkr_core:gold_nugget";
  // Eight nuggets surround one melon item in the middle; with no count after the name, one
  // glistering melon results.
  c.register_craft(
      R::shaped("vkr_potions:speckled_melon", {{nugget, nugget, nugget},
                                               {nugget, "vkr_farming:melon_item", nugget},
                                               {nugget, nugget, nugget}}));
}

}  // namespace survival
