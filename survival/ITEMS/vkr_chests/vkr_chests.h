// Chests: the wooden and the trapped chest, each a small chest of 27 stacks that joins a
// neighbour into a large chest of two halves; the trapped chest powers its neighbours while
// a player has it open.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/geometry.h"

namespace survival {

class Game;

inline constexpr const char* kChest = "vkr_chests:chest";
inline constexpr const char* kTrappedChest = "vkr_chests:trapped_chest";
inline constexpr const char* kTrappedChestOn = "vkr_chests:trapped_chest_on";

class VkrChests {
 public:
  explicit VkrChests(Game& game) : game_(game) {}

  // The trapped chest's power source calls, each for one block position: switching on and
  // off with the pressure-plate rules of the signal circuits. Set at load when the signal
  // core is in the game; empty: no signal.
  std::function<void(engine::v3i pos)> receptor_on, receptor_off;

  // Player name -> the trapped chest block the player opened last (not saved).
  std::map<std::string, engine::v3i> open_chests;

  // The screen name of a chest block: "vkr_chests:" + canonical base + "_x_y_z".
  static std::string form_name(const std::string& canonical, engine::v3i pos);

  // Opening a trapped chest block (after its screen is shown) and closing the one the player
  // opened last.
  void open_trapped(engine::v3i pos, const std::string& player);
  void close_trapped(const std::string& player);
  // Turns the open trapped block at pos (and its partner half) off; false for other blocks.
  bool turn_off(engine::v3i pos);

 private:
  void signal(engine::v3i pos, bool on);
  Game& game_;
};

// Creates `game.vkr_chests` and registers the chest families, their hooks and recipes.
void load_vkr_chests(Game& game);

}  // namespace survival
