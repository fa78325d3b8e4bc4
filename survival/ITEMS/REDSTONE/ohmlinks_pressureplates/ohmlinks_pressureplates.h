// Pressure plates: they power the block they rest on and their neighbours while something
// rests on them (wooden plates: anything; the stone plate: players and creatures).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival {

class Game;

// Registers the six wooden plates and the stone plate, with recipes and fuel.
void load_ohmlinks_pressureplates(Game& game);

namespace ohmlinks_pressureplates {

inline constexpr engine::CustomField<std::string> kBasename{"pressureplate_basename"};
// {any, player, mob}; absent: anything presses the plate.
inline constexpr engine::CustomField<engine::Value> kActivatedBy{"pressureplate_activated_by"};
// Seconds between two checks of a plate.
inline constexpr double kInterval = 0.04;

std::string plate_name(const std::string& kind, bool pressed);

}  // namespace ohmlinks_pressureplates

// The (entry, alias) pairs of the plates' help: each pressed plate stands for its released one.
std::vector<std::pair<std::string, std::string>> pressureplate_help_aliases();

}  // namespace survival
