// Chests: the wooden and the trapped chest, each a small chest of 27 stacks that joins a
// neighbour into a large chest of two halves; the trapped chest powers its neighbours while
// a player has it open; the ender chest, a window on each player's own list; and the 16
// shulker boxes, which carry their contents in their item.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace engine {
class Registry;
}

namespace survival {

class Game;

inline constexpr const char* kChest = "vkr_chests:chest";
inline constexpr const char* kTrappedChest = "vkr_chests:trapped_chest";
inline constexpr const char* kTrappedChestOn = "vkr_chests:trapped_chest_on";
inline constexpr const char* kEnderChest = "vkr_chests:ender_chest";
// The player list that every ender chest shows.
inline constexpr const char* kEnderList = "enderchest";
inline constexpr int kEnderListSize = 27;
inline constexpr int kShulkerBoxSize = 27;

// The colour keys of the shulker boxes (dye names), in registration order; the block of a
// key is "vkr_chests:" + key + "_shulker_box".
inline constexpr std::string_view kShulkerColours[] = {
    "white",  "grey",  "orange", "cyan",       "magenta", "violet", "lightblue", "blue",
    "yellow", "brown", "green",  "dark_green", "pink",    "red",    "dark_grey", "black"};
std::string shulker_box_name(std::string_view colour);

// What a shulker box item carries as its legacy stack text: the table text of a list of its
// 27 item strings, slot 1 first, "" for an empty slot.
std::string shulker_contents_text(const std::vector<engine::ItemStack>& slots);
// The 27 slots written in such a text. A text that does not read as a list of texts gives
// 27 empty slots; entries past 27 are left out.
std::vector<engine::ItemStack> read_shulker_contents(const engine::Registry& reg,
                                                     std::string_view text);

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

// Creates `game.vkr_chests` and registers the chest families, the ender chest, the shulker
// boxes, their hooks and recipes.
void load_vkr_chests(Game& game);

}  // namespace survival
