// Loading the hopper package.
#include "survival/ITEMS/vkr_hoppers/hoppers_internal.h"
#include "survival/ITEMS/vkr_hoppers/vkr_hoppers.h"
#include "survival/game.h"

namespace survival {

void load_vkr_hoppers(Game& game) {
  register_hopper_blocks(game);
  register_hopper_rules(game);
}

}  // namespace survival
