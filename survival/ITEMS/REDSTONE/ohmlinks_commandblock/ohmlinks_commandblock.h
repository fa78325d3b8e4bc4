// The command block: runs its stored chat commands on behalf of its commander each time a
// signal turns it on; operators with `maphack` place it and edit it in creative mode.
#pragma once

#include <optional>
#include <string>

#include "engine/core/geometry.h"

namespace survival {

class Game;

namespace ohmlinks_commandblock {

inline constexpr const char* kOff = "ohmlinks_commandblock:commandblock_off";
inline constexpr const char* kOn = "ohmlinks_commandblock:commandblock_on";
// Block metadata: the command text as submitted, and the player the commands run for.
inline constexpr const char* kCommands = "commands";
inline constexpr const char* kCommander = "commander";

// "commandblock_" and the position's x, y and z joined by "_"; and back.
std::string form_name(engine::v3i pos);
std::optional<engine::v3i> form_pos(const std::string& name);

}  // namespace ohmlinks_commandblock

// Registers the two command blocks, the form-submit hook and the help alias.
void load_ohmlinks_commandblock(Game& game);

}  // namespace survival
