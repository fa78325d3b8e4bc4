// The base package's load: the interface object first, then its parts in their order.
#include "tutorial/default/default.h"

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "tutorial/default/block_rules.h"
#include "tutorial/default/blocks.h"
#include "tutorial/default/containers.h"
#include "tutorial/default/forms.h"
#include "tutorial/default/items.h"
#include "tutorial/default/player_model.h"
#include "tutorial/default/trees.h"
#include "tutorial/game.h"

namespace tutorial {

Default::Default(Game& game) : game_(game) {}

namespace {

// The map generator's roles.
void register_generator_aliases(Game& game) {
  engine::Registry& reg = game.server().registry();
  reg.register_alias("mapgen_stone", "default:stone");
  reg.register_alias("mapgen_water_source", "default:water_source");
  reg.register_alias("mapgen_river_water_source", "default:water_source");
}

}  // namespace

void load_default(Game& game) {
  game.default_ = std::make_unique<Default>(game);
  // The form-text pieces come before the rest of the package.
  set_form_pieces(game);
  register_lava_rules(game);
  register_base_blocks(game);
  register_chest(game);
  register_furnaces(game);
  register_tools(game);
  register_craft_items(game);
  register_recipes(game);
  register_generator_aliases(game);
  build_inventory_form(game);
  register_player_model(game);
  register_trees(game);
  drop_unregistered_drops(game);
}

}  // namespace tutorial
