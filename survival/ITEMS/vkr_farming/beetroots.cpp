// Beetroots: three growing stages and the mature plant, the seeds, the beetroot and the
// beetroot soup with its recipe.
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

// Builds the beetroot's crop chain as plain data and hands it to register_crop, which makes the
// blocks and the growth rule from it. The items tie into that chain by name: the seeds plant its
// first stage, and its blocks drop seeds and beetroots again. The names are plain strings that are
// matched only when used, so a stage renamed in the chain must be renamed in the seeds' place
// handler too.
constexpr const char* kSeeds = "vkr_farming:beetroot_seeds";
constexpr const char* kBeetroot = "vkr_farming:beetroot_item";
// Tops of the selection boxes in sixteenths of a block from the cell's centre, indexed by stage.
// crop_block turns -5 into -0.3125, which makes the youngest plant's box 3/16 high.
constexpr int kStageTops[] = {-5, -3, 2};

// Stage descriptions are translated here because crop_block copies them as they stand. The entry
// name and the long descriptions stay untranslated, since register_crop translates them itself.
CropChain beetroot_chain(const engine::Translator& tr) {
  CropChain chain{.identifier = "plant_beetroot",
                  .interval = 68,
                  .chance = 3,
                  .entry_name = "Premature Beetroot Plant",
                  .longdesc =
                      "Beetroot plants are plants which grow on farmland under sunlight in 4 "
                      "stages. On hydrated farmland, they grow a bit faster. They can be "
                      "harvested at any time but will only yield a profit when mature.",
                  .mature_longdesc =
                      "A mature beetroot plant is a farming plant which is ready to be "
                      "harvested for a beetroot and some beetroot seeds. It won't grow any "
                      "further."};
  // The stage names count from 0, their descriptions from 1.
  for (int i = 0; i < 3; ++i)
    chain.stages.push_back(StageRow{
        .name = "vkr_farming:beetroot_" + std::to_string(i),
        .description = tr("Premature Beetroot Plant (Stage " + std::to_string(i + 1) + ")"),
        .image = "vkr_farming_beetroot_" + std::to_string(i) + ".png",
        .top = kStageTops[i],
        .drop = engine::Drop(std::string(kSeeds))});
  const std::string seeds = kSeeds;
  engine::DropTable harvest;
  harvest.max_items = 2;
  // The entries are tried in order until two have dropped. The beetroot's chance is 1 in 1, so it
  // takes one of the two places, and the first seed entry that hits takes the other. Three seeds
  // come with 1/4, two with 3/4 * 1/4 = 3/16, one with 9/64, and 27/64 of the harvests give no
  // seeds.
  harvest.items = {drop_entry(kBeetroot, 1), drop_entry(seeds + " 3", 4),
                   drop_entry(seeds + " 2", 4), drop_entry(seeds, 4)};
  chain.mature = StageRow{.name = "vkr_farming:beetroot",
                          .description = tr("Mature Beetroot Plant"),
                          .image = "vkr_farming_beetroot_3.png",
                          .top = 3,
                          .drop = engine::Drop(harvest)};
  return chain;
}

}  // namespace

void register_beetroots(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_farming");
  register_crop(game, beetroot_chain(tr));

  engine::ItemDef seeds;
  seeds.name = kSeeds;
  seeds.description = tr("Beetroot Seeds");
  seeds.inventory_image = "vkr_farming_beetroot_seeds.png";
  seeds.groups = {{"craftitem", 1}};
  doc_items::kLongdesc.set(seeds, tr("Grows into a beetroot plant. Chickens like beetroot seeds."));
  doc_items::kUsagehelp.set(
      seeds, tr("Place the beetroot seeds on farmland (which can be created with a hoe) to plant "
                "a beetroot plant. They grow in sunlight and grow faster on hydrated farmland. "
                "Rightclick an animal to feed it beetroot seeds."));
  // This must be the name of the chain's stage 0. place_seed looks it up at planting time and
  // plants nothing when no such block is registered.
  seeds.on_place = seed_place(game, "vkr_farming:beetroot_0");
  reg.register_craft_item(seeds);
  // The texts go in untranslated, because food_item runs them through the translator.
  reg.register_craft_item(food_item(
      game, FoodRow{.name = kBeetroot,
                    .description = "Beetroot",
                    .image = "vkr_farming_beetroot.png",
                    .groups = {{"food", 2}, {"eatable", 1}},
                    .points = 1,
                    .saturation = 1.2,
                    .longdesc = "Beetroots are both used as food item and a dye ingredient. Pigs "
                                "like beetroots, too."}));
  reg.register_craft_item(food_item(game, FoodRow{.name = "vkr_farming:beetroot_soup",
                                                  .description = "Beetroot Soup",
                                                  .image = "vkr_farming_beetroot_soup.png",
                                                  .groups = {{"food", 3}, {"eatable", 6}},
                                                  .points = 6,
                                                  .saturation = 7.2,
                                                  .replace = "vkr_core:bowl",
                                                  .stack_max = 1,
                                                  .longdesc = "Beetroot soup is a food item."}));

  const std::string b = kBeetroot;
  // Two full rows make six beetroots, above a bowl in the middle of the bottom row.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      "vkr_farming:beetroot_soup", {{b, b, b}, {b, b, b}, {"", "vkr_core:bowl", ""}}));
}

}  // namespace survival
