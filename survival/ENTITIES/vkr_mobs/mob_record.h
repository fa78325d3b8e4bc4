// A creature's saved data: the table of its own values and its reading.
#pragma once

#include <string>

#include "engine/core/value.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

// The creature's own values, standing ("stand") and without a target or followed object.
engine::Value mob_record(const Mob& m);
std::string mob_record_text(const Mob& m);
// Copies every readable entry of a saved table onto the creature; entries of the wrong
// form are left out.
void read_mob_record(const engine::Value& table, Mob& m);

}  // namespace survival
