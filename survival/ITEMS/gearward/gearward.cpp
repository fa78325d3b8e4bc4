#include "survival/ITEMS/gearward/gearward.h"

#include <memory>

#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/game.h"

namespace survival {

void load_gearward(Game& game) {
  game.armor = std::make_unique<Armor>(game);
  load_armor_records(game);
  load_armor_pieces(game);
  // A piece a dispenser puts on a player counts at once.
  if (game.vkr_dispensers)
    game.vkr_dispensers->refresh_armor = [&game](engine::Player& player) {
      game.armor->set_player_armor(player);
      game.armor->update_inventory(player);
    };
}

}  // namespace survival
