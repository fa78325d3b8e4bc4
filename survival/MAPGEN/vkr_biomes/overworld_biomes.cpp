/*
 * Fills the map generator with biome definitions, each covering a range of heights for one family
 * of land. For the overworld, the rows of kSlices are turned into definitions first, taking heat,
 * humidity and type from the matching kFamilies entry. A second pass over kFamilies then adds a
 * deep-ocean and an underground slice per family, copying the climate from the land slice
 * registered in the first pass, so the two passes cannot be swapped. The classic flat world takes
 * a separate path that clears the registrations and adds a single biome.
 */
#include <string>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kGen = -1;       // depth left to the generator
// The real top is known only at run time, from the game's variables, while the table is constexpr.
// register_biomes swaps this marker for that value, so it must never equal a height used in the
// table.
constexpr int kSky = 1 << 30;  // stands for the top of the overworld
constexpr int kOceanMin = -15;
// The height ranges include both ends, so each border is one less than the start of the slice
// above. The deep ocean covers -31 to -16 and the sea floor starts at -15.
constexpr int kDeepOceanMax = kOceanMin - 1;
constexpr int kDeepOceanMin = -31;
// The underground slices run from the bottom of the overworld up to this height, -32.
constexpr int kUndergroundTop = kDeepOceanMin - 1;

// The climate shared by all slices of one land biome. The name is also the exact name of the land
// slice and the prefix of the others, so renaming a family means changing its rows in kSlices too.
// Heat and humidity may be negative or above 100, as with "MesaBryce" at humidity -5 and
// "MushroomIsland" at 106.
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

// A layer without a block changes nothing in the definition, not even the depth. A block with the
// default depth sets the block alone, as the clay filler of the mesas does.
struct Layer {
  const char* block = nullptr;  // without a package: a vkr_core block
  int depth = kGen;
};

// One biome slice of a family; what a row leaves out is the land slice's usual: up to the
// top of the overworld, stone, dust and river water left to the generator, a river bed of
// two sand, no water top, no blending.
struct Slice {
  // The table rows use designated initialisers, which must follow the order of these fields, so
  // moving a field here breaks rows that name it. The registered biome name is family plus suffix;
  // an empty suffix marks the land slice that the deeper slices look up.
  const char* family;
  const char* suffix = "";
  int y_min;
  int y_max = kSky;
  Layer top, filler;
  const char* stone = nullptr;
  Layer riverbed = {"sand", 2};
  const char* dust = nullptr;
  Layer water_top = {};
  const char* river_water = nullptr;
  int blend = 0;
};

// These names carry their package, so block_name passes them through unchanged.
constexpr const char* kHC = "vkr_colorblocks:hardened_clay";
constexpr const char* kHCO = "vkr_colorblocks:hardened_clay_orange";
// Keeps both the block and the depth the definition starts with; "StoneBeach" uses it to name no
// top or filler of its own.
constexpr Layer kNone{};

// The plain sea floor of a family, up to the given height.
constexpr Slice ocean(const char* family, int y_max = 0, int blend = 0, Layer top = {"dirt", 1},
                      Layer filler = {"dirt", 3}, Layer riverbed = {"sand", 2},
                      const char* river_water = nullptr) {
  // The bottom is always the shared sea-floor height, so a row only chooses where the sea floor
  // ends. That is usually just under the family's lowest other slice: "ColdTaiga" has a slice down
  // to -4, so its ocean gets y_max -5 and covers -15 to -5.
  return {.family = family,
          .suffix = "_ocean",
          .y_min = kOceanMin,
          .y_max = y_max,
          .top = top,
          .filler = filler,
          .riverbed = riverbed,
          .river_water = river_water,
          .blend = blend};
}

// Every slice above the deep ocean, family by family, each family's land slice first.
constexpr Slice kSlices[] = {
    {.family = "IcePlainsSpikes",
     .y_min = 1,
     .top = {"snowblock", 1},
     .filler = {"dirt", 2},
     .water_top = {"ice", 1},
     .river_water = "ice"},
    ocean("IcePlainsSpikes", 0, 0, {"sand", 2}, {"dirt", 3}, {"sand", 2}, "ice"),
    {.family = "ColdTaiga",
     .y_min = 3,
     .top = {"dirt_with_grass_snow", 1},
     .filler = {"dirt", 2},
     .dust = "snow"},
    {.family = "ColdTaiga",
     .suffix = "_beach",
     .y_min = 1,
     .y_max = 2,
     .top = {"sand", 2},
     .filler = {"sandstone", 2},
     .dust = "snow",
     .water_top = {"ice", 1}},
    {.family = "ColdTaiga",
     .suffix = "_beach_water",
     .y_min = -4,
     .y_max = 0,
     .top = {"sand", 2},
     .filler = {"sandstone", 2},
     .water_top = {"ice", 1}},
    ocean("ColdTaiga", -5, 1),
    {.family = "MegaTaiga", .y_min = 1, .top = {"podzol", 1}, .filler = {"dirt", 3}},
    ocean("MegaTaiga"),
    {.family = "MegaSpruceTaiga", .y_min = 1, .top = {"podzol", 1}, .filler = {"dirt", 3}},
    ocean("MegaSpruceTaiga"),
    {.family = "ExtremeHills",
     .y_min = 4,
     .top = {"dirt_with_grass", 1},
     .filler = {"dirt", 4},
     .riverbed = {"sand", 4}},
    {.family = "ExtremeHills",
     .suffix = "_beach",
     .y_min = -4,
     .y_max = 3,
     .top = {"sand", 2},
     .filler = {"sandstone", 3},
     .riverbed = {"sand", 4}},
    ocean("ExtremeHills", -5, 1, {"dirt", 1}, {"dirt", 4}, {"sand", 4}),
    {.family = "ExtremeHillsM",
     .y_min = 1,
     .top = {"gravel", 1},
     .filler = {"gravel", 3},
     .riverbed = {"gravel", 3}},
    ocean("ExtremeHillsM", 0, 0, {"dirt", 1}, {"dirt", 3}, {"sand", 3}),
    {.family = "ExtremeHills+",
     .y_min = 1,
     .y_max = 41,
     .top = {"dirt_with_grass", 1},
     .filler = {"dirt", 4},
     .riverbed = {"sand", 4},
     .blend = 6},
    {.family = "ExtremeHills+",
     .suffix = "_snowtop",
     .y_min = 42,
     .top = {"dirt_with_grass_snow", 1},
     .filler = {"dirt", 4},
     .riverbed = {"sand", 4},
     .dust = "snow",
     .river_water = "ice"},
    ocean("ExtremeHills+", 0, 0, {"dirt", 1}, {"dirt", 4}, {"sand", 4}),
    {.family = "StoneBeach", .y_min = -7, .top = kNone, .filler = kNone, .riverbed = {"sand", 1}},
    ocean("StoneBeach", -8, 2, {"dirt", 1}, kNone, {"sand", 1}),
    {.family = "IcePlains",
     .y_min = 1,
     .top = {"dirt_with_grass_snow", 1},
     .filler = {"dirt", 2},
     .dust = "snow",
     .water_top = {"ice", 2},
     .river_water = "ice"},
    ocean("IcePlains"),
    {.family = "Plains", .y_min = 3, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 2}},
    {.family = "Plains",
     .suffix = "_beach",
     .y_min = 0,
     .y_max = 2,
     .top = {"sand", 2},
     .filler = {"sandstone", 2}},
    ocean("Plains", -1),
    {.family = "SunflowerPlains", .y_min = 4, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    ocean("SunflowerPlains", 0, 0, {"dirt", 1}, {"dirt", 3}, {"dirt", 2}),
    {.family = "Taiga", .y_min = 4, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    {.family = "Taiga",
     .suffix = "_beach",
     .y_min = 1,
     .y_max = 3,
     .top = {"sand", 2},
     .filler = {"sandstone", 1}},
    ocean("Taiga", 0, 0, {"sand", 1}),
    {.family = "Forest", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    {.family = "Forest",
     .suffix = "_beach",
     .y_min = -1,
     .y_max = 0,
     .top = {"sand", 2},
     .filler = {"sandstone", 1}},
    ocean("Forest", -2),
    {.family = "FlowerForest", .y_min = 3, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    {.family = "FlowerForest",
     .suffix = "_beach",
     .y_min = -2,
     .y_max = 2,
     .top = {"sand", 2},
     .filler = {"sandstone", 1}},
    ocean("FlowerForest", -3),
    {.family = "BirchForest", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    ocean("BirchForest"),
    {.family = "BirchForestM", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    ocean("BirchForestM"),
    {.family = "Desert",
     .y_min = 1,
     .top = {"sand", 1},
     .filler = {"sand", 2},
     .stone = "sandstone"},
    ocean("Desert", 0, 0, {"sand", 1}, {"sand", 3}),
    {.family = "RoofedForest", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 2}},
    ocean("RoofedForest", 0, 0, {"dirt", 1}, {"dirt", 2}),
    {.family = "Mesa",
     .y_min = 11,
     .top = {kHC, 1},
     .filler = {kHC},
     .stone = kHC,
     .riverbed = {"redsand", 1}},
    {.family = "Mesa",
     .suffix = "_sandlevel",
     .y_min = -4,
     .y_max = 10,
     .top = {"redsand", 1},
     .filler = {kHCO, 3},
     .stone = kHCO,
     .riverbed = {"redsand", 1}},
    ocean("Mesa", -5, 1, {"sand", 3}, {"sand", 2}),
    {.family = "MesaBryce",
     .y_min = 4,
     .top = {kHC, 1},
     .filler = {kHC},
     .stone = kHC,
     .riverbed = {kHC, 1}},
    {.family = "MesaBryce",
     .suffix = "_sandlevel",
     .y_min = -4,
     .y_max = 3,
     .top = {"redsand", 1},
     .filler = {kHCO, 3},
     .stone = kHCO,
     .riverbed = {kHC, 1}},
    ocean("MesaBryce", -5, 1, {"sand", 3}, {"sand", 2}),
    {.family = "MesaPlateauF",
     .y_min = 11,
     .y_max = 29,
     .top = {kHC, 1},
     .filler = {kHC},
     .stone = kHC,
     .riverbed = {"redsand", 1}},
    {.family = "MesaPlateauF",
     .suffix = "_grasstop",
     .y_min = 30,
     .top = {"dirt_with_dry_grass", 1},
     .filler = {"dirt", 1},
     .stone = kHC,
     .riverbed = {"redsand", 1}},
    {.family = "MesaPlateauF",
     .suffix = "_sandlevel",
     .y_min = -5,
     .y_max = 10,
     .top = {"redsand", 2},
     .filler = {kHCO, 3},
     .stone = kHCO,
     .riverbed = {"redsand", 1}},
    ocean("MesaPlateauF", -6, 1, {"sand", 3}, {"sand", 2}),
    {.family = "MesaPlateauFM",
     .y_min = 12,
     .y_max = 29,
     .top = {kHC, 1},
     .filler = {kHC},
     .stone = kHC,
     .riverbed = {"redsand", 2},
     .blend = 5},
    {.family = "MesaPlateauFM",
     .suffix = "_grasstop",
     .y_min = 30,
     .top = {"dirt_with_dry_grass", 1},
     .filler = {"coarse_dirt", 2},
     .stone = kHC,
     .riverbed = {"redsand", 1}},
    {.family = "MesaPlateauFM",
     .suffix = "_sandlevel",
     .y_min = -7,
     .y_max = 11,
     .top = {"redsand", 3},
     .filler = {kHCO, 3},
     .stone = kHC,
     .riverbed = {"redsand", 2},
     .blend = 4},
    ocean("MesaPlateauFM", -8, 2, {"sand", 3}, {"sand", 3}, {"sand", 3}),
    {.family = "Savanna", .y_min = 1, .top = {"dirt_with_dry_grass", 1}, .filler = {"dirt", 2}},
    {.family = "Savanna",
     .suffix = "_beach",
     .y_min = -1,
     .y_max = 0,
     .top = {"sand", 3},
     .filler = {"sandstone", 2}},
    ocean("Savanna", -2),
    {.family = "SavannaM",
     .y_min = 1,
     .top = {"dirt_with_dry_grass", 1},
     .filler = {"coarse_dirt", 3}},
    ocean("SavannaM"),
    {.family = "Jungle", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    {.family = "Jungle",
     .suffix = "_shore",
     .y_min = -2,
     .y_max = 0,
     .top = {"dirt", 1},
     .filler = {"dirt", 3}},
    ocean("Jungle", -3, 1),
    {.family = "JungleM", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 3}},
    {.family = "JungleM",
     .suffix = "_shore",
     .y_min = -2,
     .y_max = 0,
     .top = {"dirt", 1},
     .filler = {"dirt", 3}},
    ocean("JungleM", -3, 1),
    {.family = "JungleEdge", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 2}},
    ocean("JungleEdge", 0, 0, {"dirt", 1}, {"dirt", 2}),
    {.family = "JungleEdgeM", .y_min = 1, .top = {"dirt_with_grass", 1}, .filler = {"dirt", 4}},
    ocean("JungleEdgeM", 0, 0, {"dirt", 1}, {"dirt", 4}),
    {.family = "Swampland",
     .y_min = 1,
     .y_max = 23,
     .top = {"dirt_with_grass", 1},
     .filler = {"dirt", 3}},
    {.family = "Swampland",
     .suffix = "_shore",
     .y_min = -5,
     .y_max = 0,
     .top = {"dirt", 1},
     .filler = {"dirt", 3}},
    ocean("Swampland", -6, 1, {"sand", 1}, {"sand", 3}),
    {.family = "MushroomIsland",
     .y_min = 4,
     .y_max = 20,
     .top = {"mycelium", 1},
     .filler = {"dirt", 3},
     .blend = 1},
    // The island's shore slice is named without an underscore.
    {.family = "MushroomIsland",
     .suffix = "Shore",
     .y_min = 1,
     .y_max = 3,
     .top = {"mycelium", 1},
     .filler = {"dirt", 3}},
    ocean("MushroomIsland"),
};

// Looks the name up by content in a short list, which is enough for a table walked once per
// registration. The pointer refers to the constant table and stays valid; null means the name is
// unknown, and the caller must check for it.
const Family* find_family(const std::string& name) {
  for (const Family& f : kFamilies)
    if (name == f.name) return &f;
  return nullptr;
}

// A colon anywhere marks a full name: "sand" becomes "vkr_core:sand", while
// "vkr_colorblocks:hardened_clay" stays as it is. The argument must not be null, since a string is
// built from it.
std::string block_name(const char* block) {
  const std::string b = block;
  return b.find(':') == std::string::npos ? "vkr_core:" + b : b;
}

// Sets a block field and its depth (a depth left to the generator keeps the default).
void set_layer(const Layer& layer, std::string& block, int& depth) {
  // Returning before either field is touched leaves the definition's own defaults in place, which
  // is how a row without a water top gets none.
  if (!layer.block) return;
  block = block_name(layer.block);
  // The marker -1 must not reach the definition as a real depth. For {kHC} the block is set and
  // the depth keeps its default, while {kHC, 1} sets both.
  if (layer.depth != kGen) depth = layer.depth;
}

// Starts a definition with name, range and climate only. Blocks, depths and blending keep their
// defaults until the caller sets them. The name is passed separately because one family gives
// several biomes.
engine::BiomeDef family_def(const Family& family, std::string name, int y_min, int y_max) {
  engine::BiomeDef def;
  def.name = std::move(name);
  def.y_min = y_min;
  def.y_max = y_max;
  def.heat_point = family.heat;
  def.humidity_point = family.humidity;
  // The type is attached through the kBiomeType accessor, and slice_of_registered_land reads it
  // back the same way.
  vkr_biomes::kBiomeType.set(def, family.type);
  return def;
}

// A slice below the sea floor of a land biome: heat, humidity and type are copied from the
// land slice as it was registered; a land slice missing from the registrations stops the start.
engine::BiomeDef slice_of_registered_land(const engine::Mapgen& mapgen, const char* land,
                                          const char* suffix, int y_min, int y_max) {
  // The name must match exactly, so "Mesa" finds neither "Mesa_sandlevel" nor "MesaBryce". Reading
  // the registered definition rather than kFamilies means the deep slices follow whatever climate
  // the land slice really has.
  for (const engine::BiomeDef& d : mapgen.registered_biomes())
    if (d.name == land) {
      // A fresh definition, not a copy of the land one, so the land's blocks, depths and blending
      // do not leak below the sea floor.
      engine::BiomeDef def;
      def.name = std::string(land) + suffix;
      def.y_min = y_min;
      def.y_max = y_max;
      def.heat_point = d.heat_point;
      def.humidity_point = d.humidity_point;
      vkr_biomes::kBiomeType.set(def, vkr_biomes::kBiomeType.get(d));
      return def;
    }
  // Reached when a family in kFamilies has no row without a suffix in kSlices, so a new family
  // needs such a land row as well as its climate.
  throw engine::RegistrationError(std::string("biome table: the land biome ") + land +
                                  " is not registered");
}

}  // namespace

// Registers the table in two passes. The land slices must all be in the generator before the
// second pass, which searches the registered biomes for them. An error thrown midway leaves the
// biomes registered so far in place.
void register_biomes(Game& game) {
  const int bottom = game.vkr_vars->mg_overworld_min;
  const int top = game.vkr_vars->mg_overworld_max;
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const Slice& s : kSlices) {
    const Family* family = find_family(s.family);
    // A misspelt family in a row stops the registration here, since there would be no climate to
    // give the slice.
    if (!family)
      throw engine::RegistrationError(std::string("biome table: unknown family ") + s.family);
    // For example, the "Plains" row with suffix "_beach" becomes "Plains_beach" from 0 to 2. The
    // land row of "Plains" has no y_max, so its marker is replaced by the top of the overworld.
    engine::BiomeDef def = family_def(*family, std::string(s.family) + s.suffix, s.y_min,
                                      s.y_max == kSky ? top : s.y_max);
    // Each call may change a block, a block and its depth, or nothing, depending on how much of
    // the layer the row fills in.
    set_layer(s.top, def.top, def.depth_top);
    set_layer(s.filler, def.filler, def.depth_filler);
    set_layer(s.riverbed, def.riverbed, def.depth_riverbed);
    set_layer(s.water_top, def.water_top, def.depth_water_top);
    // These three are plain names without a depth. The null checks are needed because block_name
    // cannot take null, and a skipped field keeps the generator's choice.
    if (s.stone) def.stone = block_name(s.stone);
    if (s.dust) def.dust = block_name(s.dust);
    if (s.river_water) def.river_water = block_name(s.river_water);
    def.vertical_blend = s.blend;
    mapgen.register_biome(std::move(def));
  }
  // Below the sea floor every family has a gravel deep-ocean slice and a bare underground one.
  for (const Family& family : kFamilies) {
    // The climate comes from the land slice, but the range is the same for every family: -31 to
    // -16.
    engine::BiomeDef deep =
        slice_of_registered_land(mapgen, family.name, "_deep_ocean", kDeepOceanMin, kDeepOceanMax);
    set_layer({"gravel", 1}, deep.top, deep.depth_top);
    set_layer({"gravel", 2}, deep.filler, deep.depth_filler);
    set_layer({"gravel", 2}, deep.riverbed, deep.depth_riverbed);
    // Set by hand because these slices have no row in kSlices to carry a blend value.
    deep.vertical_blend = 5;
    mapgen.register_biome(std::move(deep));
    // No layer is set, so the blocks stay at the defaults of a new definition. Even the mesas get
    // no clay stone down here, because only the climate is copied.
    mapgen.register_biome(
        slice_of_registered_land(mapgen, family.name, "_underground", bottom, kUndergroundTop));
  }
}

// Leaves exactly one biome, "flat", in the generator. Anything registered earlier is dropped, so
// biomes, decorations or schematics meant for this world have to be registered after this call.
void register_classic_superflat_biome(Game& game) {
  engine::Mapgen& mapgen = game.server().mapgen();
  // The classic flat world has one biome only: whatever was registered before goes.
  mapgen.clear_registered_biomes();
  // The clearing has to come before the registration below, or the new biome would be removed as
  // well.
  mapgen.clear_registered_decorations();
  mapgen.clear_registered_schematics();
  // This family exists only here and is not in kFamilies, so the overworld passes never make ocean
  // or underground slices for it.
  const Family flat{"flat", "medium", 50, 50};
  // With no deeper slices to take over, this one biome spans the whole height and reaches 512
  // below the bottom of the overworld.
  engine::BiomeDef def = family_def(flat, "flat", game.vkr_vars->mg_overworld_min - 512,
                                    game.vkr_vars->mg_overworld_max);
  set_layer({"dirt_with_grass", 1}, def.top, def.depth_top);
  set_layer({"dirt", 3}, def.filler, def.depth_filler);
  // Stone is dirt too, so the ground under the grass is dirt beyond the three filler blocks. The
  // full name is written out because this line does not go through block_name.
  def.stone = "vkr_core:dirt";
  mapgen.register_biome(std::move(def));
}

}  // namespace survival
