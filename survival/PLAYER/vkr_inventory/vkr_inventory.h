// The player inventory package `vkr_inventory`: every player's main list and hotbar, the
// survival inventory screen (2x2 craft grid, armor slots, player picture, four buttons),
// the craft grid given back whenever a screen closes, and in creative mode the creative
// inventory, which then takes the survival screen's place.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;
class CreativeInventory;

class VkrInventory {
 public:
  explicit VkrInventory(Game& game);
  ~VkrInventory();
  VkrInventory(const VkrInventory&) = delete;
  VkrInventory& operator=(const VkrInventory&) = delete;

  // The one call that rebuilds a player's inventory screen: the survival screen outside
  // creative mode, the creative screen on the player's recorded page in it.
  void update_inventory_formspec(engine::Player& player);

  // Builds the creative screen and sets it as the player's inventory screen (nothing
  // when the creative inventory is not loaded). `start_i` is the first item shown,
  // `pagenum` the page number, `inv_size` the number of items of the page (worked out
  // when absent), `page` the tab id ("nix" when absent), `filter` the search text shown;
  // `show` has no effect.
  void set_creative_formspec(engine::Player& player, int start_i, int pagenum,
                             std::optional<int> inv_size = std::nullopt, bool show = false,
                             const std::optional<std::string>& page = std::nullopt,
                             const std::optional<std::string>& filter = std::nullopt);

  // Builds the survival screen and sets it as the player's inventory screen; the craft
  // grid becomes 2x2 (what lay in slots 5 to 9 of a larger grid is given back first). In
  // creative mode an armor-only change shows the creative screen's survival page instead.
  void set_inventory(engine::Player& player, bool armor_change_only = false);

  // Gives back the stacks of one of the player's lists from slot `first` (0-based) on, in
  // slot order: into the main list when the whole stack fits there, else thrown out in
  // front of the player, not to be picked up during its first second. False when a stack
  // could be neither added nor thrown (it stays in its slot).
  bool return_items(engine::Player& player, const std::string& list, int first = 0);

  // The creative inventory, present only when creative mode was on at load.
  CreativeInventory* creative() const { return creative_.get(); }
  void set_creative(std::unique_ptr<CreativeInventory> creative);

  // Whether `armor.update_inventory` has been extended (once, at the first join).
  bool armor_extended() const { return armor_extended_; }
  void set_armor_extended() { armor_extended_ = true; }

  Game& game() const { return game_; }

 private:
  Game& game_;
  std::unique_ptr<CreativeInventory> creative_;
  bool armor_extended_ = false;
};

// Creates `game.vkr_inventory`, its join, leave and form hooks, and in creative mode the
// creative inventory. Loads after the armor package (its join hook needs the armor mirror)
// and after every package that registers items.
void load_vkr_inventory(Game& game);

}  // namespace survival
