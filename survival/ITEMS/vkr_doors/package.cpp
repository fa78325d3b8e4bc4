// The doors package's load: its interface object, the game's doors and trapdoors, and the
// load-time line.
#include <memory>

#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_doors/vkr_doors.h"
#include "survival/ITEMS/vkr_doors/vkr_doors_parts.h"
#include "survival/game.h"

namespace survival {

void load_vkr_doors(Game& game) {
  const LoadTimer timer(game.server());
  game.vkr_doors = std::make_unique<VkrDoors>(game);
  vkr_doors::register_content(game);
  game.server().log().action(timer.line("vkr_doors"));
}

}  // namespace survival
