// The creature pack's interface object: its golem checks.
#pragma once

#include <functional>

#include "engine/core/geometry.h"

namespace survival {

// The creature pack's interface object `zuva_da` (created by the pack when it is in the game).
class ZuvaDa {
 public:
  // Called with the position of a carved pumpkin or jack o'lantern just set: each summons
  // its golem when the block completes the golem's figure.
  struct Tools {
    std::function<void(engine::v3i pos)> check_iron_golem_summon;
    std::function<void(engine::v3i pos)> check_snow_golem_summon;
  };
  Tools tools;
};

}  // namespace survival
