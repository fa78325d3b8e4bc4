// The creature pack's interface; for now the field of its blaze fireball and its golem
// checks (the package's code joins this header later).
#pragma once

#include <functional>

#include "engine/core/custom_field.h"
#include "engine/core/geometry.h"

namespace survival::zuva_da {

// The blaze fireball's field: true when a dispenser fired it as a fire charge.
inline constexpr engine::CustomField<bool> kShotFromDispenser{"_shot_from_dispenser"};

}  // namespace survival::zuva_da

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
