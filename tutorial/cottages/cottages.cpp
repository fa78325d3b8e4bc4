// The cottage package's load: its interface object first, so that the roofs can register
// through it, then the furniture, the wagon wheel, the roofs and the straw layer.
#include "tutorial/cottages/cottages.h"

#include <memory>

#include "tutorial/cottages/furniture.h"
#include "tutorial/cottages/roofs.h"
#include "tutorial/game.h"

namespace tutorial {

void load_cottages(Game& game) {
  game.cottages = std::make_unique<Cottages>(game);
  register_furniture(game);
  register_historic(game);
  register_roofs(game);
  register_straw(game);
}

}  // namespace tutorial
