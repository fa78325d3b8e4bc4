// The beds `vkr_beds`: who lies where (in memory only), the registration of two-block
// beds, and the seams through which the sleeping package answers a click on a bed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "survival/ITEMS/vkr_beds/vkr_beds_fields.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

// What register_bed turns into the two blocks of a bed.
struct BedDef {
  std::string description;
  // Help texts of the foot; absent: the package's own bed texts.
  std::optional<std::string> longdesc, usagehelp;
  std::optional<bool> create_entry;
  std::optional<std::string> entry_name;
  std::string inventory_image, wield_image;
  std::vector<std::string> tiles_bottom, tiles_top;
  // Each half's box list, selection and collision box (absent: the platform's default).
  std::optional<std::vector<engine::Box>> nodebox_bottom, nodebox_top;
  std::optional<engine::Box> selectionbox_bottom, selectionbox_top;
  std::optional<engine::Box> collisionbox_bottom, collisionbox_top;
  std::optional<engine::Sounds> sounds;  // absent: the wood preset
  // A shaped pattern that crafts one bed; empty for none.
  std::vector<std::vector<std::string>> recipe;
};

class VkrBeds {
 public:
  explicit VkrBeds(Game& game) : game_(game) {}

  // Player name -> 1 while lying in a bed.
  std::map<std::string, int> player;
  // Where the player stood when lying down (put back there on getting up).
  std::map<std::string, engine::v3f> pos;
  // The head half of the bed the player occupies.
  std::map<std::string, engine::v3f> bed_pos;
  // Players in bed (entries of `player`).
  int in_bed = 0;

  // The sleeping side (a package that loads after the weather, the respawn positions and
  // the explosions it calls) fills these; before it is there a click on a bed does nothing.
  // The click on a half (is_top for the head).
  std::function<void(engine::v3i pos, engine::Player& player, bool is_top)> on_rightclick;
  // Gets one player out of bed (nothing for a player who is not in bed).
  std::function<void(engine::Player& player)> kick_player;
  // Gets everybody out of bed.
  std::function<void()> kick_players;
  // The skip: a thunderstorm or the night, then clear weather and everybody up.
  std::function<void()> sleep;
  // Time of day 0.25.
  std::function<void()> skip_night;
  // During thunder half a day later and true; else false.
  std::function<bool()> skip_thunderstorm;

  // The name of the player whose bed has its head half within 0.1 of pos.
  std::optional<std::string> occupant(engine::v3f head) const;

  // Registers the foot `name`_bottom (also the item `name`) and the head `name`_top.
  void register_bed(const std::string& name, const BedDef& def);

  // The unit vector of a horizontal facing 0 to 3 (+Z, +X, -Z, -X).
  static engine::v3i facing_dir(uint8_t facing);
  // The bed group of a block: 1 foot, 2 head, 0 none.
  int bed_group(const std::string& block) const;

 private:
  std::optional<engine::ItemStack> place(engine::ItemStack stack, const engine::ObjectRef& placer,
                                         const engine::PointedThing& pointed);
  void remove_partner(engine::v3i pos, bool is_head);

  Game& game_;
  // Cells whose partner removal is running: the partner's own handler leaves them alone.
  std::vector<engine::v3i> removing_;
};

// Creates `game.vkr_beds` and registers the sixteen coloured beds and the old names.
void load_vkr_beds(Game& game);

}  // namespace survival
