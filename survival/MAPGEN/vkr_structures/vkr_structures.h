// The structure library `vkr_structures`: builders that place the shipped structure
// schematics and finish them (chest loot, spawners, randomised bricks, pressure plates,
// eyes in portal frames), the registry of structure positions by type, and /spawnstruct.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/random.h"
#include "engine/world/schematics.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures_fields.h"

namespace survival {

class Game;

class VkrStructures {
 public:
  // What a builder returns: the placement result, absent when the schematic could not be
  // loaded (and then nothing else was done).
  using Placed = std::optional<engine::PlaceResult>;

  explicit VkrStructures(Game& game);

  // Builds the structure of `style` at pos. Only the witch hut takes the rotation ("0",
  // "90", "180", "270" or "random"); the other styles fix their own. An unknown style
  // builds nothing and gives absent. For the igloo, `rotation_used` receives the rotation
  // it chose.
  Placed call_struct(engine::v3i pos, std::string_view style, std::string_view rotation = "random",
                     std::string* rotation_used = nullptr);

  Placed generate_village(engine::v3i pos);
  Placed generate_desert_temple(engine::v3i pos);
  Placed generate_desert_well(engine::v3i pos);
  Placed generate_igloo_top(engine::v3i pos, std::string* rotation_used = nullptr);
  Placed generate_witch_hut(engine::v3i pos, std::string_view rotation = "random");
  Placed generate_ice_spike_small(engine::v3i pos);
  Placed generate_ice_spike_large(engine::v3i pos);
  Placed generate_boulder(engine::v3i pos);
  Placed generate_fossil(engine::v3i pos);
  Placed generate_end_exit_portal(engine::v3i pos);
  Placed generate_end_portal_shrine(engine::v3i pos);
  // The igloo with its ladder shaft and basement when the ground above the lava is deep
  // enough; gives the top's result.
  Placed generate_igloo(engine::v3i pos);
  Placed generate_igloo_basement(engine::v3i pos, std::string_view orientation);

  // The bytes of a file of the schematics folder (a plain file name); absent (logged at
  // "error") when it cannot be opened or names a file outside the folder.
  std::optional<std::string> get_struct(const std::string& file) const;

  // Stores the list of entries of a type, replacing an earlier one; the list is kept as
  // given.
  void register_structures(const std::string& type,
                           std::vector<vkr_structures::StructureEntry> list);
  // A copy of the entries of the type (for "stronghold" the planned positions), empty when
  // none are registered; changing it leaves the registry as it was.
  std::vector<vkr_structures::StructureEntry> get_registered_structures(
      const std::string& type) const;

  // The chat command: builds the named style at the caller's position and tells the caller
  // (an offline caller gets nothing).
  void spawnstruct(const std::string& caller, const std::string& param);

  // The loot pools of the chests, in drawing order.
  static std::vector<LootDefinition> desert_temple_loot();
  static std::vector<LootDefinition> igloo_basement_loot();

  // The library's seeded generator, made from the world seed at load: loot, temple plates
  // and the shrine's randomisation draw from it in the order the builds happen.
  engine::Pcg32 library_random;
  // Replaces the library's generator when set (tests script the draws).
  engine::RandomSource* library_random_override = nullptr;
  // Replaces the general generator for the builders' own choices and the schematic
  // rotations when set (the loot's slot order always comes from the general generator).
  engine::RandomSource* choice_random_override = nullptr;
  // Where the schematic files are read from: the package's schematics folder.
  std::filesystem::path schematics_folder;

 private:
  engine::RandomSource& library();
  engine::RandomSource& choice();
  Placed place(engine::v3i corner, const std::string& name, std::string_view rotation, bool force);
  // Runs the construct handler of the block at pos when its definition has one.
  bool init_node_construct(engine::v3i pos);
  // The construct handler of the chest at pos, then its main list filled with the stacks.
  void fill_chest(engine::v3i pos, const std::vector<std::string>& stacks);
  // The names among `names` that are registered blocks (the others are logged once).
  std::vector<std::string> known_blocks(const std::vector<std::string>& names);
  std::string shaft_brick();

  Game& game_;
  std::map<std::string, std::vector<vkr_structures::StructureEntry>> registry_;
  std::vector<std::string> unknown_logged_;
};

// Creates `game.vkr_structures`, registers /spawnstruct and hands the End package the
// stronghold list.
void load_vkr_structures(Game& game);

}  // namespace survival
