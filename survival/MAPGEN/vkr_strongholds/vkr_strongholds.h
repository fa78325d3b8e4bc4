// The strongholds `vkr_strongholds`: the world's 128 strongholds planned from the seed at
// every start and registered with the structure library, and the End portal shrine of each,
// built when the chunk holding it is generated.
#pragma once

#include <vector>

#include "engine/core/geometry.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures_fields.h"

namespace survival {

class Game;

class VkrStrongholds {
 public:
  explicit VkrStrongholds(Game& game);

  // Plans the strongholds and registers a copy of the list under "stronghold"; nothing in a
  // "singlenode" world. Only the first call does anything.
  void init_strongholds();
  // The generation hook: builds the shrine of every stronghold not yet built whose position
  // lies in the chunk, moved so that the shrine stays inside it.
  void generate_strongholds(engine::v3i minp, engine::v3i maxp);

  // The package's own list, in ring order: positions as built, and which are built (this run
  // only: nothing of it is saved).
  std::vector<vkr_structures::StructureEntry> strongholds;

 private:
  Game& game_;
  bool initialized_ = false;
};

// Creates `game.vkr_strongholds`, plans the strongholds and registers the generation hook.
void load_vkr_strongholds(Game& game);

}  // namespace survival
