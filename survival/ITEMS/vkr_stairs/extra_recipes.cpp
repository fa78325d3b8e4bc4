// The stairs package's extra recipes (two slabs one above the other make a block) and the
// fuels of wooden stairs and slabs.
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_stairs/stairs_internal.h"
#include "survival/game.h"

namespace survival::vkr_stairs {

namespace {

struct SlabColumn {
  const char* slab;
  const char* output;
};

constexpr SlabColumn kSlabColumns[] = {
    {"vkr_stairs:slab_sandstone", "vkr_core:sandstonecarved"},
    {"vkr_stairs:slab_redsandstone", "vkr_core:redsandstonecarved"},
    {"vkr_stairs:slab_stonebrick", "vkr_core:stonebrickcarved"},
    {"vkr_stairs:slab_purpur_block", "vkr_end:purpur_pillar"},
    {"vkr_stairs:slab_quartzblock", "vkr_nether:quartz_chiseled 2"},
};

}  // namespace

void register_extra_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  for (const SlabColumn& c : kSlabColumns)
    crafting.register_craft(engine::CraftRecipe::shaped(c.output, {{c.slab}, {c.slab}}));
  crafting.register_craft(engine::CraftRecipe::fuel("group:wood_stairs", 15));
  crafting.register_craft(engine::CraftRecipe::fuel("group:wood_slab", 8));
}

}  // namespace survival::vkr_stairs
