// The console's interaction requests: dig, place, use, rightclick, punch, move, craft and
// drop, each made as the current player through the engine's checked requests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/console.h"
#include "app/console_players.h"

namespace quarry {

// A list as the console names it: "player:LIST" (the current player's), "node:X,Y,Z:LIST"
// (a block inventory) or "detached:NAME:LIST" (a standalone inventory), as the engine's
// location text and list name; absent for anything else.
struct ConsoleList {
  std::string location;
  std::string list;
};
std::optional<ConsoleList> parse_console_list(const std::string& text);

// Registers the requests; `view` prints what the player saw after each.
void add_interact_requests(Console& console, std::shared_ptr<PlayerView> view);

}  // namespace quarry
