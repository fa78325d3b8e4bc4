// Potatoes: seven growing stages and the mature plant, the potato (planted or eaten), the
// baked potato with its cooking and the poisonous potato.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds the potato plant as a chain of seven stage rows plus a mature row and passes it to
// register_crop, then registers the three food items. The raw potato closes the loop: it is the
// drop of the growing stages, the main harvest of the mature plant and the item that plants stage
// 1. The stage names made in potato_chain and the name given to plant_or_eat must therefore stay
// the same.
constexpr const char* kPotato = "vkr_farming:potato_item";
constexpr const char* kPoison = "vkr_farming:potato_item_poison";
// Used both in the potato's food row and in its placing handler, so that eating gives the same
// points by either way.
constexpr double kPotatoPoints = 1;

// Seven stages share three pictures: 1 and 2 use the first, 3 and 4 the second, 5 to 7 the third.
// The fourth picture is kept for the mature plant.
const char* stage_image(int stage) {
  return stage <= 2   ? "vkr_farming_potatoes_stage_0.png"
         : stage <= 4 ? "vkr_farming_potatoes_stage_1.png"
                      : "vkr_farming_potatoes_stage_2.png";
}
// The cuts are those of stage_image, so stages that look alike also get the same top. Change both
// functions together.
int stage_top(int stage) { return stage <= 2 ? -5 : stage <= 4 ? -2 : 2; }

CropChain potato_chain(const engine::Translator& tr) {
  // In the terms of add_plant, 19.75 seconds at 1 in 20 is a run about every 395 seconds for one
  // plant, before the slowdown on dry farmland.
  CropChain chain{.identifier = "plant_potato",
                  .interval = 19.75,
                  .chance = 20,
                  .entry_name = "Premature Potato Plant",
                  .longdesc =
                      "Potato plants are plants which grow on farmland under sunlight in 8 "
                      "stages, but only 4 stages can be visually told apart. On hydrated "
                      "farmland, they grow a bit faster. They can be harvested at any time but "
                      "will only yield a profit when mature.",
                  .mature_longdesc =
                      "Mature potato plants are ready to be harvested for potatoes. They won't "
                      "grow any further."};
  // The rows are added in growth order, which the crop list relies on. Each growing stage drops
  // exactly one potato, so digging early only gives back what was planted.
  for (int i = 1; i <= 7; ++i)
    chain.stages.push_back(
        StageRow{.name = "vkr_farming:potato_" + std::to_string(i),
                 .description = tr("Premature Potato Plant (Stage @1)", {std::to_string(i)}),
                 .image = stage_image(i),
                 .top = stage_top(i),
                 .drop = engine::Drop(std::string(kPotato))});
  // No maximum: every entry is tried.
  engine::DropTable harvest;
  // The first potato is certain and the next three come at 1 in 2 each, so a harvest gives 1 to 4
  // potatoes, 2.5 on average. The poisonous one is a separate 1 in 50 roll and takes no potato
  // away.
  harvest.items = {drop_entry(kPotato, 1), drop_entry(kPotato, 2), drop_entry(kPotato, 2),
                   drop_entry(kPotato, 2), drop_entry(kPoison, 50)};
  chain.mature = StageRow{.name = "vkr_farming:potato",
                          .description = tr("Mature Potato Plant"),
                          .image = "vkr_farming_potatoes_stage_3.png",
                          .top = 1,
                          .drop = engine::Drop(harvest)};
  return chain;
}

constexpr const char* kPlantUsage =
    "Place the potato on farmland (which can be created with a hoe) to plant a potato plant. "
    "They grow in sunlight and grow faster on hydrated farmland. Rightclick an animal to feed "
    "it.";

}  // namespace

void register_potatoes(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  register_crop(game, potato_chain(tr));

  engine::ItemDef potato = food_item(
      game, FoodRow{.name = kPotato,
                    .description = "Potato",
                    .image = "farming_potato.png",
                    .groups = {{"food", 2}, {"eatable", 1}},
                    .points = kPotatoPoints,
                    .saturation = 0.6,
                    .stack_max = 64,
                    .longdesc = "Potatoes are food items which can be eaten, cooked in the "
                                "furnace and planted. Pigs like potatoes."});
  doc_items::kUsagehelp.set(potato, tr(kPlantUsage));
  // The handler is put on the definition before it is registered, and it names the first stage
  // built by potato_chain.
  potato.on_place = plant_or_eat(game, "vkr_farming:potato_1", kPotatoPoints);
  s.registry().register_craft_item(potato);
  s.registry().register_craft_item(food_item(
      game, FoodRow{.name = "vkr_farming:potato_item_baked",
                    .description = "Baked Potato",
                    .image = "farming_potato_baked.png",
                    .groups = {{"food", 2}, {"eatable", 5}},
                    .points = 5,
                    .saturation = 6.0,
                    .stack_max = 64,
                    .longdesc = "Baked potatoes are food items which are more filling than the "
                                "unbaked ones."}));
  // Unlike the raw potato, this one gets no planting handler here and has no cooking recipe below.
  s.registry().register_craft_item(food_item(
      game, FoodRow{.name = kPoison,
                    .description = "Poisonous Potato",
                    .image = "farming_potato_poison.png",
                    .groups = {{"food", 2}, {"eatable", 2}},
                    .points = 2,
                    .saturation = 1.2,
                    .stack_max = 64,
                    .longdesc = "This potato doesn't look too healthy. You can eat it to restore "
                                "hunger points, but there's a 60% chance it will poison you "
                                "briefly."}));

  // One raw potato becomes one baked potato, which raises the food points from 1 to 5 and the
  // saturation from 0.6 to 6.0.
  s.crafting().register_craft(
      engine::CraftRecipe::cooking("vkr_farming:potato_item_baked", kPotato, 10));
}

}  // namespace survival
