// Definition records a game registers with the map generator: biomes, ores and decorations,
// and the small result types of the generator's queries.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/noise.h"
#include "engine/world/schematic.h"

namespace engine {

// Biome ids: 0 is the built-in "default" biome, registered biomes count from 1.
using BiomeId = uint16_t;
constexpr BiomeId kDefaultBiome = 0;

// One biome. Block fields left empty take the generator roles: stone for top, filler, stone
// and riverbed; water source for water top and water; river water source for river water;
// no dust.
struct BiomeDef {
  std::string name;
  std::string dust;
  std::string top;
  int depth_top = 1;
  std::string filler;
  int depth_filler = 3;
  std::string stone;
  std::string water_top;
  int depth_water_top = 0;
  std::string water;
  std::string river_water;
  std::string riverbed;
  int depth_riverbed = 0;
  int y_min = -31000, y_max = 31000;
  int vertical_blend = 0;
  double heat_point = 50, humidity_point = 50;
  CustomFields custom;  // fields the platform does not read (e.g. "_vkr_biome_type")
};

// The biome at a position with the column's heat and humidity.
struct BiomeData {
  BiomeId id = kDefaultBiome;
  double heat = 0, humidity = 0;
};

enum class OreType { Scatter, Blob, Sheet, Stratum };

struct OreDef {
  OreType type = OreType::Scatter;
  std::string ore;
  uint8_t ore_state = 0;
  std::vector<std::string> hosts;  // names, "group:" entries, may be "air"
  int rarity = 512;                // cells of volume per cluster
  int per_cluster = 1;
  int cluster_size = 1;
  int y_min = -31000, y_max = 31000;
  std::optional<NoiseSpec> noise;  // sheets: the column noise; strata: the middle height
  double threshold = 0;
  int column_min = 1;
  std::optional<int> column_max;  // absent: cluster_size
  double column_midpoint = 0.5;
  std::optional<NoiseSpec> thickness_noise;
  int thickness = 8;
  std::vector<std::string> biomes;  // names; empty: every biome
};

enum class DecorationType { Simple, Schematic };

struct DecorationFlags {
  bool centre_x = false, centre_y = false, centre_z = false;
  bool force = false;
  bool all_floors = false;
};

struct DecorationDef {
  std::string name;  // optional; unique when given
  DecorationType type = DecorationType::Simple;
  std::vector<std::string> place_on;  // names, "group:" entries
  int square = 8;                     // side of the division squares
  std::optional<double> fill_ratio;   // used when noise is absent
  std::optional<NoiseSpec> noise;
  std::vector<std::string> biomes;
  int y_min = -31000, y_max = 31000;  // of the place-on block
  std::vector<std::string> neighbours;
  int neighbour_count = -1;  // -1: no test
  DecorationFlags flags;
  // simple
  std::vector<std::string> blocks;
  int height = 1, height_max = 0;    // height_max 0: height
  uint8_t state = 0, state_max = 0;  // state_max 0: state
  // schematic: a file path (relative paths from the world folder) or one built in code
  std::string schematic_path;
  std::shared_ptr<const Schematic> schematic;
  std::map<std::string, std::string> replacements;
  std::string rotation = "0";  // "0", "90", "180", "270" or "random"
  int offset_y = 0;
};

}  // namespace engine
