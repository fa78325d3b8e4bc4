// The bucket package's own parts, shared by its files.
#pragma once

#include <optional>
#include <string>

#include "engine/core/defs.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival {

inline constexpr const char* kCauldronEmpty = "vkr_cauldrons:cauldron";
inline constexpr const char* kCauldronFull = "vkr_cauldrons:cauldron_3";
inline constexpr const char* kCauldronFullRiver = "vkr_cauldrons:cauldron_3r";
inline constexpr const char* kNetherLavaSource = "vkr_nether:nether_lava_source";

// Unless the player sneaks, a pointed block with a right-click handler gets the click: its
// result (the unchanged stack when it gives none). Absent when the click is not taken.
std::optional<engine::ItemStack> right_click_first(engine::Server& s,
                                                   const engine::ItemStack& stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed);
// A filled bucket taken from a liquid block: the block's state byte is its legacy text.
engine::ItemStack filled_from(const std::string& bucket, uint8_t state);

}  // namespace survival
