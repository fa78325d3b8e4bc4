// Maps: the empty and the filled map, and the check that allows a player the platform's
// minimap while a filled map lies in the hotbar (its radar only in creative mode).
#pragma once

#include "engine/core/item_stack.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_maps {
inline constexpr const char* kEmptyMap = "vkr_maps:empty_map";
inline constexpr const char* kFilledMap = "vkr_maps:filled_map";
}  // namespace vkr_maps

class VkrMaps {
 public:
  // Outside creative mode every connected player is checked this often.
  static constexpr double kCheckInterval = 0.1;

  explicit VkrMaps(Game& game) : game_(game) {}

  // Sets the player's minimap and radar switches: both on in creative mode, else the
  // minimap alone while a hotbar slot holds a filled map, else neither.
  void check(engine::Player& player);
  // Turns one map of the held stack of empty maps into a filled map and gives back what the
  // player then holds.
  engine::ItemStack use_empty_map(engine::ItemStack stack, engine::Player& player);
  // The per-step callback outside creative mode.
  void step(double dtime);

 private:
  Game& game_;
  double timer_ = 0;
};

// Creates `game.vkr_maps` and registers the two maps, the recipe, the join check and, when
// creative mode is off, the periodic check.
void load_vkr_maps(Game& game);

}  // namespace survival
