// The console's interaction requests: dig, place, use, rightclick, punch, move, craft and
// drop, each made as the current player through the engine's checked requests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/console.h"
#include "app/console_players.h"
#include "app/list_names.h"

namespace quarry {

// Registers the requests; `view` prints what the player saw after each.
void add_interact_requests(Console& console, std::shared_ptr<PlayerView> view);

}  // namespace quarry
