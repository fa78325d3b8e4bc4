// Placing a schematic's cells into a voxel buffer: rotation about the vertical axis,
// centring, replacements, probabilities and the rule of which cells may be written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/voxel_buffer.h"
#include "engine/world/schematic.h"

namespace engine {

enum class PlaceResult { Placed, Partial };

// Centring after rotation: floor(size / 2) is subtracted from the corner on that axis.
struct PlaceFlags {
  bool centre_x = false;
  bool centre_y = false;
  bool centre_z = false;
};

// Block name -> the block placed instead.
using SchematicReplacements = std::map<std::string, std::string>;

// Quarter turns about +Y (+Z turning into +X) for "0", "90", "180" and "270"; "random"
// draws one of the four from the generator; absent for any other text.
std::optional<int> rotation_turns(std::string_view rotation, RandomSource& random);

// Where a schematic cell (x, z) lands after `turns` quarter turns that keep the lowest
// corner: one turn maps (x, z) to (z, sx - 1 - x).
v3i rotate_schematic_cell(v3i cell, v3i size, int turns);

// A state byte turned with the block: facing and wall-mount modes (with their colour
// bits kept), every other mode unchanged.
uint8_t turn_state(StateMode mode, uint8_t state, int turns);

// The cells the turned, centred schematic covers.
struct PlacementBox {
  v3i min, max;
  int turns = 0;
};
PlacementBox placement_box(v3i corner, const Schematic& schematic, int turns, PlaceFlags flags);

struct PlacementOutcome {
  std::vector<v3i> liquid_cells;           // cells that received a liquid
  std::vector<std::string> unknown_names;  // palette names (after replacement) without a block
  size_t written = 0;
};

// Writes the schematic into the buffer's arrays (ids and state bytes; light untouched) at
// box; only cells inside [usable_min, usable_max] and inside the buffer are touched. Layer
// by layer (y), then z, then x, each layer and each cell whose chance is neither 0 nor 255
// draws one `random.next(0, 254)` and passes when the draw is below its chance. A passing
// cell is written when `force` is set, its entry is marked force, or the cell holds "air"
// or "ignore"; "ignore" entries and names without a block are never written.
PlacementOutcome place_into_buffer(VoxelBuffer& buffer, Registry& registry,
                                   const Schematic& schematic, const PlacementBox& box,
                                   const SchematicReplacements& replacements, bool force,
                                   RandomSource& random, v3i usable_min, v3i usable_max);

}  // namespace engine
