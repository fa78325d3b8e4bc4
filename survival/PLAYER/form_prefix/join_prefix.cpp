/*
 * Hands each joining player the form prefix; vkr_vars is read at the join, not at load, and while
 * it is unset no prefix is set.
 */
#include "survival/PLAYER/form_prefix/form_prefix.h"

#include <optional>

#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/game.h"

namespace survival {

void load_vkr_formspec_prepend(Game& game) {
  game.server().hooks().join.push_back([&game](engine::Player& player, std::optional<double>) {
    if (game.vkr_vars) game.server().screens().set_form_prefix(player, game.vkr_vars->gui_nonbg);
  });
}

}  // namespace survival
