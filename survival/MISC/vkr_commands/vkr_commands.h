// The survival game's own chat commands (kill, say, setblock, list, seed, banlist), the
// privilege `announce`, and short aliases of the platform's commands.
#pragma once

#include <optional>
#include <string>

#include "engine/core/geometry.h"

namespace survival {

class Game;

// The parameters of `setblock`: a position of three decimal numbers (separated by a comma
// or a blank, each followed by any blanks; one or more blanks after the third) and the
// block string, the rest of the line. Absent when the text has another form.
struct SetblockParams {
  double x = 0, y = 0, z = 0;
  std::string node;
};
std::optional<SetblockParams> parse_setblock(const std::string& param);

// Registers the commands, the privilege and the aliases; the aliases and `banlist` take the
// definitions of their platform commands as they stand when this package loads.
void load_vkr_commands(Game& game);

}  // namespace survival
