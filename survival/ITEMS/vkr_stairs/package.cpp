// The stairs package's load: the registration interface, the corner-stair module, the
// game's stairs and slabs, the extra recipes and fuels, then the older names.
#include <memory>

#include "survival/ITEMS/vkr_stairs/stairs_internal.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/game.h"

namespace survival {

void load_vkr_stairs(Game& game) {
  game.vkr_stairs = std::make_unique<VkrStairs>(game);
  vkr_stairs::register_stair_sets(game);
  vkr_stairs::register_extra_recipes(game);
  vkr_stairs::register_aliases(game);
}

}  // namespace survival
