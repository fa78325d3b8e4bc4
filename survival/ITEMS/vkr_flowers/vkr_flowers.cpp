// The flower package loader.
#include "survival/ITEMS/vkr_flowers/vkr_flowers.h"

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_flowers/flowers_internal.h"
#include "survival/game.h"

namespace survival {

void load_vkr_flowers(Game& game) {
  engine::Server& s = game.server();
  // Started before the registrations so that the printed time covers them.
  const LoadTimer timer(s);
  register_small_flowers(game);
  register_grasses(game);
  register_double_plants(game);
  register_waterlily(game);
  register_pop_out(game);
  // Lets the name under vkr_core stand for the tall grass that register_grasses has registered
  // above.
  s.registry().register_alias("vkr_core:tallgrass", "vkr_flowers:tallgrass");
  s.log().print(timer.line("vkr_flowers"));
}

}  // namespace survival
