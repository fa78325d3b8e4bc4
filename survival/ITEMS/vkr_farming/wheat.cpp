// Wheat: its seven growing stages and the mature plant, the seeds, wheat, bread, the
// cookie and the hay bale, with their recipes.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// Describes wheat as a chain of seven growing rows and a mature row for register_crop, then
// registers the items that come from it. Seeds plant the first stage and drop from all of them,
// while wheat itself comes only from the mature plant or from unpacking a hay bale. The small
// builders return unregistered definitions, so register_wheat can add usage text and handlers
// before handing them over. Recipes come last and refer to the items by name.
constexpr const char* kSeeds = "vkr_farming:wheat_seeds";
constexpr const char* kWheat = "vkr_farming:wheat_item";
constexpr const char* kHay = "vkr_farming:hay_block";
// One entry for each growing stage, read with the stage number less one. The loop in wheat_chain
// runs to 7, so the array must keep seven entries.
constexpr int kStageTops[] = {-5, -2, 0, 3, 5, 6, 7};

constexpr const char* kPlantHelp =
    "Premature wheat plants grow on farmland under sunlight in 8 stages. On hydrated farmland, "
    "they grow faster. They can be harvested at any time but will only yield a profit when "
    "mature.";
constexpr const char* kSeedUsage =
    "Place the wheat seeds on farmland (which can be created with a hoe) to plant a wheat plant. "
    "They grow in sunlight and grow faster on hydrated farmland. Rightclick an animal to feed "
    "it wheat seeds.";

CropChain wheat_chain(const engine::Translator& tr) {
  CropChain chain{.identifier = "plant_wheat",
                  .interval = 25,
                  .chance = 20,
                  .entry_name = "Premature Wheat Plant",
                  .longdesc = kPlantHelp,
                  .mature_longdesc =
                      "Mature wheat plants are ready to be harvested for wheat and wheat seeds. "
                      "They won't grow any further."};
  // Stages count from 1 but pictures from 0, so stage 1 shows picture 0 and stage 7 shows picture
  // 6, which leaves picture 7 for the mature plant. Each of these stages drops one seed, the same
  // as was planted.
  for (int i = 1; i <= 7; ++i)
    chain.stages.push_back(
        StageRow{.name = "vkr_farming:wheat_" + std::to_string(i),
                 .description = tr("Premature Wheat Plant (Stage @1)", {std::to_string(i)}),
                 .image = "vkr_farming_wheat_stage_" + std::to_string(i - 1) + ".png",
                 .top = kStageTops[i - 1],
                 .drop = engine::Drop(std::string(kSeeds))});
  engine::DropTable harvest;
  // The limit equals the number of entries, so it cuts nothing off now; a fifth entry would begin
  // to compete with the others. One wheat and one seed are certain, and further seeds come at 1 in
  // 2 and 1 in 5, giving 1 to 3 seeds, 1.7 on average.
  harvest.max_items = 4;
  harvest.items = {drop_entry(kSeeds, 1), drop_entry(kSeeds, 2), drop_entry(kSeeds, 5),
                   drop_entry(kWheat, 1)};
  // No top is given here, so the mature row keeps the default of StageRow.
  chain.mature = StageRow{.name = "vkr_farming:wheat",
                          .description = tr("Mature Wheat Plant"),
                          .image = "vkr_farming_wheat_stage_7.png",
                          .drop = engine::Drop(harvest)};
  return chain;
}

// Builds a plain crafting item without registering it. The stack size is not set, so it stays at
// the default of ItemDef.
engine::ItemDef craft_item(const engine::Translator& tr, const char* name, const char* description,
                           const char* image, const char* longdesc) {
  engine::ItemDef def;
  def.name = name;
  def.description = tr(description);
  def.inventory_image = image;
  def.groups = {{"craftitem", 1}};
  doc_items::kLongdesc.set(def, tr(longdesc));
  return def;
}

// Needs game.vkr_util to exist already, because the placing handler is fetched from it while the
// definition is built.
engine::NodeDef hay_block(Game& game, const engine::Translator& tr) {
  engine::NodeDef def;
  def.name = kHay;
  def.description = tr("Hay Bale");
  def.tiles = {"vkr_farming_hayblock_top.png", "vkr_farming_hayblock_top.png",
               "vkr_farming_hayblock_side.png"};
  def.state_mode = engine::StateMode::Facing;
  def.on_place = game.vkr_util->rotate_axis_handler();
  def.ground_content = false;
  def.stack_max = 64;
  // The fall damage value is a signed percentage: with -80, a fall that would cost 10 costs 2.
  def.groups = {
      {"handy", 1}, {"flammable", 2}, {"building_block", 1}, {"fall_damage_add_percent", -80}};
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  vkr_autogroup::kHardness.set(def, 0.5);
  vkr_autogroup::kBlastResistance.set(def, 2.5);
  doc_items::kLongdesc.set(def, tr("Hay bales are decorative blocks made from wheat."));
  return def;
}

// These rows leave out stack_max and take the default of FoodRow. A further food needs only
// another row, since register_wheat walks the whole array.
const FoodRow kFoods[] = {
    {.name = "vkr_farming:bread",
     .description = "Bread",
     .image = "farming_bread.png",
     .groups = {{"food", 2}, {"eatable", 5}},
     .points = 5,
     .saturation = 6.0,
     .longdesc = "This is a food item which can be eaten."},
    {.name = "vkr_farming:cookie",
     .description = "Cookie",
     .image = "farming_cookie.png",
     .groups = {{"food", 2}, {"eatable", 2}},
     .points = 2,
     .saturation = 0.4,
     .longdesc = "This is a food item which can be eaten."},
};

}  // namespace

void register_wheat(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_farming");
  register_crop(game, wheat_chain(tr));

  engine::ItemDef seeds = craft_item(tr, kSeeds, "Wheat Seeds", "vkr_farming_wheat_seeds.png",
                                     "Grows into a wheat plant. Chickens like wheat seeds.");
  doc_items::kUsagehelp.set(seeds, tr(kSeedUsage));
  // The name must match the first stage built by wheat_chain, or the seeds would point at a block
  // that is not part of the crop.
  seeds.on_place = seed_place(game, "vkr_farming:wheat_1");
  reg.register_craft_item(seeds);
  reg.register_craft_item(craft_item(tr, kWheat, "Wheat", "farming_wheat_harvested.png",
                                     "Wheat is used in crafting. Some animals like wheat."));
  for (const FoodRow& row : kFoods) reg.register_craft_item(food_item(game, row));
  reg.register_block(hay_block(game, tr));

  engine::Crafting& crafting = s.crafting();
  const std::string w = kWheat;
  crafting.register_craft(engine::CraftRecipe::shaped("vkr_farming:bread", {{w, w, w}}));
  // Two wheat and one brown dye give eight cookies.
  crafting.register_craft(
      engine::CraftRecipe::shaped("vkr_farming:cookie 8", {{w, "vkr_dye:brown", w}}));
  // Nine wheat make a bale and the next recipe gives nine back, so wheat can be stored as bales
  // without loss.
  crafting.register_craft(engine::CraftRecipe::shaped(kHay, {{w, w, w}, {w, w, w}, {w, w, w}}));
  crafting.register_craft(engine::CraftRecipe::shaped(w + " 9", {{kHay}}));
}

}  // namespace survival
