// The structure registry's load step while the registry is not built: no registry, no
// strongholds.
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"

#include "survival/game.h"

namespace survival {

void load_vkr_structures(Game& /*game*/) {}

}  // namespace survival
