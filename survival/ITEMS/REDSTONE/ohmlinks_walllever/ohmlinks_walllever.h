// The lever: a switch that stays on or off until it is flipped again, mounted on a solid
// block, which it powers strongly while on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

// Registers the two lever blocks and the lever's recipe. Loads after the signal core.
void load_ohmlinks_walllever(Game& game);

// The place handler of levers and buttons: a pointed block with a right-click handler is
// used unless the placer sneaks; otherwise the component is placed only against a support
// that is solid, opaque and a full cube (a replaceable pointed block gives up its cell and
// the block behind it is the support). `state` chooses the state byte from the step toward
// the support and the placer; absent uses the platform's placement.
using MountState = std::function<std::optional<uint8_t>(engine::v3i toward_support,
                                                        const engine::ObjectRef& placer)>;
std::optional<engine::ItemStack> place_mounted(Game& game, engine::ItemStack stack,
                                               const engine::ObjectRef& placer,
                                               const engine::PointedThing& pointed,
                                               const MountState& state);

// The facing of a lever placed with this step toward its support.
uint8_t lever_facing(engine::v3i toward_support, double placer_yaw);

// The (entry, alias) pairs of the lever's help: the on lever stands for the off lever.
std::vector<std::pair<std::string, std::string>> walllever_help_aliases();

}  // namespace survival
