#include "survival/ITEMS/vkr_end/vkr_end.h"

#include <memory>

#include "survival/game.h"

namespace survival {

void load_vkr_end(Game& game) { game.vkr_end = std::make_unique<VkrEnd>(); }

}  // namespace survival
