#include <string>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kGen = -1;       // depth left to the generator
constexpr int kSky = 1 << 30;  // stands for the top of the overworld
constexpr int kOceanMin = -15;
constexpr int kDeepOceanMax = kOceanMin - 1;
constexpr int kDeepOceanMin = -31;
constexpr int kUndergroundTop = kDeepOceanMin - 1;

struct Family {
  const char* name;
  const char* type;
  int heat, humidity;
};

// The land biomes in the order their deep-ocean and underground slices are registered.
constexpr Family kFamilies[] = {
    {"IcePlains", "snowy", 8, 24},
    {"IcePlainsSpikes", "snowy", -5, 24},
    {"ColdTaiga", "snowy", 8, 58},
    {"ExtremeHills", "cold", 45, 10},
    {"ExtremeHillsM", "cold", 25, 0},
    {"ExtremeHills+", "cold", 25, 24},
    {"Taiga", "cold", 22, 58},
    {"MegaTaiga", "cold", 10, 76},
    {"MegaSpruceTaiga", "cold", 8, 100},
    {"StoneBeach", "cold", 8, 0},
    {"Plains", "medium", 58, 39},
    {"SunflowerPlains", "medium", 45, 28},
    {"Forest", "medium", 45, 61},
    {"FlowerForest", "medium", 32, 44},
    {"BirchForest", "medium", 31, 78},
    {"BirchForestM", "medium", 27, 77},
    {"RoofedForest", "medium", 27, 94},
    {"Swampland", "medium", 50, 90},
    {"Jungle", "medium", 81, 88},
    {"JungleM", "medium", 81, 92},
    {"JungleEdge", "medium", 76, 88},
    {"JungleEdgeM", "medium", 79, 90},
    {"MushroomIsland", "medium", 50, 106},
    {"Desert", "hot", 94, 26},
    {"Savanna", "hot", 79, 36},
    {"SavannaM", "hot", 100, 48},
    {"Mesa", "hot", 100, 0},
    {"MesaBryce", "hot", 100, -5},
    {"MesaPlateauF", "hot", 60, 0},
    {"MesaPlateauFM", "hot", 60, -5},
};

struct Layer {
  const char* block = nullptr;  // without a package: a vkr_core block
  int depth = kGen;
};

struct Slice {
  const char* family;
  const char* suffix;
  int y_min, y_max;
  Layer top, filler;
  const char* stone;
  Layer riverbed;
  const char* dust;
  Layer water_top;
  const char* river_water;
  int blend;
};

constexpr const char* kHC = "vkr_colorblocks:hardened_clay";
constexpr const char* kHCO = "vkr_colorblocks:hardened_clay_orange";
constexpr Layer kNone{};

// The plain sea floor of a family, up to the given height.
constexpr Slice ocean(const char* family, int y_max = 0, int blend = 0, Layer top = {"dirt", 1},
                      Layer filler = {"dirt", 3}, Layer riverbed = {"sand", 2},
                      const char* river_water = nullptr) {
  return {family,  "_ocean", kOceanMin, y_max, top,         filler,
          nullptr, riverbed, nullptr,   kNone, river_water, blend};
}

// Every slice above the deep ocean, family by family, each family's land slice first.
constexpr Slice kSlices[] = {
    {"IcePlainsSpikes",
     "",
     1,
     kSky,
     {"snowblock", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     {"ice", 1},
     "ice",
     0},
    ocean("IcePlainsSpikes", 0, 0, {"sand", 2}, {"dirt", 3}, {"sand", 2}, "ice"),
    {"ColdTaiga",
     "",
     3,
     kSky,
     {"dirt_with_grass_snow", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     "snow",
     kNone,
     nullptr,
     0},
    {"ColdTaiga",
     "_beach",
     1,
     2,
     {"sand", 2},
     {"sandstone", 2},
     nullptr,
     {"sand", 2},
     "snow",
     {"ice", 1},
     nullptr,
     0},
    {"ColdTaiga",
     "_beach_water",
     -4,
     0,
     {"sand", 2},
     {"sandstone", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     {"ice", 1},
     nullptr,
     0},
    ocean("ColdTaiga", -5, 1),
    {"MegaTaiga",
     "",
     1,
     kSky,
     {"podzol", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("MegaTaiga"),
    {"MegaSpruceTaiga",
     "",
     1,
     kSky,
     {"podzol", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("MegaSpruceTaiga"),
    {"ExtremeHills",
     "",
     4,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 4},
     nullptr,
     {"sand", 4},
     nullptr,
     kNone,
     nullptr,
     0},
    {"ExtremeHills",
     "_beach",
     -4,
     3,
     {"sand", 2},
     {"sandstone", 3},
     nullptr,
     {"sand", 4},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("ExtremeHills", -5, 1, {"dirt", 1}, {"dirt", 4}, {"sand", 4}),
    {"ExtremeHillsM",
     "",
     1,
     kSky,
     {"gravel", 1},
     {"gravel", 3},
     nullptr,
     {"gravel", 3},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("ExtremeHillsM", 0, 0, {"dirt", 1}, {"dirt", 3}, {"sand", 3}),
    {"ExtremeHills+",
     "",
     1,
     41,
     {"dirt_with_grass", 1},
     {"dirt", 4},
     nullptr,
     {"sand", 4},
     nullptr,
     kNone,
     nullptr,
     6},
    {"ExtremeHills+",
     "_snowtop",
     42,
     kSky,
     {"dirt_with_grass_snow", 1},
     {"dirt", 4},
     nullptr,
     {"sand", 4},
     "snow",
     kNone,
     "ice",
     0},
    ocean("ExtremeHills+", 0, 0, {"dirt", 1}, {"dirt", 4}, {"sand", 4}),
    {"StoneBeach", "", -7, kSky, kNone, kNone, nullptr, {"sand", 1}, nullptr, kNone, nullptr, 0},
    ocean("StoneBeach", -8, 2, {"dirt", 1}, kNone, {"sand", 1}),
    {"IcePlains",
     "",
     1,
     kSky,
     {"dirt_with_grass_snow", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     "snow",
     {"ice", 2},
     "ice",
     0},
    ocean("IcePlains"),
    {"Plains",
     "",
     3,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"Plains",
     "_beach",
     0,
     2,
     {"sand", 2},
     {"sandstone", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Plains", -1),
    {"SunflowerPlains",
     "",
     4,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("SunflowerPlains", 0, 0, {"dirt", 1}, {"dirt", 3}, {"dirt", 2}),
    {"Taiga",
     "",
     4,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"Taiga",
     "_beach",
     1,
     3,
     {"sand", 2},
     {"sandstone", 1},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Taiga", 0, 0, {"sand", 1}),
    {"Forest",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"Forest",
     "_beach",
     -1,
     0,
     {"sand", 2},
     {"sandstone", 1},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Forest", -2),
    {"FlowerForest",
     "",
     3,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"FlowerForest",
     "_beach",
     -2,
     2,
     {"sand", 2},
     {"sandstone", 1},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("FlowerForest", -3),
    {"BirchForest",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("BirchForest"),
    {"BirchForestM",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("BirchForestM"),
    {"Desert",
     "",
     1,
     kSky,
     {"sand", 1},
     {"sand", 2},
     "sandstone",
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Desert", 0, 0, {"sand", 1}, {"sand", 3}),
    {"RoofedForest",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("RoofedForest", 0, 0, {"dirt", 1}, {"dirt", 2}),
    {"Mesa", "", 11, kSky, {kHC, 1}, {kHC}, kHC, {"redsand", 1}, nullptr, kNone, nullptr, 0},
    {"Mesa",
     "_sandlevel",
     -4,
     10,
     {"redsand", 1},
     {kHCO, 3},
     kHCO,
     {"redsand", 1},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Mesa", -5, 1, {"sand", 3}, {"sand", 2}),
    {"MesaBryce", "", 4, kSky, {kHC, 1}, {kHC}, kHC, {kHC, 1}, nullptr, kNone, nullptr, 0},
    {"MesaBryce",
     "_sandlevel",
     -4,
     3,
     {"redsand", 1},
     {kHCO, 3},
     kHCO,
     {kHC, 1},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("MesaBryce", -5, 1, {"sand", 3}, {"sand", 2}),
    {"MesaPlateauF", "", 11, 29, {kHC, 1}, {kHC}, kHC, {"redsand", 1}, nullptr, kNone, nullptr, 0},
    {"MesaPlateauF",
     "_grasstop",
     30,
     kSky,
     {"dirt_with_dry_grass", 1},
     {"dirt", 1},
     kHC,
     {"redsand", 1},
     nullptr,
     kNone,
     nullptr,
     0},
    {"MesaPlateauF",
     "_sandlevel",
     -5,
     10,
     {"redsand", 2},
     {kHCO, 3},
     kHCO,
     {"redsand", 1},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("MesaPlateauF", -6, 1, {"sand", 3}, {"sand", 2}),
    {"MesaPlateauFM", "", 12, 29, {kHC, 1}, {kHC}, kHC, {"redsand", 2}, nullptr, kNone, nullptr, 5},
    {"MesaPlateauFM",
     "_grasstop",
     30,
     kSky,
     {"dirt_with_dry_grass", 1},
     {"coarse_dirt", 2},
     kHC,
     {"redsand", 1},
     nullptr,
     kNone,
     nullptr,
     0},
    {"MesaPlateauFM",
     "_sandlevel",
     -7,
     11,
     {"redsand", 3},
     {kHCO, 3},
     kHC,
     {"redsand", 2},
     nullptr,
     kNone,
     nullptr,
     4},
    ocean("MesaPlateauFM", -8, 2, {"sand", 3}, {"sand", 3}, {"sand", 3}),
    {"Savanna",
     "",
     1,
     kSky,
     {"dirt_with_dry_grass", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"Savanna",
     "_beach",
     -1,
     0,
     {"sand", 3},
     {"sandstone", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Savanna", -2),
    {"SavannaM",
     "",
     1,
     kSky,
     {"dirt_with_dry_grass", 1},
     {"coarse_dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("SavannaM"),
    {"Jungle",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"Jungle",
     "_shore",
     -2,
     0,
     {"dirt", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Jungle", -3, 1),
    {"JungleM",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"JungleM",
     "_shore",
     -2,
     0,
     {"dirt", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("JungleM", -3, 1),
    {"JungleEdge",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 2},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("JungleEdge", 0, 0, {"dirt", 1}, {"dirt", 2}),
    {"JungleEdgeM",
     "",
     1,
     kSky,
     {"dirt_with_grass", 1},
     {"dirt", 4},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("JungleEdgeM", 0, 0, {"dirt", 1}, {"dirt", 4}),
    {"Swampland",
     "",
     1,
     23,
     {"dirt_with_grass", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    {"Swampland",
     "_shore",
     -5,
     0,
     {"dirt", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("Swampland", -6, 1, {"sand", 1}, {"sand", 3}),
    {"MushroomIsland",
     "",
     4,
     20,
     {"mycelium", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     1},
    // The island's shore slice is named without an underscore.
    {"MushroomIsland",
     "Shore",
     1,
     3,
     {"mycelium", 1},
     {"dirt", 3},
     nullptr,
     {"sand", 2},
     nullptr,
     kNone,
     nullptr,
     0},
    ocean("MushroomIsland"),
};

const Family* find_family(const std::string& name) {
  for (const Family& f : kFamilies)
    if (name == f.name) return &f;
  return nullptr;
}

std::string block_name(const char* block) {
  const std::string b = block;
  return b.find(':') == std::string::npos ? "vkr_core:" + b : b;
}

// Sets a block field and its depth (a depth left to the generator keeps the default).
void set_layer(const Layer& layer, std::string& block, int& depth) {
  if (!layer.block) return;
  block = block_name(layer.block);
  if (layer.depth != kGen) depth = layer.depth;
}

engine::BiomeDef family_def(const Family& family, std::string name, int y_min, int y_max) {
  engine::BiomeDef def;
  def.name = std::move(name);
  def.y_min = y_min;
  def.y_max = y_max;
  def.heat_point = family.heat;
  def.humidity_point = family.humidity;
  vkr_biomes::kBiomeType.set(def, family.type);
  return def;
}

// A slice below the sea floor of a land biome: heat, humidity and type are copied from the
// land slice as it was registered; a land slice missing from the registrations stops the start.
engine::BiomeDef slice_of_registered_land(const engine::Mapgen& mapgen, const char* land,
                                          const char* suffix, int y_min, int y_max) {
  for (const engine::BiomeDef& d : mapgen.registered_biomes())
    if (d.name == land) {
      engine::BiomeDef def;
      def.name = std::string(land) + suffix;
      def.y_min = y_min;
      def.y_max = y_max;
      def.heat_point = d.heat_point;
      def.humidity_point = d.humidity_point;
      vkr_biomes::kBiomeType.set(def, vkr_biomes::kBiomeType.get(d));
      return def;
    }
  throw engine::RegistrationError(std::string("biome table: the land biome ") + land +
                                  " is not registered");
}

}  // namespace

void register_biomes(Game& game) {
  const int bottom = game.vkr_vars->mg_overworld_min;
  const int top = game.vkr_vars->mg_overworld_max;
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const Slice& s : kSlices) {
    const Family* family = find_family(s.family);
    if (!family)
      throw engine::RegistrationError(std::string("biome table: unknown family ") + s.family);
    engine::BiomeDef def = family_def(*family, std::string(s.family) + s.suffix, s.y_min,
                                      s.y_max == kSky ? top : s.y_max);
    set_layer(s.top, def.top, def.depth_top);
    set_layer(s.filler, def.filler, def.depth_filler);
    set_layer(s.riverbed, def.riverbed, def.depth_riverbed);
    set_layer(s.water_top, def.water_top, def.depth_water_top);
    if (s.stone) def.stone = block_name(s.stone);
    if (s.dust) def.dust = block_name(s.dust);
    if (s.river_water) def.river_water = block_name(s.river_water);
    def.vertical_blend = s.blend;
    mapgen.register_biome(std::move(def));
  }
  // Below the sea floor every family has a gravel deep-ocean slice and a bare underground one.
  for (const Family& family : kFamilies) {
    engine::BiomeDef deep =
        slice_of_registered_land(mapgen, family.name, "_deep_ocean", kDeepOceanMin, kDeepOceanMax);
    set_layer({"gravel", 1}, deep.top, deep.depth_top);
    set_layer({"gravel", 2}, deep.filler, deep.depth_filler);
    set_layer({"gravel", 2}, deep.riverbed, deep.depth_riverbed);
    deep.vertical_blend = 5;
    mapgen.register_biome(std::move(deep));
    mapgen.register_biome(
        slice_of_registered_land(mapgen, family.name, "_underground", bottom, kUndergroundTop));
  }
}

void register_classic_superflat_biome(Game& game) {
  engine::Mapgen& mapgen = game.server().mapgen();
  // The classic flat world has one biome only: whatever was registered before goes.
  mapgen.clear_registered_biomes();
  mapgen.clear_registered_decorations();
  mapgen.clear_registered_schematics();
  const Family flat{"flat", "medium", 50, 50};
  engine::BiomeDef def = family_def(flat, "flat", game.vkr_vars->mg_overworld_min - 512,
                                    game.vkr_vars->mg_overworld_max);
  set_layer({"dirt_with_grass", 1}, def.top, def.depth_top);
  set_layer({"dirt", 3}, def.filler, def.depth_filler);
  def.stone = "vkr_core:dirt";
  mapgen.register_biome(std::move(def));
}

}  // namespace survival
