// Walls: a family of blocks per wall, one per combination of neighbours, kept matched to
// their surroundings by place and dig hooks; the interface object `vkr_walls`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

class VkrWalls {
 public:
  explicit VkrWalls(Game& game) : game_(game) {}

  // The wall `nodename` (its part after the colon has no underscore) and its variants
  // `nodename_0` to `nodename_15`, `nodename_16` and `nodename_21`; with a source block,
  // also the recipe of 6 walls from 6 of it. Writes `wall` 1 into the groups it is given.
  void register_wall(const std::string& nodename, const std::string& description,
                     const std::string& source = "",
                     const std::optional<std::vector<std::string>>& tiles = std::nullopt,
                     const std::string& inventory_image = "",
                     std::optional<engine::Groups> groups = std::nullopt,
                     const std::optional<engine::Sounds>& sounds = std::nullopt);

  // Gives the wall at pos the variant that its neighbours call for (nothing when no wall
  // stands there).
  void update_wall(engine::v3i pos) const;
  // The neighbourhood update after a block was placed or dug at pos.
  void update_around(engine::v3i pos) const;

 private:
  Game& game_;
};

// Creates `vkr_walls`, registers the fourteen walls and the two hooks.
void load_vkr_walls(Game& game);

}  // namespace survival
