// Every overworld biome slice as the biome table lists it, field by field: the land, beach,
// shore, sand-level, grass-top and ocean slices, and the family values that every slice of
// a family (the deep-ocean and underground ones included) carries.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/mapgen/mapgen.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

constexpr int kMax = 31000;  // the overworld's top

struct SliceRow {
  const char* name;
  int y_min, y_max;
  // "block depth", "block" (depth left to the generator) or "" (left out); a block without
  // a package is a vkr_core block.
  const char* top;
  const char* filler;
  const char* stone;
  const char* riverbed;
  const char* dust;
  const char* water_top;
  const char* river_water;
  int blend;
};

// In registration order, each family's land slice first.
const SliceRow kListed[] = {
    {"IcePlainsSpikes", 1, kMax, "snowblock 1", "dirt 2", "", "sand 2", "", "ice 1", "ice", 0},
    {"ColdTaiga", 3, kMax, "dirt_with_grass_snow 1", "dirt 2", "", "sand 2", "snow", "", "", 0},
    {"MegaTaiga", 1, kMax, "podzol 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"MegaSpruceTaiga", 1, kMax, "podzol 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"ExtremeHills", 4, kMax, "dirt_with_grass 1", "dirt 4", "", "sand 4", "", "", "", 0},
    {"ExtremeHillsM", 1, kMax, "gravel 1", "gravel 3", "", "gravel 3", "", "", "", 0},
    {"ExtremeHills+", 1, 41, "dirt_with_grass 1", "dirt 4", "", "sand 4", "", "", "", 6},
    {"StoneBeach", -7, kMax, "", "", "", "sand 1", "", "", "", 0},
    {"IcePlains", 1, kMax, "dirt_with_grass_snow 1", "dirt 2", "", "sand 2", "snow", "ice 2", "ice",
     0},
    {"Plains", 3, kMax, "dirt_with_grass 1", "dirt 2", "", "sand 2", "", "", "", 0},
    {"SunflowerPlains", 4, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Taiga", 4, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Forest", 1, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"FlowerForest", 3, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"BirchForest", 1, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"BirchForestM", 1, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Desert", 1, kMax, "sand 1", "sand 2", "sandstone", "sand 2", "", "", "", 0},
    {"RoofedForest", 1, kMax, "dirt_with_grass 1", "dirt 2", "", "sand 2", "", "", "", 0},
    {"Mesa", 11, kMax, "vkr_colorblocks:hardened_clay 1", "vkr_colorblocks:hardened_clay",
     "vkr_colorblocks:hardened_clay", "redsand 1", "", "", "", 0},
    {"MesaBryce", 4, kMax, "vkr_colorblocks:hardened_clay 1", "vkr_colorblocks:hardened_clay",
     "vkr_colorblocks:hardened_clay", "vkr_colorblocks:hardened_clay 1", "", "", "", 0},
    {"MesaPlateauF", 11, 29, "vkr_colorblocks:hardened_clay 1", "vkr_colorblocks:hardened_clay",
     "vkr_colorblocks:hardened_clay", "redsand 1", "", "", "", 0},
    {"MesaPlateauFM", 12, 29, "vkr_colorblocks:hardened_clay 1", "vkr_colorblocks:hardened_clay",
     "vkr_colorblocks:hardened_clay", "redsand 2", "", "", "", 5},
    {"Savanna", 1, kMax, "dirt_with_dry_grass 1", "dirt 2", "", "sand 2", "", "", "", 0},
    {"SavannaM", 1, kMax, "dirt_with_dry_grass 1", "coarse_dirt 3", "", "sand 2", "", "", "", 0},
    {"Jungle", 1, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"JungleM", 1, kMax, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"JungleEdge", 1, kMax, "dirt_with_grass 1", "dirt 2", "", "sand 2", "", "", "", 0},
    {"JungleEdgeM", 1, kMax, "dirt_with_grass 1", "dirt 4", "", "sand 2", "", "", "", 0},
    {"Swampland", 1, 23, "dirt_with_grass 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"MushroomIsland", 4, 20, "mycelium 1", "dirt 3", "", "sand 2", "", "", "", 1},
    {"ColdTaiga_beach", 1, 2, "sand 2", "sandstone 2", "", "sand 2", "snow", "ice 1", "", 0},
    {"ColdTaiga_beach_water", -4, 0, "sand 2", "sandstone 2", "", "sand 2", "", "ice 1", "", 0},
    {"ExtremeHills_beach", -4, 3, "sand 2", "sandstone 3", "", "sand 4", "", "", "", 0},
    {"ExtremeHills+_snowtop", 42, kMax, "dirt_with_grass_snow 1", "dirt 4", "", "sand 4", "snow",
     "", "ice", 0},
    {"Plains_beach", 0, 2, "sand 2", "sandstone 2", "", "sand 2", "", "", "", 0},
    {"Taiga_beach", 1, 3, "sand 2", "sandstone 1", "", "sand 2", "", "", "", 0},
    {"Forest_beach", -1, 0, "sand 2", "sandstone 1", "", "sand 2", "", "", "", 0},
    {"FlowerForest_beach", -2, 2, "sand 2", "sandstone 1", "", "sand 2", "", "", "", 0},
    {"Mesa_sandlevel", -4, 10, "redsand 1", "vkr_colorblocks:hardened_clay_orange 3",
     "vkr_colorblocks:hardened_clay_orange", "redsand 1", "", "", "", 0},
    {"MesaBryce_sandlevel", -4, 3, "redsand 1", "vkr_colorblocks:hardened_clay_orange 3",
     "vkr_colorblocks:hardened_clay_orange", "vkr_colorblocks:hardened_clay 1", "", "", "", 0},
    {"MesaPlateauF_grasstop", 30, kMax, "dirt_with_dry_grass 1", "dirt 1",
     "vkr_colorblocks:hardened_clay", "redsand 1", "", "", "", 0},
    {"MesaPlateauF_sandlevel", -5, 10, "redsand 2", "vkr_colorblocks:hardened_clay_orange 3",
     "vkr_colorblocks:hardened_clay_orange", "redsand 1", "", "", "", 0},
    {"MesaPlateauFM_grasstop", 30, kMax, "dirt_with_dry_grass 1", "coarse_dirt 2",
     "vkr_colorblocks:hardened_clay", "redsand 1", "", "", "", 0},
    {"MesaPlateauFM_sandlevel", -7, 11, "redsand 3", "vkr_colorblocks:hardened_clay_orange 3",
     "vkr_colorblocks:hardened_clay", "redsand 2", "", "", "", 4},
    {"Savanna_beach", -1, 0, "sand 3", "sandstone 2", "", "sand 2", "", "", "", 0},
    {"Jungle_shore", -2, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"JungleM_shore", -2, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Swampland_shore", -5, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"MushroomIslandShore", 1, 3, "mycelium 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"IcePlainsSpikes_ocean", -15, 0, "sand 2", "dirt 3", "", "sand 2", "", "", "ice", 0},
    {"ColdTaiga_ocean", -15, -5, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 1},
    {"MegaTaiga_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"MegaSpruceTaiga_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"ExtremeHills_ocean", -15, -5, "dirt 1", "dirt 4", "", "sand 4", "", "", "", 1},
    {"ExtremeHillsM_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 3", "", "", "", 0},
    {"ExtremeHills+_ocean", -15, 0, "dirt 1", "dirt 4", "", "sand 4", "", "", "", 0},
    {"StoneBeach_ocean", -15, -8, "dirt 1", "", "", "sand 1", "", "", "", 2},
    {"IcePlains_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Plains_ocean", -15, -1, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"SunflowerPlains_ocean", -15, 0, "dirt 1", "dirt 3", "", "dirt 2", "", "", "", 0},
    {"Taiga_ocean", -15, 0, "sand 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Forest_ocean", -15, -2, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"FlowerForest_ocean", -15, -3, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"BirchForest_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"BirchForestM_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Desert_ocean", -15, 0, "sand 1", "sand 3", "", "sand 2", "", "", "", 0},
    {"RoofedForest_ocean", -15, 0, "dirt 1", "dirt 2", "", "sand 2", "", "", "", 0},
    {"Mesa_ocean", -15, -5, "sand 3", "sand 2", "", "sand 2", "", "", "", 1},
    {"MesaBryce_ocean", -15, -5, "sand 3", "sand 2", "", "sand 2", "", "", "", 1},
    {"MesaPlateauF_ocean", -15, -6, "sand 3", "sand 2", "", "sand 2", "", "", "", 1},
    {"MesaPlateauFM_ocean", -15, -8, "sand 3", "sand 3", "", "sand 3", "", "", "", 2},
    {"Savanna_ocean", -15, -2, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"SavannaM_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
    {"Jungle_ocean", -15, -3, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 1},
    {"JungleM_ocean", -15, -3, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 1},
    {"JungleEdge_ocean", -15, 0, "dirt 1", "dirt 2", "", "sand 2", "", "", "", 0},
    {"JungleEdgeM_ocean", -15, 0, "dirt 1", "dirt 4", "", "sand 2", "", "", "", 0},
    {"Swampland_ocean", -15, -6, "sand 1", "sand 3", "", "sand 2", "", "", "", 1},
    {"MushroomIsland_ocean", -15, 0, "dirt 1", "dirt 3", "", "sand 2", "", "", "", 0},
};

struct FamilyRow {
  const char* name;
  const char* type;
  double heat, humidity;
};

const FamilyRow kFamilies[] = {
    {"IcePlainsSpikes", "snowy", -5, 24},
    {"ColdTaiga", "snowy", 8, 58},
    {"MegaTaiga", "cold", 10, 76},
    {"MegaSpruceTaiga", "cold", 8, 100},
    {"ExtremeHills", "cold", 45, 10},
    {"ExtremeHillsM", "cold", 25, 0},
    {"ExtremeHills+", "cold", 25, 24},
    {"StoneBeach", "cold", 8, 0},
    {"IcePlains", "snowy", 8, 24},
    {"Plains", "medium", 58, 39},
    {"SunflowerPlains", "medium", 45, 28},
    {"Taiga", "cold", 22, 58},
    {"Forest", "medium", 45, 61},
    {"FlowerForest", "medium", 32, 44},
    {"BirchForest", "medium", 31, 78},
    {"BirchForestM", "medium", 27, 77},
    {"Desert", "hot", 94, 26},
    {"RoofedForest", "medium", 27, 94},
    {"Mesa", "hot", 100, 0},
    {"MesaBryce", "hot", 100, -5},
    {"MesaPlateauF", "hot", 60, 0},
    {"MesaPlateauFM", "hot", 60, -5},
    {"Savanna", "hot", 79, 36},
    {"SavannaM", "hot", 100, 48},
    {"Jungle", "medium", 81, 88},
    {"JungleM", "medium", 81, 92},
    {"JungleEdge", "medium", 76, 88},
    {"JungleEdgeM", "medium", 79, 90},
    {"Swampland", "medium", 50, 90},
    {"MushroomIsland", "medium", 50, 106},

};

std::string full_name(const std::string& block) {
  return block.find(':') == std::string::npos ? "vkr_core:" + block : block;
}

// Checks a block field and, where the row gives one, its depth.
void expect_layer(const std::string& what, const char* listed, const std::string& block,
                  int depth) {
  SCOPED_TRACE(what);
  const std::string text = listed;
  if (text.empty()) {
    EXPECT_EQ(block, "");
    return;
  }
  const size_t space = text.find(' ');
  EXPECT_EQ(block, full_name(text.substr(0, space)));
  if (space != std::string::npos) {
    EXPECT_EQ(depth, std::stoi(text.substr(space + 1)));
  }
}

// The land biome a slice belongs to.
std::string family_of(const std::string& slice) {
  if (slice == "MushroomIslandShore") return "MushroomIsland";
  return slice.substr(0, slice.find('_'));
}

class BiomeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    o.stop_after = "vkr_biomes";
    o.settings = {{"mg_name", "terrain"}};
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok());
    const auto& biomes = w->server().mapgen().registered_biomes();
    for (size_t i = 0; i < biomes.size(); ++i) index.emplace(biomes[i].name, i);
  }
  const engine::BiomeDef* biome(const std::string& name) {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &w->server().mapgen().registered_biomes()[it->second];
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  std::map<std::string, size_t> index;
};

TEST_F(BiomeTable, ListedSlicesFieldByField) {
  for (const SliceRow& r : kListed) {
    SCOPED_TRACE(r.name);
    const engine::BiomeDef* d = biome(r.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->y_min, r.y_min);
    EXPECT_EQ(d->y_max, r.y_max);
    expect_layer("top", r.top, d->top, d->depth_top);
    expect_layer("filler", r.filler, d->filler, d->depth_filler);
    expect_layer("stone", r.stone, d->stone, 0);
    expect_layer("riverbed", r.riverbed, d->riverbed, d->depth_riverbed);
    expect_layer("dust", r.dust, d->dust, 0);
    expect_layer("water top", r.water_top, d->water_top, d->depth_water_top);
    expect_layer("river water", r.river_water, d->river_water, 0);
    EXPECT_EQ(d->water, "");
    EXPECT_EQ(d->vertical_blend, r.blend);
  }
}

TEST_F(BiomeTable, EverySliceCarriesItsFamilyValues) {
  std::map<std::string, const FamilyRow*> families;
  for (const FamilyRow& f : kFamilies) families.emplace(f.name, &f);
  size_t checked = 0;
  for (const engine::BiomeDef& d : w->server().mapgen().registered_biomes()) {
    if (d.name == "Nether" || d.name == "End") continue;
    SCOPED_TRACE(d.name);
    auto f = families.find(family_of(d.name));
    ASSERT_NE(f, families.end());
    EXPECT_EQ(d.heat_point, f->second->heat);
    EXPECT_EQ(d.humidity_point, f->second->humidity);
    EXPECT_EQ(vkr_biomes::kBiomeType.get(d), f->second->type);
    ++checked;
  }
  EXPECT_EQ(checked, 139u);
}

// The land slices come in the table's family order, each family's other listed slices
// right after it and before the next family's land slice.
TEST_F(BiomeTable, FamiliesRegisterInTableOrder) {
  size_t last = 0;
  std::string family;
  for (const SliceRow& r : kListed) {
    if (family_of(r.name) != r.name) continue;
    const engine::BiomeDef* d = biome(r.name);
    ASSERT_NE(d, nullptr) << r.name;
    if (!family.empty()) {
      EXPECT_GT(index.at(r.name), last) << r.name << " after " << family;
    }
    family = r.name;
    last = index.at(r.name);
  }
  for (const SliceRow& r : kListed) {
    const std::string land = family_of(r.name);
    if (land == r.name) continue;
    EXPECT_GT(index.at(r.name), index.at(land)) << r.name;
    for (const SliceRow& other : kListed) {
      if (family_of(other.name) != other.name || index.at(other.name) <= index.at(land)) continue;
      EXPECT_LT(index.at(r.name), index.at(other.name)) << r.name << " before " << other.name;
      break;
    }
  }
}

}  // namespace
}  // namespace survival
