// The bow package's fields and names that other packages use before the package is part of
// the game: the arrow entity and its shooter field.
#pragma once

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival::vkr_bows {

// The arrow's entity kind.
inline constexpr const char* kArrowEntity = "vkr_bows:arrow_entity";
// The arrow's field: the object id of whoever shot it; absent when a dispenser did.
inline constexpr engine::CustomField<engine::Value> kShooter{"_shooter"};

}  // namespace survival::vkr_bows
