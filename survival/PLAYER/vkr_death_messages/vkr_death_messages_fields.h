// The death-message field of blocks that hurt: the text of a death by the block's damage
// per second.
#pragma once

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival {

// The block field of the death by its damage per second: one text, or a list of texts.
namespace vkr_death_messages {
inline constexpr engine::CustomField<engine::Value> kNodeDeathMessage{"_vkr_node_death_message"};
}  // namespace vkr_death_messages

}  // namespace survival
