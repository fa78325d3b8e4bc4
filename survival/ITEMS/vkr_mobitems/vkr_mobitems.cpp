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

struct FoodRow {
  const char* name;
  const char* description;
  double points;
  std::optional<double> saturation;
  int food;
  int stack;
  const char* give_back;  // "" for none
  const char* image;
  const char* longdesc;
  const char* usagehelp;
};

constexpr const char* kBowl = "vkr_core:bowl";

const FoodRow kFoods[] = {
    {"mutton", "Raw Mutton", 2, 1.2, 2, 64, "", "mutton_raw",
     "Raw mutton is the flesh from a sheep and can be eaten safely. Cooking it will greatly "
     "increase its nutritional value.",
     ""},
    {"cooked_mutton", "Cooked Mutton", 6, 9.6, 2, 64, "", "mutton_cooked",
     "Cooked mutton is the cooked flesh from a sheep and is used as food.", ""},
    {"beef", "Raw Beef", 3, 1.8, 2, 64, "", "beef_raw",
     "Raw beef is the flesh from cows and can be eaten safely. Cooking it will greatly increase "
     "its nutritional value.",
     ""},
    {"cooked_beef", "Steak", 8, 12.8, 2, 64, "", "beef_cooked",
     "Steak is cooked beef from cows and can be eaten.", ""},
    {"chicken", "Raw Chicken", 2, 1.2, 2, 64, "", "chicken_raw",
     "Raw chicken is a food item which is not safe to consume. You can eat it to restore a few "
     "hunger points, but there's a 30% chance to suffer from food poisoning, which increases "
     "your hunger rate for a while. Cooking raw chicken will make it safe to eat and increases "
     "its nutritional value.",
     ""},
    {"cooked_chicken", "Cooked Chicken", 6, 7.2, 2, 64, "", "chicken_cooked",
     "A cooked chicken is a healthy food item which can be eaten.", ""},
    {"porkchop", "Raw Porkchop", 3, 1.8, 2, 64, "", "porkchop_raw",
     "A raw porkchop is the flesh from a pig and can be eaten safely. Cooking it will greatly "
     "increase its nutritional value.",
     ""},
    {"cooked_porkchop", "Cooked Porkchop", 8, 12.8, 2, 64, "", "porkchop_cooked",
     "Cooked porkchop is the cooked flesh of a pig and is used as food.", ""},
    {"rabbit", "Raw Rabbit", 3, 1.8, 2, 64, "", "rabbit_raw",
     "Raw rabbit is a food item from a dead rabbit. It can be eaten safely. Cooking it will "
     "increase its nutritional value.",
     ""},
    {"cooked_rabbit", "Cooked Rabbit", 5, 6.0, 2, 64, "", "rabbit_cooked",
     "This is a food item which can be eaten.", ""},
    {"rotten_flesh", "Rotten Flesh", 4, 0.8, 2, 64, "", "rotten_flesh",
     "Yuck! This piece of flesh clearly has seen better days. If you're really desperate, you "
     "can eat it to restore a few hunger points, but there's a 80% chance it causes food "
     "poisoning, which increases your hunger for a while.",
     ""},
    {"spider_eye", "Spider Eye", 2, 3.2, 2, 64, "", "spider_eye",
     "Spider eyes are used mainly in crafting. If you're really desperate, you can eat a spider "
     "eye, but it will poison you briefly.",
     ""},
    {"rabbit_stew", "Rabbit Stew", 10, 12.0, 3, 1, kBowl, "rabbit_stew",
     "Rabbit stew is a very nutricious food item.", ""},
    {"milk_bucket", "Milk", 0, std::nullopt, 3, 1, kBucketEmpty, "bucket_milk",
     "Milk is very refreshing and can be obtained by using a bucket on a cow. Drinking it will "
     "cure all forms of poisoning, but restores no hunger points.",
     "Rightclick to drink the milk."},
};

struct ItemRow {
  const char* name;
  const char* description;
  engine::Groups groups;
  int stack;
  const char* image;
  const char* longdesc;  // nullptr: the shared crafting-ingredient text
  const char* usagehelp;
};

const ItemRow kItems[] = {
    {"bone",
     "Bone",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_bone.png",
     "Bones can be used to tame wolves so they will protect you. They are also useful as a "
     "crafting ingredient.",
     "Wield the bone near wolves to attract them. Use the “Place” key on the wolf to give it a "
     "bone and tame it. You can then give commands to the tamed wolf by using the “Place” key "
     "on it."},
    {"string",
     "String",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_string.png",
     "Strings are used in crafting.",
     ""},
    {"blaze_rod",
     "Blaze Rod",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_blaze_rod.png",
     "This is a crafting component dropped from dead blazes.",
     ""},
    {"blaze_powder",
     "Blaze Powder",
     {{"craftitem", 1}, {"brewitem", 1}},
     64,
     "vkr_mobitems_blaze_powder.png",
     "This item is mainly used for crafting.",
     ""},
    {"magma_cream",
     "Magma Cream",
     {{"craftitem", 1}, {"brewitem", 1}},
     64,
     "vkr_mobitems_magma_cream.png",
     "Magma cream is a crafting component.",
     ""},
    {"ghast_tear",
     "Ghast Tear",
     {{"brewitem", 1}, {"not_in_creative_inventory", 1}},
     64,
     "vkr_mobitems_ghast_tear.png",
     "Place this item in an item frame as decoration.",
     ""},
    {"nether_star",
     "Nether Star",
     {{"craftitem", 1}, {"not_in_creative_inventory", 1}},
     64,
     "vkr_mobitems_nether_star.png",
     "A nether star is dropped when the Wither dies. Place it in an item frame to show the world "
     "how hardcore you are! Or just as decoration.",
     ""},
    {"leather",
     "Leather",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_leather.png",
     "Leather is a versatile crafting component.",
     ""},
    {"feather",
     "Feather",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_feather.png",
     "Feathers are used in crafting and are dropped from chickens.",
     ""},
    {"rabbit_hide",
     "Rabbit Hide",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_rabbit_hide.png",
     "Rabbit hide is used to create leather.",
     ""},
    {"rabbit_foot",
     "Rabbit's Foot",
     {{"brewitem", 1}, {"not_in_creative_inventory", 1}},
     64,
     "vkr_mobitems_rabbit_foot.png",
     "Must be your lucky day! Place this item in an item frame for decoration.",
     ""},
    {"saddle",
     "Saddle",
     {{"transport", 1}},
     1,
     "vkr_mobitems_saddle.png",
     "Saddles can be put on some animals in order to mount them.",
     "Rightclick an animal (with the saddle in your hand) to try put on the saddle. Saddles fit "
     "on horses, mules, donkeys and pigs. Horses, mules and donkeys need to be tamed first, "
     "otherwise they'll reject the saddle. Saddled animals can be mounted by rightclicking them "
     "again."},
    {"shulker_shell",
     "Shulker Shell",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_shulker_shell.png",
     "Shulker shells are used in crafting. They are dropped from dead shulkers.",
     ""},
    {"slimeball",
     "Slimeball",
     {{"craftitem", 1}},
     64,
     "vkr_mobitems_slimeball.png",
     "Slimeballs are used in crafting. They are dropped from slimes.",
     ""},
    {"gunpowder", "Gunpowder", {{"craftitem", 1}}, 64, "default_gunpowder.png", nullptr, ""},
    {"carrot_on_a_stick",
     "Carrot on a Stick",
     {{"transport", 1}},
     1,
     "vkr_mobitems_carrot_on_a_stick.png",
     "A carrot on a stick can be used on saddled pigs to ride them.",
     "Place it on a saddled pig to mount it. You can now ride the pig like a horse. Pigs will "
     "also walk towards you when you just wield the carrot on a stick."},
};

constexpr const char* kCraftitemHelp = "This item is primarily used for crafting other items.";

std::string full(const char* name) { return std::string("vkr_mobitems:") + name; }

// Milk: drunk through the eat procedure, and when it was accepted (or in creative mode)
// every poisoning ends.
engine::OnUse drink_milk(Game& game) {
  engine::OnUse eat = game.server().interact().eat_handler(0, kBucketEmpty);
  return [&game, eat](engine::ItemStack stack, const engine::ObjectRef& user,
                      const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    std::optional<engine::ItemStack> result = eat(std::move(stack), user, pointed);
    const bool drunk = !result || result->get_name() != kMilkBucket;
    engine::Player* p = engine::player_of(user);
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
    const bool milk = def.name == kMilkBucket;
    def.groups = {{"food", row.food}};
    if (milk)
      def.groups["can_eat_when_full"] = 1;
    else
      def.groups["eatable"] = static_cast<int>(row.points);
    if (row.saturation) vkr_hunger::kSaturation.set(def, *row.saturation);
    doc_items::kLongdesc.set(def, tr(row.longdesc));
    if (row.usagehelp[0] != '\0') doc_items::kUsagehelp.set(def, tr(row.usagehelp));
    if (milk) {
      def.on_place = drink_milk(game);
    } else {
      def.on_place = s.interact().eat_handler(row.points, row.give_back);
    }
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
    doc_items::kLongdesc.set(def, tr(row.longdesc ? row.longdesc : kCraftitemHelp));
    if (row.usagehelp[0] != '\0') doc_items::kUsagehelp.set(def, tr(row.usagehelp));
    if (def.name == "vkr_mobitems:carrot_on_a_stick")
      reg.register_tool(def);
    else
      reg.register_craft_item(def);
  }
}

void register_recipes(engine::Crafting& c) {
  using R = engine::CraftRecipe;
  for (const char* meat : {"mutton", "beef", "chicken", "porkchop", "rabbit"})
    c.register_craft(R::cooking(full((std::string("cooked_") + meat).c_str()), full(meat), 10));
  const std::string rabbit = full("cooked_rabbit"), potato = "vkr_farming:potato_item_baked",
                    carrot = "vkr_farming:carrot_item", mushroom = "group:mushroom";
  c.register_craft(R::shaped(full("rabbit_stew"),
                             {{"", rabbit, ""}, {mushroom, potato, carrot}, {"", kBowl, ""}}));
  c.register_craft(R::shaped(full("rabbit_stew"),
                             {{"", rabbit, ""}, {carrot, potato, mushroom}, {"", kBowl, ""}}));
  const std::string hide = full("rabbit_hide"), ball = full("slimeball");
  c.register_craft(R::shaped(full("leather"), {{hide, hide}, {hide, hide}}));
  c.register_craft(R::shapeless(full("blaze_powder") + " 2", {full("blaze_rod")}));
  c.register_craft(R::shapeless(full("magma_cream"), {full("blaze_powder"), ball}));
  c.register_craft(R::shapeless(ball + " 9", {"vkr_core:slimeblock"}));
  c.register_craft(R::shaped("vkr_core:slimeblock",
                             {{ball, ball, ball}, {ball, ball, ball}, {ball, ball, ball}}));
  c.register_craft(R::fuel(full("blaze_rod"), 120));
}

}  // namespace

void load_vkr_mobitems(Game& game) {
  game.vkr_mobitems = std::make_unique<VkrMobitems>();
  const engine::Translator tr = game.server().translator("vkr_mobitems");
  register_foods(game, tr);
  register_items(game, tr);
  register_recipes(game.server().crafting());
}

}  // namespace survival
