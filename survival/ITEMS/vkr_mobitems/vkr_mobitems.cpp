// The creature drop items: one table of foods, one of the other items, and their recipes.
#include "survival/ITEMS/vkr_mobitems/vkr_mobitems.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// One food; a row leaves out what most foods share: food group 2, stacks of 64, nothing
// given back, no usage help.
struct FoodRow {
  // Stored without the mod prefix, which full() adds. The name, description, image and longdesc
  // have no default: a row that left one out would hold a null pointer, which the string building
  // in register_foods can't take.
  const char* name;
  const char* description;
  // Passed to the eat handler as it is, and cut to a whole number for the eatable group.
  double points;
  std::optional<double> saturation = std::nullopt;  // none: the item sets no saturation
  int food = 2;
  int stack = 64;
  // The item handed to the eat handler as what is left after eating, such as the bowl of the stew.
  const char* give_back = "";  // "" for none
  // The middle part of the file name: \"beef_raw\" becomes vkr_mobitems_beef_raw.png.
  const char* image;
  const char* longdesc;
  // Must not be null, because register_foods looks at its first character to see whether there is
  // any help.
  const char* usagehelp = "";
};

constexpr const char* kBowl = "vkr_core:bowl";

// Designated initializers have to follow the order in which FoodRow declares its members, and C++
// rejects a row that swaps them. The poisoning odds in the texts are wording only: nothing in this
// table sets them, so changing a text does not change what the food does.
const FoodRow kFoods[] = {
    {.name = "mutton",
     .description = "Raw Mutton",
     .points = 2,
     .saturation = 1.2,
     .image = "mutton_raw",
     .longdesc = "Raw mutton is the flesh from a sheep and can be eaten safely. Cooking it will "
                 "greatly increase its nutritional value."},
    {.name = "cooked_mutton",
     .description = "Cooked Mutton",
     .points = 6,
     .saturation = 9.6,
     .image = "mutton_cooked",
     .longdesc = "Cooked mutton is the cooked flesh from a sheep and is used as food."},
    {.name = "beef",
     .description = "Raw Beef",
     .points = 3,
     .saturation = 1.8,
     .image = "beef_raw",
     .longdesc = "Raw beef is the flesh from cows and can be eaten safely. Cooking it will greatly "
                 "increase its nutritional value."},
    {.name = "cooked_beef",
     .description = "Steak",
     .points = 8,
     .saturation = 12.8,
     .image = "beef_cooked",
     .longdesc = "Steak is cooked beef from cows and can be eaten."},
    {.name = "chicken",
     .description = "Raw Chicken",
     .points = 2,
     .saturation = 1.2,
     .image = "chicken_raw",
     .longdesc = "Raw chicken is a food item which is not safe to consume. You can eat it to "
                 "restore a few hunger points, but there's a 30% chance to suffer from food "
                 "poisoning, which increases your hunger rate for a while. Cooking raw chicken "
                 "will make it safe to eat and increases its nutritional value."},
    {.name = "cooked_chicken",
     .description = "Cooked Chicken",
     .points = 6,
     .saturation = 7.2,
     .image = "chicken_cooked",
     .longdesc = "A cooked chicken is a healthy food item which can be eaten."},
    {.name = "porkchop",
     .description = "Raw Porkchop",
     .points = 3,
     .saturation = 1.8,
     .image = "porkchop_raw",
     .longdesc = "A raw porkchop is the flesh from a pig and can be eaten safely. Cooking it will "
                 "greatly increase its nutritional value."},
    {.name = "cooked_porkchop",
     .description = "Cooked Porkchop",
     .points = 8,
     .saturation = 12.8,
     .image = "porkchop_cooked",
     .longdesc = "Cooked porkchop is the cooked flesh of a pig and is used as food."},
    {.name = "rabbit",
     .description = "Raw Rabbit",
     .points = 3,
     .saturation = 1.8,
     .image = "rabbit_raw",
     .longdesc = "Raw rabbit is a food item from a dead rabbit. It can be eaten safely. Cooking it "
                 "will increase its nutritional value."},
    {.name = "cooked_rabbit",
     .description = "Cooked Rabbit",
     .points = 5,
     .saturation = 6.0,
     .image = "rabbit_cooked",
     .longdesc = "This is a food item which can be eaten."},
    {.name = "rotten_flesh",
     .description = "Rotten Flesh",
     .points = 4,
     .saturation = 0.8,
     .image = "rotten_flesh",
     .longdesc = "Yuck! This piece of flesh clearly has seen better days. If you're really "
                 "desperate, you can eat it to restore a few hunger points, but there's a 80% "
                 "chance it causes food poisoning, which increases your hunger for a while."},
    {.name = "spider_eye",
     .description = "Spider Eye",
     .points = 2,
     .saturation = 3.2,
     .image = "spider_eye",
     .longdesc = "Spider eyes are used mainly in crafting. If you're really desperate, you can eat "
                 "a spider eye, but it will poison you briefly."},
    {.name = "rabbit_stew",
     .description = "Rabbit Stew",
     .points = 10,
     .saturation = 12.0,
     .food = 3,
     .stack = 1,
     .give_back = kBowl,
     .image = "rabbit_stew",
     .longdesc = "Rabbit stew is a very nutricious food item."},
    {.name = "milk_bucket",
     .description = "Milk",
     .points = 0,
     .food = 3,
     .stack = 1,
     .give_back = kBucketEmpty,
     .image = "bucket_milk",
     .longdesc = "Milk is very refreshing and can be obtained by using a bucket on a cow. Drinking "
                 "it will cure all forms of poisoning, but restores no hunger points.",
     .usagehelp = "Rightclick to drink the milk."},
};

// One craft item; a row leaves out what most share: the group craftitem, stacks of 64, the
// shared crafting-ingredient text, no usage help.
struct ItemRow {
  const char* name;
  const char* description;
  // A row that gives groups replaces this default and does not add to it. Blaze powder therefore
  // repeats craftitem beside brewitem, while the ghast tear, which leaves it out, is not in that
  // group.
  engine::Groups groups = {{"craftitem", 1}};
  int stack = 64;
  // The complete file name with its extension, unlike the shortened form in FoodRow; this lets
  // gunpowder use an image that lacks the mod prefix.
  const char* image;
  const char* longdesc = nullptr;  // nullptr: the shared crafting-ingredient text
  const char* usagehelp = "";
};

// Registered in this order by register_items. Gunpowder is the one row without a longdesc and so
// gets the shared text.
const ItemRow kItems[] = {
    {.name = "bone",
     .description = "Bone",
     .image = "vkr_mobitems_bone.png",
     .longdesc = "Bones can be used to tame wolves so they will protect you. They are also useful "
                 "as a crafting ingredient.",
     .usagehelp = "Wield the bone near wolves to attract them. Use the “Place” key on the wolf to "
                  "give it a bone and tame it. You can then give commands to the tamed wolf by "
                  "using the “Place” key on it."},
    {.name = "string",
     .description = "String",
     .image = "vkr_mobitems_string.png",
     .longdesc = "Strings are used in crafting."},
    {.name = "blaze_rod",
     .description = "Blaze Rod",
     .image = "vkr_mobitems_blaze_rod.png",
     .longdesc = "This is a crafting component dropped from dead blazes."},
    {.name = "blaze_powder",
     .description = "Blaze Powder",
     .groups = {{"craftitem", 1}, {"brewitem", 1}},
     .image = "vkr_mobitems_blaze_powder.png",
     .longdesc = "This item is mainly used for crafting."},
    {.name = "magma_cream",
     .description = "Magma Cream",
     .groups = {{"craftitem", 1}, {"brewitem", 1}},
     .image = "vkr_mobitems_magma_cream.png",
     .longdesc = "Magma cream is a crafting component."},
    {.name = "ghast_tear",
     .description = "Ghast Tear",
     .groups = {{"brewitem", 1}, {"not_in_creative_inventory", 1}},
     .image = "vkr_mobitems_ghast_tear.png",
     .longdesc = "Place this item in an item frame as decoration."},
    {.name = "nether_star",
     .description = "Nether Star",
     .groups = {{"craftitem", 1}, {"not_in_creative_inventory", 1}},
     .image = "vkr_mobitems_nether_star.png",
     .longdesc = "A nether star is dropped when the Wither dies. Place it in an item frame to show "
                 "the world how hardcore you are! Or just as decoration."},
    {.name = "leather",
     .description = "Leather",
     .image = "vkr_mobitems_leather.png",
     .longdesc = "Leather is a versatile crafting component."},
    {.name = "feather",
     .description = "Feather",
     .image = "vkr_mobitems_feather.png",
     .longdesc = "Feathers are used in crafting and are dropped from chickens."},
    {.name = "rabbit_hide",
     .description = "Rabbit Hide",
     .image = "vkr_mobitems_rabbit_hide.png",
     .longdesc = "Rabbit hide is used to create leather."},
    {.name = "rabbit_foot",
     .description = "Rabbit's Foot",
     .groups = {{"brewitem", 1}, {"not_in_creative_inventory", 1}},
     .image = "vkr_mobitems_rabbit_foot.png",
     .longdesc = "Must be your lucky day! Place this item in an item frame for decoration."},
    {.name = "saddle",
     .description = "Saddle",
     .groups = {{"transport", 1}},
     .stack = 1,
     .image = "vkr_mobitems_saddle.png",
     .longdesc = "Saddles can be put on some animals in order to mount them.",
     .usagehelp = "Rightclick an animal (with the saddle in your hand) to try put on the saddle. "
                  "Saddles fit on horses, mules, donkeys and pigs. Horses, mules and donkeys need "
                  "to be tamed first, otherwise they'll reject the saddle. Saddled animals can be "
                  "mounted by rightclicking them again."},
    {.name = "shulker_shell",
     .description = "Shulker Shell",
     .image = "vkr_mobitems_shulker_shell.png",
     .longdesc = "Shulker shells are used in crafting. They are dropped from dead shulkers."},
    {.name = "slimeball",
     .description = "Slimeball",
     .image = "vkr_mobitems_slimeball.png",
     .longdesc = "Slimeballs are used in crafting. They are dropped from slimes."},
    {.name = "gunpowder", .description = "Gunpowder", .image = "default_gunpowder.png"},
    {.name = "carrot_on_a_stick",
     .description = "Carrot on a Stick",
     .groups = {{"transport", 1}},
     .stack = 1,
     .image = "vkr_mobitems_carrot_on_a_stick.png",
     .longdesc = "A carrot on a stick can be used on saddled pigs to ride them.",
     .usagehelp = "Place it on a saddled pig to mount it. You can now ride the pig like a horse. "
                  "Pigs will also walk towards you when you just wield the carrot on a stick."},
};

constexpr const char* kCraftitemHelp = "This item is primarily used for crafting other items.";

// Turns a bare table name into the registered one: \"bone\" becomes \"vkr_mobitems:bone\". The
// tables and the recipes both go through it, so they agree on the prefix.
std::string full(const char* name) { return std::string("vkr_mobitems:") + name; }

// Milk: drunk through the eat procedure, and when it was accepted (or in creative mode)
// every poisoning ends.
engine::OnUse drink_milk(Game& game) {
  // Built once and copied into the callback, which then reuses it for each drink. The 0 and the
  // empty bucket repeat the points and give_back of the milk row, so the two places have to be
  // changed together.
  engine::OnUse eat = game.server().interact().eat_handler(0, kBucketEmpty);
  return [&game, eat](engine::ItemStack stack, const engine::ObjectRef& user,
                      const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    // The stack is moved into the eat handler and must not be read afterwards; what happened has
    // to be worked out from the result.
    std::optional<engine::ItemStack> result = eat(std::move(stack), user, pointed);
    // Milk stacks to 1, so an accepted drink leaves something other than a milk bucket, and
    // getting the milk bucket back means it was refused. An absent result counts as drunk too.
    // With larger stacks this test would fail, since one of two buckets drunk would still leave
    // milk in the hand.
    const bool drunk = !result || result->get_name() != kMilkBucket;
    engine::Player* p = engine::player_of(user);
    // In creative mode the name of the returned item does not decide, so the cure runs even if the
    // milk is still in the hand. A user that is not a player is left out, and the module is looked
    // up at drinking time, not when the callback is made.
    if (p && game.vkr_mobitems && (drunk || game.server().creative_mode()))
      game.vkr_mobitems->drank_milk(*p);
    return result;
  };
}

void register_foods(Game& game, const engine::Translator& tr) {
  engine::Server& s = game.server();
  for (const FoodRow& row : kFoods) {
    engine::ItemDef def;
    def.name = full(row.name);
    def.description = tr(row.description);
    def.inventory_image = std::string("vkr_mobitems_") + row.image + ".png";
    def.wield_image = def.inventory_image;
    def.stack_max = row.stack;
    // Compared by full name, so the milk row and kMilkBucket must keep naming the same item. If
    // they differed, milk would be registered as ordinary food and cure nothing.
    const bool milk = def.name == kMilkBucket;
    def.groups = {{"food", row.food}};
    // Milk is marked as edible on a full stomach and gets no eatable rating; the other foods get
    // their points as that rating.
    if (milk)
      def.groups["can_eat_when_full"] = 1;
    else
      def.groups["eatable"] = static_cast<int>(row.points);
    // Tests whether the row gives a value, not whether that value is nonzero: an explicit 0 would
    // still be set. Milk is the row that gives none.
    if (row.saturation) vkr_hunger::kSaturation.set(def, *row.saturation);
    doc_items::kLongdesc.set(def, tr(row.longdesc));
    if (row.usagehelp[0] != '\0') doc_items::kUsagehelp.set(def, tr(row.usagehelp));
    if (milk) {
      def.on_place = drink_milk(game);
    } else {
      def.on_place = s.interact().eat_handler(row.points, row.give_back);
    }
    // Copied after the branch above has chosen the handler, so that eating works the same whether
    // the player points at a block or at nothing.
    def.on_secondary_use = def.on_place;
    s.registry().register_craft_item(def);
  }
}

void register_items(Game& game, const engine::Translator& tr) {
  engine::Registry& reg = game.server().registry();
  for (const ItemRow& row : kItems) {
    engine::ItemDef def;
    def.name = full(row.name);
    def.description = tr(row.description);
    def.groups = row.groups;
    def.stack_max = row.stack;
    def.inventory_image = row.image;
    // The fallback is chosen before translating, so the shared text goes through the translator
    // like the texts of the rows.
    doc_items::kLongdesc.set(def, tr(row.longdesc ? row.longdesc : kCraftitemHelp));
    if (row.usagehelp[0] != '\0') doc_items::kUsagehelp.set(def, tr(row.usagehelp));
    // This one item is registered as a tool and the rest as craft items. The match is on the full
    // name, so renaming the row without changing this line would silently make it a craft item.
    if (def.name == "vkr_mobitems:carrot_on_a_stick")
      reg.register_tool(def);
    else
      reg.register_craft_item(def);
  }
}

void register_recipes(engine::Crafting& c) {
  using R = engine::CraftRecipe;
  // Each word gives both ends of a cooking recipe: \"beef\" turns vkr_mobitems:beef into
  // vkr_mobitems:cooked_beef. A meat added here needs both rows in kFoods under exactly these
  // names.
  for (const char* meat : {"mutton", "beef", "chicken", "porkchop", "rabbit"})
    c.register_craft(R::cooking(full((std::string("cooked_") + meat).c_str()), full(meat), 10));
  const std::string rabbit = full("cooked_rabbit"), potato = "vkr_farming:potato_item_baked",
                    carrot = "vkr_farming:carrot_item", mushroom = "group:mushroom";
  // The stew is registered twice with the mushroom and the carrot swapped, so either may lie on
  // the left. The rabbit goes above the potato and the bowl below it, the same bowl that the
  // stew's row gives back after eating.
  c.register_craft(R::shaped(full("rabbit_stew"),
                             {{"", rabbit, ""}, {mushroom, potato, carrot}, {"", kBowl, ""}}));
  c.register_craft(R::shaped(full("rabbit_stew"),
                             {{"", rabbit, ""}, {carrot, potato, mushroom}, {"", kBowl, ""}}));
  const std::string hide = full("rabbit_hide"), ball = full("slimeball");
  // Four hides in a square of two by two make one piece of leather.
  c.register_craft(R::shaped(full("leather"), {{hide, hide}, {hide, hide}}));
  // The number after the space in the item string is the count, so one rod gives two powders.
  c.register_craft(R::shapeless(full("blaze_powder") + " 2", {full("blaze_rod")}));
  c.register_craft(R::shapeless(full("magma_cream"), {full("blaze_powder"), ball}));
  // Nine balls come out of a block and the recipe below puts nine in, so converting back and forth
  // neither gains nor loses any. A change to one count has to be made to the other.
  c.register_craft(R::shapeless(ball + " 9", {"vkr_core:slimeblock"}));
  c.register_craft(R::shaped("vkr_core:slimeblock",
                             {{ball, ball, ball}, {ball, ball, ball}, {ball, ball, ball}}));
  c.register_craft(R::fuel(full("blaze_rod"), 120));
}

}  // namespace

// Creates the module object first and then registers the foods, the other items and lastly the
// recipes, which name entries of both tables. The milk callback keeps a reference to `game`, so
// the game must outlive the registered items.
void load_vkr_mobitems(Game& game) {
  game.vkr_mobitems = std::make_unique<VkrMobitems>();
  const engine::Translator tr = game.server().translator("vkr_mobitems");
  register_foods(game, tr);
  register_items(game, tr);
  register_recipes(game.server().crafting());
}

}  // namespace survival
