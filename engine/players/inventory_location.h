// Where an inventory list lives, as requests and forms name it: the player's own lists,
// a player's lists by name, a block inventory, or a standalone inventory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/geometry.h"

namespace engine {

struct InventoryLocation {
  enum class Kind { CurrentPlayer, Player, Block, Standalone };
  Kind kind = Kind::CurrentPlayer;
  std::string name;  // Player, Standalone
  v3i pos;           // Block

  // "current_player", "player:<name>", "block:(x,y,z)" (whole coordinates, blanks and the
  // parentheses optional), "standalone:<name>"; absent for anything else.
  static std::optional<InventoryLocation> parse(std::string_view text);
  // The canonical text ("block:(1,2,3)").
  std::string to_string() const;
  bool operator==(const InventoryLocation&) const = default;
};

}  // namespace engine
