// The structure registry's interface object `vkr_structures` as far as other packages call
// it for now: the registered structures of a type (the strongholds the eye of ender seeks).
// Until the registry is built, its load step creates no object: `game.vkr_structures` stays
// null and the game has no registered structures.
#pragma once

#include <string>
#include <vector>

#include "survival/MAPGEN/vkr_structures/vkr_structures_fields.h"

namespace survival {

class Game;

class VkrStructures {
 public:
  virtual ~VkrStructures() = default;

  // A copy of the entries of the type (for "stronghold" the planned positions), empty when
  // none are registered. When it loads, the package also hands the End package the
  // stronghold list (VkrEnd::strongholds), which loads before it.
  virtual std::vector<vkr_structures::StructureEntry> get_registered_structures(
      const std::string& type) const = 0;
};

// Creates `game.vkr_structures` and hands the End package its stronghold list; for now it
// creates nothing (a world without strongholds).
void load_vkr_structures(Game& game);

}  // namespace survival
