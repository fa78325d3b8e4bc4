// The piston's handlers and stopper tests, shared by its files.
#pragma once

#include <string>

#include "engine/core/defs.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pistons/ohmlinks_pistons.h"

namespace survival {
namespace pistons {

// The record of a retracted or extended piston block (null for other names).
const PistonRecord* record_of(engine::Server& server, const std::string& name);
engine::v3i push_direction(const PistonRecord& record, const engine::Node& block);

void piston_on(Game& game, engine::v3i pos, const engine::Node& block);
void piston_off(Game& game, engine::v3i pos, const engine::Node& block);
void piston_remove_pusher(Game& game, engine::v3i pos, const engine::Node& old);
void piston_remove_base(Game& game, engine::v3i pos, const engine::Node& old_pusher);
bool piston_orientate(Game& game, engine::v3i pos, const engine::ObjectRef& placer);

// Registers the stopper tests of the extended pistons and the pushers.
void register_stoppers(Game& game);

}  // namespace pistons
}  // namespace survival
