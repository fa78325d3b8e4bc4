// The bucket package's own parts, shared by its files.
#pragma once

#include <optional>
#include <string>

#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons_fields.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival {

using vkr_cauldrons::kCauldronEmpty;
using vkr_cauldrons::kCauldronFull;
using vkr_cauldrons::kCauldronFullRiver;
using vkr_nether::kNetherLavaSource;

// Unless the player sneaks, a pointed block with a right-click handler gets the click: its
// result (the unchanged stack when it gives none). Absent when the click is not taken.
std::optional<engine::ItemStack> right_click_first(engine::Server& s,
                                                   const engine::ItemStack& stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed);
// A filled bucket taken from a liquid block: the block's state byte is its legacy text.
engine::ItemStack filled_from(const std::string& bucket, uint8_t state);

}  // namespace survival
