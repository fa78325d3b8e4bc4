// The demonstration package's load: its blocks, liquids, items and recipes.
#include "tutorial/supplemental/supplemental.h"

#include "tutorial/supplemental/blocks.h"
#include "tutorial/supplemental/items.h"

namespace tutorial {

void load_supplemental(Game& game) {
  register_demonstration_blocks(game);
  register_test_liquids(game);
  register_craft_materials(game);
  register_lesson_recipes(game);
}

}  // namespace tutorial
