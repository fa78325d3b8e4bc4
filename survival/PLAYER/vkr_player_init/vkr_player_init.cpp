/*
 * Appends a join hook that sizes the joining player's `hand` list to one slot and captures nothing
 * from `game`.
 */
#include "survival/PLAYER/vkr_player_init/vkr_player_init.h"

#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

void load_vkr_player_init(Game& game) {
  game.server().hooks().join.push_back([](engine::Player& player, std::optional<double>) {
    player.inventory().set_size("hand", 1);
  });
}

}  // namespace survival
