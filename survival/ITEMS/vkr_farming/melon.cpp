// Melons: the stems, the melon (the stems' gourd), the slices and the seeds, with their
// recipes.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

// Fills in the melon's data and hands it to the code shared with the pumpkin. The growing stems
// and seeds go through register_stems first, because add_gourd expects a crop whose last step is
// the mature stem named by kStem. add_gourd then takes the mature stem and the melon block, and
// grows one beside the other. Slices link the two ends: the block drops them, and recipes turn
// them back into seeds or a whole melon.
constexpr const char* kMelon = "vkr_farming:melon";
constexpr const char* kSlice = "vkr_farming:melon_item";
constexpr const char* kSeeds = "vkr_farming:melon_seeds";
constexpr const char* kStem = "vkr_farming:melontige_unconnect";

// The stage number is appended to stage_prefix, giving melontige_1 to melontige_7. The mature and
// linked stems share that prefix with a word instead of a digit, so the prefix alone does not tell
// a growing stage from a finished stem.
const StemKind kMelonStems{
    .identifier = "plant_melon_stem",
    .stage_prefix = "vkr_farming:melontige_",
    .stage_description = "Premature Melon Stem (Stage @1)",
    .picture = "vkr_farming_melon_stem_disconnected.png",
    .entry_name = "Premature Melon Stem",
    .stage_help =
        "Melon stems grow on farmland in 8 stages. On hydrated farmland, the growth is "
        "a bit quicker. Mature melon stems are able to grow melons.",
    .mature = kStem,
    .seeds = kSeeds,
    .seeds_description = "Melon Seeds",
    .seeds_picture = "vkr_farming_melon_seeds.png",
    .seeds_help = "Grows into a melon stem which in turn grows melons. Chickens like melon seeds.",
    .seeds_usage =
        "Place the melon seeds on farmland (which can be created with a hoe) to plant "
        "a melon stem. Melon stems grow in sunlight and grow faster on hydrated "
        "farmland. When mature, the stem will attempt to grow a melon at the side. "
        "Rightclick an animal to feed it melon seeds.",
};

// The definition carries no name of its own; register_melon passes kMelon beside it to add_gourd.
engine::NodeDef melon_block(const engine::Translator& tr) {
  engine::NodeDef def;
  def.description = tr("Melon");
  def.tiles = {"farming_melon_top.png", "farming_melon_top.png", "farming_melon_side.png"};
  def.groups = {{"handy", 1},
                {"axey", 1},
                {"plant", 1},
                {"building_block", 1},
                {"enderman_takable", 1},
                {"dig_by_piston", 1}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  def.stack_max = 64;
  const std::string slice = kSlice;
  engine::DropTable drop;
  // One entry at most is given, so the order matters: the rare large counts come first and the
  // certain entry last. Reading the numbers as 1 in N, 7 slices come up in about 7% of digs, 6 in
  // 9%, 5 in 17%, and 4 or 3 in 33% each. Putting the last entry first would hide the others.
  drop.max_items = 1;
  drop.items = {drop_entry(slice + " 7", 14), drop_entry(slice + " 6", 10),
                drop_entry(slice + " 5", 5), drop_entry(slice + " 4", 2),
                drop_entry(slice + " 3", 1)};
  def.drop = engine::Drop(drop);
  vkr_autogroup::kHardness.set(def, 1.0);
  vkr_autogroup::kBlastResistance.set(def, 5.0);
  doc_items::kLongdesc.set(def, tr("A melon is a block which can be grown from melon stems, "
                                   "which in turn are grown from melon seeds. It can be "
                                   "harvested for melon slices."));
  return def;
}

}  // namespace

void register_melon(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  register_stems(game, kMelonStems);

  engine::NodeDef stem;
  stem.description = tr("Mature Melon Stem");
  // The tint is the end colour of the growing stems in the same strength, 127, so the mature stem
  // finishes their colour change.
  stem.tiles = {"vkr_farming_melon_stem_disconnected.png^[colorize:#FFA800:127"};
  stem.inventory_image = stem.tiles[0];
  stem.wield_image = stem.tiles[0];
  doc_items::kLongdesc.set(stem, tr(kMatureStemHelp));
  // The stem rule runs every 25 seconds with a chance of 1 in 15, about once in 375 seconds for
  // one stem. The null last argument means that a melon needs no extra step when it is set.
  game.vkr_farming->add_gourd(kStem, "vkr_farming:melontige_linked", kStem, std::move(stem),
                              stem_drop(kSeeds), kMelon, melon_block(tr), 25, 15,
                              "vkr_farming_melon_stem_connected.png^[colorize:#FFA800:127",
                              nullptr);

  s.registry().register_craft_item(
      food_item(game, FoodRow{.name = kSlice,
                              .description = "Melon Slice",
                              .image = "farming_melon.png",
                              .groups = {{"food", 2}, {"eatable", 2}},
                              .points = 2,
                              .saturation = 1.2,
                              .stack_max = 64,
                              .longdesc = "This is a food item which can be eaten."}));

  engine::Crafting& crafting = s.crafting();
  const std::string m = kSlice;
  // One slice gives one seed, while a melon takes nine slices. A dug melon yields at most seven,
  // so it cannot be rebuilt from its own drop.
  crafting.register_craft(engine::CraftRecipe::shaped(kSeeds, {{kSlice}}));
  crafting.register_craft(engine::CraftRecipe::shaped(kMelon, {{m, m, m}, {m, m, m}, {m, m, m}}));
}

}  // namespace survival
