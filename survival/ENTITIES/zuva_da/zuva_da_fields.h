// The creature pack's fields and names that other packages use before the pack is part of
// the game: the blaze fireball's dispenser mark, the projectile kinds and the totem.
#pragma once

#include "engine/core/custom_field.h"

namespace survival::zuva_da {

// The blaze fireball's field: true when a dispenser fired it as a fire charge.
inline constexpr engine::CustomField<bool> kShotFromDispenser{"_shot_from_dispenser"};

// The projectile kinds: the skeletons' arrow, the blaze's and the ghast's fireballs.
inline constexpr const char* kArrowEntity = "zuva_da:arrow_entity";
inline constexpr const char* kBlazeFireball = "zuva_da:blaze_fireball";
inline constexpr const char* kGhastFireball = "zuva_da:fireball";
// The totem item.
inline constexpr const char* kTotem = "zuva_da:totem";

}  // namespace survival::zuva_da
