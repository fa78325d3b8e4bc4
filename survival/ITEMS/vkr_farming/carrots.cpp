// Carrots: seven growing stages and the mature plant, the carrot (planted or eaten) and
// the golden carrot with its recipe.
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

// Describes the carrot crop for register_crop and makes the carrot serve as both seed and food.
// The carrot starts as an ordinary food item whose place handler is then exchanged for one that
// tries to plant first and eats otherwise. Its secondary use stays plain eating. The planted stage
// is found by name, so the names made in the chain and the one given to the handler have to agree.
constexpr const char* kCarrot = "vkr_farming:carrot_item";
// Shared by the food row and the plant-or-eat handler, so a carrot feeds the same amount whichever
// of its two handlers eats it.
constexpr double kCarrotPoints = 3;

// Stages 1 and 2, 3 and 4, 5 to 7 share a picture and a height.
const char* stage_image(int stage) {
  return stage <= 2   ? "farming_carrot_1.png"
         : stage <= 4 ? "farming_carrot_2.png"
                      : "farming_carrot_3.png";
}
// Sixteenths of a block from the cell's centre: stage 3 gives -3, a top at -0.1875, while stages 5
// to 7 give 2, a top at 0.125.
int stage_top(int stage) { return stage <= 2 ? -5 : stage <= 4 ? -3 : 2; }

CropChain carrot_chain(const engine::Translator& tr) {
  CropChain chain{.identifier = "plant_carrot",
                  .interval = 25,
                  .chance = 20,
                  .entry_name = "Premature Carrot Plant",
                  .longdesc =
                      "Carrot plants are plants which grow on farmland under sunlight in 8 "
                      "stages, but only 4 stages can be visually told apart. On hydrated "
                      "farmland, they grow a bit faster. They can be harvested at any time but "
                      "will only yield a profit when mature.",
                  .mature_longdesc =
                      "Mature carrot plants are ready to be harvested for carrots. They won't "
                      "grow any further."};
  // The growing stages count from 1 and must be added in growing order, because grow_plant
  // advances by position in this list. The mature plant is no member of it and carries no number.
  for (int i = 1; i <= 7; ++i)
    chain.stages.push_back(
        StageRow{.name = "vkr_farming:carrot_" + std::to_string(i),
                 .description = tr("Premature Carrot Plant (Stage @1)", {std::to_string(i)}),
                 .image = stage_image(i),
                 .top = stage_top(i),
                 .drop = engine::Drop(std::string(kCarrot))});
  const std::string c = kCarrot;
  engine::DropTable harvest;
  harvest.max_items = 1;
  // With one drop at most, the first entry that hits ends the draw. Four carrots come with 1/5,
  // three with 4/5 * 1/2 = 2/5, two with 2/5 * 1/2 = 1/5. The last entry has chance 1 in 1 and
  // catches the remaining 1/5, so a harvest is never empty.
  harvest.items = {drop_entry(c + " 4", 5), drop_entry(c + " 3", 2), drop_entry(c + " 2", 2),
                   drop_entry(c, 1)};
  chain.mature = StageRow{.name = "vkr_farming:carrot",
                          .description = tr("Mature Carrot Plant"),
                          .image = "farming_carrot_4.png",
                          .top = 4,
                          .drop = engine::Drop(harvest)};
  return chain;
}

constexpr const char* kPlantUsage =
    "Place the carrot on farmland (which can be created with a hoe) to plant a carrot plant. "
    "They grow in sunlight and grow faster on hydrated farmland. Rightclick an animal to feed "
    "it.";

}  // namespace

void register_carrots(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  register_crop(game, carrot_chain(tr));

  engine::ItemDef carrot = food_item(
      game,
      FoodRow{.name = kCarrot,
              .description = "Carrot",
              .image = "farming_carrot.png",
              .groups = {{"food", 2}, {"eatable", 3}},
              .points = kCarrotPoints,
              .saturation = 3.6,
              .longdesc = "Carrots can be eaten and planted. Pigs and rabbits like carrots."});
  doc_items::kUsagehelp.set(carrot, tr(kPlantUsage));
  // Replaces the eating handler that food_item put here. It has to happen before the registration
  // below, which takes the finished definition.
  carrot.on_place = plant_or_eat(game, "vkr_farming:carrot_1", kCarrotPoints);
  s.registry().register_craft_item(carrot);
  // The golden carrot keeps both eating handlers from food_item, so it cannot be planted.
  s.registry().register_craft_item(food_item(
      game, FoodRow{.name = "vkr_farming:carrot_item_gold",
                    .description = "Golden Carrot",
                    .image = "farming_carrot_gold.png",
                    .groups = {{"brewitem", 1}, {"food", 2}, {"eatable", 6}},
                    .points = 6,
                    .saturation = 14.4,
                    .longdesc = "A golden carrot is a precious food item which can be eaten. It "
                                "is really, really filling!"}));

  const std::string n = "vkr_core:gold_nugget";
  // Eight nuggets surround one carrot.
  s.crafting().register_craft(engine::CraftRecipe::shaped("vkr_farming:carrot_item_gold",
                                                          {{n, n, n}, {n, kCarrot, n}, {n, n, n}}));
}

}  // namespace survival
