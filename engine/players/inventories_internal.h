// The private records of Inventories, shared by its source files: standalone inventories,
// resolved locations and the outcome of a transfer's guards.
#pragma once

#include <string>

#include "engine/map/inventory.h"
#include "engine/players/inventories.h"

namespace engine {

struct Inventories::Standalone {
  Inventory inventory;
  StandaloneCallbacks callbacks;
  std::string only_for;  // "" = every player
};

// A location checked for a player: the player's own lists (kind CurrentPlayer, owner
// set), a block or a standalone inventory. Inventories are looked up again at each use,
// so a handler that removes one leaves nothing dangling.
struct Inventories::Place {
  InventoryLocation loc;
  Player* owner = nullptr;
  std::string key() const { return loc.to_string(); }
};

// What the guards allow for a transfer: the count, an endless source (take guard -1:
// the source stays as it is) and a destination that swallows (put guard -1).
struct Inventories::Guarded {
  int count = 0;
  bool endless = false;
  bool swallow = false;
};

}  // namespace engine
