// The dispenser: a 9-slot container block that, each time it is powered, uses one of its
// items on the cell in front (armor, heads, spawn eggs, the items' dispense hooks) or
// drops it; and the container frame it shares with the dropper.
#pragma once

#include <functional>
#include <string>

#include "engine/core/defs.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"

namespace engine {
class Player;
}

namespace survival {

class Game;

// One family of 9-slot signal containers: a horizontal block (facing in the state byte)
// and an upward and a downward one, with their form, guards, drops and load-time rule.
struct ContainerFrame {
  std::string horizontal, up, down;  // item names
  std::string description, description_up, description_down;
  std::string title;          // above the 3 by 3 grid of the form
  std::string front_texture;  // prefix of the front pictures: <prefix>horizontal.png ...
  std::string load_rule;      // the once-per-world rule that renews the stored forms
  std::string log_prefix;     // "[vkr_dispenser]"
  std::string longdesc, usagehelp;
  // Whether the block keeps the name of the player who placed it, for whom it acts.
  bool acts_for_placer = false;
  // The signal's turn-on: one item of the block at pos.
  std::function<void(engine::v3i pos, const engine::Node& block)> action_on;
};

class VkrDispensers {
 public:
  explicit VkrDispensers(Game& game) : game_(game) {}

  // Registers the three blocks of a frame, its load-time rule and help aliases.
  void register_frame(const ContainerFrame& frame);
  // Writes the stored form and gives the list "main" 9 slots (items in them stay).
  void setup(engine::v3i pos, const std::string& title);
  void setup_dispenser(engine::v3i pos);
  // A player looking steeply up or down turns the horizontal block into the upward or
  // downward one (metadata kept).
  void orientate(engine::v3i pos, const engine::ObjectRef& placer, const std::string& up,
                 const std::string& down);
  void orientate_dispenser(engine::v3i pos, const engine::ObjectRef& placer);
  // The cell a block of a frame throws into: the opposite of the facing for the horizontal
  // block, above or below for the vertical ones.
  static engine::v3i drop_dir(const ContainerFrame& frame, const engine::Node& block);
  // The 0-based index of a non-empty slot of "main" drawn uniformly, or -1 when all are empty.
  int random_slot(engine::v3i pos);
  // One item less in a slot of "main".
  void take_one(engine::v3i pos, int slot);
  // A dropped item at the centre of the cell, with no speed (also none of the lift that
  // new dropped items get).
  void drop_item(engine::v3i pos, const engine::ItemStack& stack);

  // Recomputes a player's armor after a dispenser put a piece on (set by the armor
  // package; nothing without it).
  std::function<void(engine::Player& player)> refresh_armor;

  // The dispense step of a dispenser.
  void dispense(engine::v3i pos, const engine::Node& block);

 private:
  Game& game_;
};

// Creates `game.vkr_dispensers` and registers the dispenser, its recipe and help.
void load_vkr_dispensers(Game& game);

}  // namespace survival
