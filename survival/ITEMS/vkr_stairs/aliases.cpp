// The older names of stairs and slabs, so that worlds of an earlier release load.
#include <string>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_stairs/stairs_internal.h"
#include "survival/game.h"

namespace survival::vkr_stairs {

namespace {

// Each entry must have a slab, a stair, an inner and an outer stair under the same suffix in
// `vkr_stairs`, as all four get an alias.
constexpr const char* kOlderMaterials[] = {
    "wood",       "junglewood",  "sprucewood",   "acaciawood",   "birchwood",
    "darkwood",   "cobble",      "brick_block",  "sandstone",    "redsandstone",
    "stonebrick", "quartzblock", "purpur_block", "nether_brick",
};

}  // namespace

void register_aliases(Game& game) {
  engine::Registry& reg = game.server().registry();
  for (const char* m : kOlderMaterials) {
    // For "wood" this maps "stairs:stair_wood_inner" to "vkr_stairs:stair_wood_inner"; only the
    // prefix changes.
    const std::string mat = m;
    for (const std::string& item :
         {"slab_" + mat, "stair_" + mat, "stair_" + mat + "_inner", "stair_" + mat + "_outer"})
      reg.register_alias("stairs:" + item, "vkr_stairs:" + item);
  }
  // Stone stands outside the list because only its slab and double slab are aliased, not any
  // stairs.
  reg.register_alias("stairs:slab_stone", "vkr_stairs:slab_stone");
  reg.register_alias("stairs:slab_stone_double", "vkr_stairs:slab_stone_double");
}

}  // namespace survival::vkr_stairs
