// The sponge blocks, their drying recipes and the package loader.
#include "survival/ITEMS/vkr_sponges/vkr_sponges.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_sponges/sponges_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// One sponge block. A null `longdesc` makes the loader join the two river texts below instead.
struct SpongeRow {
  const char* name;
  const char* description;
  const char* texture;
  const char* longdesc;
  bool river_water;  // registered only with river water
};

constexpr const char* kRiverLongdesc =
    "This is a sponge soaked with river water. It can be dried in the furnace to turn it into "
    "(dry) sponge. When there's an empty bucket in the fuel slot of a furnace, the river water "
    "will pour into the bucket.";
// Kept apart from the first text so that each is translated separately before the loader joins
// them with a line break.
constexpr const char* kRiverLongdescMore =
    "A sponge becomes riverwaterlogged (instead of waterlogged) if it sucks up more river water "
    "than (normal) water.";

constexpr SpongeRow kSponges[] = {
    {vkr_sponges::kSponge, "Sponge", "vkr_sponges_sponge.png",
     "Sponges are blocks which remove water around them when they are placed or come in contact "
     "with water, turning it into a wet sponge.",
     false},
    {vkr_sponges::kSpongeWet, "Waterlogged Sponge", "vkr_sponges_sponge_wet.png",
     "A waterlogged sponge can be dried in the furnace to turn it into (dry) sponge. When there's "
     "an empty bucket in the fuel slot of a furnace, the water will pour into the bucket.",
     false},
    {vkr_sponges::kSpongeWetRiverWater, "Riverwaterlogged Sponge",
     "vkr_sponges_sponge_wet_river_water.png", nullptr, true},
};

}  // namespace

// Registers each block, then its drying recipe, and the absorption rule last, when the sponge
// names that rule works with are in the registry.
void load_vkr_sponges(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_sponges");
  // Without that package the river row is skipped, block and recipe alike, and draining falls back
  // to the ordinary wet sponge.
  const bool river = s.package_present("vkrx_core");
  for (const SpongeRow& row : kSponges) {
    if (row.river_water && !river) continue;
    engine::NodeDef def;
    // The leading colon is only for registration; recipes and lookups use the plain name.
    def.name = std::string(":") + row.name;
    def.description = tr(row.description);
    def.tiles = {row.texture};
    def.ground_content = false;
    def.groups = {{"handy", 1}, {"building_block", 1}};
    def.sounds = VkrSounds::node_sound_dirt_defaults();
    vkr_autogroup::kHardness.set(def, 0.6);
    vkr_autogroup::kBlastResistance.set(def, 3.0);
    doc_items::kLongdesc.set(
        def, row.longdesc ? tr(row.longdesc) : tr(kRiverLongdesc) + "\n" + tr(kRiverLongdescMore));
    // Converted to a string so that the text is compared, not the two pointers. Only the dry
    // sponge gets the handler; the wet ones are placed like ordinary blocks.
    if (row.name == std::string(vkr_sponges::kSponge))
      def.on_place = vkr_sponges::sponge_place_handler(game);
    s.registry().register_block(std::move(def));
    // Skips the dry sponge, which would otherwise cook into itself. It reads `row.name` because
    // `def` has just been moved from.
    if (row.name != std::string(vkr_sponges::kSponge))
      s.crafting().register_craft(engine::CraftRecipe::cooking(vkr_sponges::kSponge, row.name, 10));
  }
  // The place handler covers water present at placement; this rule covers water that arrives
  // later.
  vkr_sponges::register_absorb_rule(game);
}

}  // namespace survival
