// Farm animals (pigs, chickens, ocelots and the others without a use of their own): a
// click with their food heals them and makes them ready to breed.
#include <string>

#include "engine/players/player.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

void feed_hooks(Game& game, const std::string&, MobDef& def) {
  def.on_rightclick = [&game](Mob& m, engine::Player& clicker) {
    game.mobs->feed_tame(m, clicker, 1, true, false);
  };
}

}  // namespace survival
