// The older item names of the signal family, resolved to the current items.
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace survival {

class Game;

struct SignalAlias {
  std::string_view old_name, current;
};

// Registers every alias of the table.
void load_ohmlinks_alias(Game& game);
// The 22 old names and their current items.
std::span<const SignalAlias> signal_aliases();

}  // namespace survival
