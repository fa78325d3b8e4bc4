/*
 * Builds the VkrUtil, which keeps a reference to its game.
 */
#include "survival/CORE/vkr_util/vkr_util.h"

#include <memory>

#include "survival/game.h"

namespace survival {

void load_vkr_util(Game& game) { game.vkr_util = std::make_unique<VkrUtil>(game); }

}  // namespace survival
