// The anvil package's own parts, shared by its files.
#pragma once

#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"

namespace engine {
class Server;
}

namespace survival::anvil {

// The block metadata key of the name typed last.
inline constexpr const char* kSetName = "set_name";

// Throws each stack out at the anvil's height, moved by -0.5 to 0.5 in steps of 0.1 in x
// and in z.
void throw_stacks(engine::Server& s, engine::v3i pos, const std::vector<engine::ItemStack>& stacks);

}  // namespace survival::anvil
