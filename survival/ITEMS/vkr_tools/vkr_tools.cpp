/*
 * Refuses to load without the digging-time pass, because the tool profiles read its lists
 * unchecked, then runs the package's register functions in order.
 */
#include "survival/ITEMS/vkr_tools/vkr_tools.h"

#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

void load_vkr_tools(Game& game) {
  if (!game.vkr_autogroup)
    throw engine::RegistrationError(
        "vkr_tools: the digging-time pass (vkr_autogroup) must load first");
  register_hand(game);
  register_tools(game);
  register_tool_recipes(game);
  register_tool_aliases(game);
}

}  // namespace survival
