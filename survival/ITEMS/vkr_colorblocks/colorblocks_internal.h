// The registration steps that the coloured blocks loader runs: the block definitions, the
// recipes, and the concrete powder's place handler and hardening rule.
#pragma once

#include "engine/core/defs.h"

namespace survival {

class Game;

// Uncoloured terracotta, then per colour terracotta, glazed terracotta, concrete powder and
// concrete, with their help fields.
void register_colorblock_nodes(Game& game);
// The cooking, dyeing and powder recipes.
void register_colorblock_recipes(Game& game);
// The place handler of every concrete powder: against water it places the concrete at once.
engine::OnPlace concrete_powder_place_handler(Game& game);
// The timed rule that turns powder beside water into its concrete.
void register_hardening_rule(Game& game);

}  // namespace survival
