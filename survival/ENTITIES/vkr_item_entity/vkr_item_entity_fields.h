// The fields of the dropped-item package that other packages set and read: what shears
// give from a block, and whether a dropped item may be picked up at once.
#pragma once

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival {

namespace vkr_item_entity {
// The block field of what shears give: true for the block itself, or a list of item strings.
inline constexpr engine::CustomField<engine::Value> kShearsDrop{"_vkr_shears_drop"};
// The dropped item's own field: false keeps the next pickup from taking it at once.
inline constexpr engine::CustomField<bool> kInstaCollect{"_insta_collect"};
}  // namespace vkr_item_entity

}  // namespace survival
