// The potion package's bottle procedures, shared by its files.
#pragma once

#include <optional>

#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival::vkr_potions {

// The glass bottle's place handler: water from a water source (which stays) or one level
// of a cauldron becomes a bottle of that water.
engine::ItemStack fill_glass_bottle(engine::Server& s, engine::ItemStack stack,
                                    const engine::ObjectRef& user,
                                    const engine::PointedThing& pointed);
// A water bottle's pour: the pointed block's right-click first, then one level into a
// cauldron that is not full. Absent when it poured nowhere (the bottle is drunk then).
std::optional<engine::ItemStack> pour_water_bottle(engine::Server& s, vkr_cauldrons::Water water,
                                                   engine::ItemStack stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed);

}  // namespace survival::vkr_potions
