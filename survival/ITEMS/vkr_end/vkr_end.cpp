#include "survival/ITEMS/vkr_end/vkr_end.h"

#include <memory>

#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/registration.h"
#include "survival/game.h"

namespace survival {

VkrEnd::VkrEnd(Game& game) : game_(game) {}

bool VkrEnd::creative() const { return game_.server().creative_mode(); }

void load_vkr_end(Game& game) {
  game.vkr_end = std::make_unique<VkrEnd>(game);
  // The chorus plant first: end stone takes its detachment as after-dig handler.
  register_chorus_plant(game);
  register_end_blocks(game);
  register_ender_eye(game);
}

}  // namespace survival
