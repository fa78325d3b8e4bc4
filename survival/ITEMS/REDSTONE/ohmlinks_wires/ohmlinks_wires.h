// Redstone wire: one off and one on block for each of the 81 connection shapes, placed from
// one item, redstone, and reshaped by its neighbours whenever a block is placed or dug.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/custom_field.h"

namespace survival {

class Game;

// Registers the wire blocks, the shape update, the alias "ohmlinks:redstone" and the
// cooking of redstone ore. Loads after the signal core.
void load_ohmlinks_wires(Game& game);

namespace ohmlinks_wires {

// Set on every wire block; the shape update knows wire by it.
inline constexpr engine::CustomField<bool> kWire{"ohmlink_wire"};
// The item name of the off ("_off") or on ("_on") wire of a shape code.
std::string wire_name(const std::string& code, bool on);
// The 81 valid shape codes, the dot "00000000" first.
const std::vector<std::string>& shape_codes();

}  // namespace ohmlinks_wires

// The (entry, alias) pairs of the wire's help: every wire block stands for the redstone item.
std::vector<std::pair<std::string, std::string>> wire_help_aliases();

}  // namespace survival
