// How the console names inventory lists: the spellings requests accept and the one it
// prints, the same in `inv`, `move` and printed forms.
#pragma once

#include <optional>
#include <string>

#include "engine/players/inventory_location.h"

namespace quarry {

// A list as the console names it, as the engine's location text and list name. Requests
// accept "player:LIST" (the current player's), "block:(X,Y,Z):LIST" as forms print it (also
// "node:X,Y,Z:LIST", with or without the parentheses) and "detached:NAME:LIST" (also
// "standalone:NAME:LIST"). `list` is empty only where the list may be left out.
struct ConsoleList {
  std::string location;
  std::string list;
};
// Absent for anything else; with `list_optional` the ":LIST" of a block or a detached
// inventory may be left out ("node:1,2,3" names all of its lists).
std::optional<ConsoleList> parse_console_list(const std::string& text, bool list_optional = false);

// The printed name of a list: "player:main" for the current player's own lists,
// "player:NAME:main" for another player's, "block:(x,y,z):main", "detached:NAME:main".
std::string console_list_text(const engine::InventoryLocation& where, const std::string& list,
                              const std::string& current_player);

}  // namespace quarry
