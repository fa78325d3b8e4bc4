#include "survival/ITEMS/gearward/gearward.h"

#include <memory>

#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/game.h"

namespace survival {

void load_gearward(Game& game) {
  game.armor = std::make_unique<Armor>(game);
  load_armor_records(game);
  load_armor_pieces(game);
}

}  // namespace survival
