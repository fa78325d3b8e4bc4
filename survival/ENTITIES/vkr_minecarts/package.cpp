// Loading the rails and minecarts package.
#include <memory>

#include "survival/ENTITIES/vkr_minecarts/minecarts_internal.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/game.h"

namespace survival {

void load_vkr_minecarts(Game& game) {
  game.vkr_minecarts = std::make_unique<VkrMinecarts>(game);
  register_rails(game);
  minecarts::register_carts(game);
}

}  // namespace survival
