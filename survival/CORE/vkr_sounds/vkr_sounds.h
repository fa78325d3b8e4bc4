// Block sound presets: one general and ten material presets that fill a block's sound
// table (footstep, dug, dig, place), and the sound of a player's death.
#pragma once

#include <optional>

#include "engine/core/defs.h"

namespace survival {

class Game;

class VkrSounds {
 public:
  using Table = engine::Sounds;
  // Each fills the missing entries of the given table from its row, then from the
  // general row, and returns it; without a table it starts from an empty one.
  static Table node_sound_defaults(Table t = {});
  static Table node_sound_stone_defaults(Table t = {});
  static Table node_sound_metal_defaults(Table t = {});
  static Table node_sound_dirt_defaults(Table t = {});
  static Table node_sound_sand_defaults(Table t = {});
  static Table node_sound_snow_defaults(Table t = {});
  static Table node_sound_wood_defaults(Table t = {});
  static Table node_sound_leaves_defaults(Table t = {});
  static Table node_sound_glass_defaults(Table t = {});
  static Table node_sound_water_defaults(Table t = {});
  static Table node_sound_lava_defaults(Table t = {});
};

void load_vkr_sounds(Game& game);

}  // namespace survival
