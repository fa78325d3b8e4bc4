// Doors (two halves, each closed or open) and trapdoors, opened by hand or by signal: the
// interface object `vkr_doors` with its two registration functions.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_doors/vkr_doors_fields.h"

namespace survival {

class Game;

// What `register_door` takes. Absent fields take the defaults named beside them.
struct DoorDefinition {
  std::string description;
  std::optional<std::string> longdesc, usagehelp;  // the help texts (defaults by the opener)
  std::string inventory_image;
  std::optional<engine::Groups> groups;  // required
  std::optional<double> hardness, blast_resistance;
  std::array<std::string, 2> tiles_bottom, tiles_top;  // front and side; required
  std::optional<engine::Sounds> sounds;
  std::optional<std::string> sound_open, sound_close;  // "doors_door_open", "doors_door_close"
  std::optional<engine::NodeBox> node_box_bottom, node_box_top;  // the panel
  std::optional<engine::NodeBox> selection_box_bottom, selection_box_top;
  bool only_placer_can_open = false;
  bool only_redstone_can_open = false;
};

// What `register_trapdoor` takes.
struct TrapdoorDefinition {
  std::string description;
  std::optional<std::string> longdesc, usagehelp;
  std::string tile_front;                // required
  std::optional<std::string> tile_side;  // the front texture
  std::string inventory_image, wield_image;
  std::optional<engine::Groups> groups;  // required
  std::optional<double> hardness, blast_resistance;
  std::optional<engine::Sounds> sounds;
  std::optional<std::string> sound_open, sound_close;
  bool only_redstone_can_open = false;
};

class VkrDoors {
 public:
  explicit VkrDoors(Game& game) : game_(game) {}

  // The door item `name` and its four halves `name_b_1`, `name_t_1`, `name_b_2`, `name_t_2`
  // (lower and upper, closed and open); fills in the definition's groups and sounds.
  // A definition without groups or tiles stops the start.
  void register_door(const std::string& name, DoorDefinition& def);
  // The closed trapdoor `name` (also its item) and the open one `name_open`.
  void register_trapdoor(const std::string& name, const TrapdoorDefinition& def);

 private:
  Game& game_;
};

// Creates `vkr_doors` and registers the game's doors and trapdoors with their recipes
// and the older names.
void load_vkr_doors(Game& game);

}  // namespace survival
