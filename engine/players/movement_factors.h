// Movement factors: named multipliers per movement attribute (speed, jump, gravity), kept
// as table text in the player's metadata under `engine:movement_factors`.
// Part of the engine's surface for games.
#pragma once

#include <map>
#include <string>

#include "engine/players/player.h"

namespace engine {

class Logger;

inline constexpr const char* kMovementFactorsMetaKey = "engine:movement_factors";

// attribute -> (id -> factor)
using MovementFactors = std::map<std::string, std::map<std::string, double>>;

bool valid_movement_attribute(const std::string& attribute);
// Table text {speed = {id = factor, ...}, jump = {...}, gravity = {...}}; "" reads as no
// factors; unreadable text, unknown attributes and non-finite factors are skipped
// with a warning.
MovementFactors read_movement_factors(const std::string& text, Logger* log);
std::string write_movement_factors(const MovementFactors& f);
// The product of each attribute's factors (1 without any).
MovementMultipliers movement_product(const MovementFactors& f);

}  // namespace engine
