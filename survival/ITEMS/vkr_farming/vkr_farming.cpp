// The farming package loader.
#include "survival/ITEMS/vkr_farming/vkr_farming.h"

#include <memory>

#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/game.h"

namespace survival {

// Creates the farming object before any crop is registered, because the stem and gourd
// registrations call through game.vkr_farming. The timer starts ahead of all this work and is read
// last, so the printed time covers it.
void load_vkr_farming(Game& game) {
  engine::Server& s = game.server();
  const LoadTimer timer(s);
  game.vkr_farming = std::make_unique<VkrFarming>(game);
  register_farmland(game);
  register_hoes(game);
  register_wheat(game);
  register_pumpkin(game);
  register_melon(game);
  register_carrots(game);
  register_potatoes(game);
  register_beetroots(game);
  s.log().print(timer.line("vkr_farming"));
}

}  // namespace survival
