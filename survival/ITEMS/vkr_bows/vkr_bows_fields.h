// The bow package's names and fields that other packages use: the items, the arrow entity
// and its shooter field.
#pragma once

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival::vkr_bows {

// The plain bow, its three charging stages and the arrow item.
inline constexpr const char* kBow = "vkr_bows:bow";
inline constexpr const char* kBowStages[] = {"vkr_bows:bow_0", "vkr_bows:bow_1", "vkr_bows:bow_2"};
inline constexpr const char* kArrow = "vkr_bows:arrow";
// The block that only gives the arrow entity its look.
inline constexpr const char* kArrowBox = "vkr_bows:arrow_box";
// The arrow's entity kind.
inline constexpr const char* kArrowEntity = "vkr_bows:arrow_entity";
// The arrow's field: the object id of whoever shot it; absent when a dispenser did.
inline constexpr engine::CustomField<engine::Value> kShooter{"_shooter"};
// The movement factor of a charging bow (attribute "speed").
inline constexpr const char* kUseBowFactor = "vkr_bows:use_bow";

}  // namespace survival::vkr_bows
