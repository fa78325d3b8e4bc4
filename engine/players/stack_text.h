// Item strings read as stacks with the item name's alias resolved, as every lookup does.
// Part of the engine's surface for games.
#pragma once

#include <string_view>

#include "engine/core/item_stack.h"

namespace engine {

class Registry;

// The stack an item string names (empty when malformed), its name resolved one alias level.
ItemStack stack_from_text(const Registry& reg, std::string_view item_string);
// The stack with its name resolved one alias level.
ItemStack resolved(const Registry& reg, ItemStack stack);

}  // namespace engine
