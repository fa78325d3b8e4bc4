// The overworld biome table as the generator sees it: distinctive slices of each kind field
// by field, the family values every slice of a family shares, the families' registration
// order, and a biome-bound ore that a generated chunk holds only inside its biomes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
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

// One slice of each kind, chosen where the table has something of its own: snow dust, ice
// on water and rivers, a capped height with a blend, no top and filler, a stone layer, a
// filler without depth, the beach under water, the snow top, the sand level, the grass
// top, the shore of the one family whose slices are not named after it, and oceans.
const SliceRow kDistinctive[] = {
    {.name = "IcePlainsSpikes",
     .y_min = 1,
     .y_max = kMax,
     .top = "snowblock 1",
     .filler = "dirt 2",
     .stone = "",
     .riverbed = "sand 2",
     .dust = "",
     .water_top = "ice 1",
     .river_water = "ice",
     .blend = 0},
    {.name = "IcePlains",
     .y_min = 1,
     .y_max = kMax,
     .top = "dirt_with_grass_snow 1",
     .filler = "dirt 2",
     .stone = "",
     .riverbed = "sand 2",
     .dust = "snow",
     .water_top = "ice 2",
     .river_water = "ice",
     .blend = 0},
    {.name = "ExtremeHills+",
     .y_min = 1,
     .y_max = 41,
     .top = "dirt_with_grass 1",
     .filler = "dirt 4",
     .stone = "",
     .riverbed = "sand 4",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 6},
    {.name = "StoneBeach",
     .y_min = -7,
     .y_max = kMax,
     .top = "",
     .filler = "",
     .stone = "",
     .riverbed = "sand 1",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 0},
    {.name = "Desert",
     .y_min = 1,
     .y_max = kMax,
     .top = "sand 1",
     .filler = "sand 2",
     .stone = "sandstone",
     .riverbed = "sand 2",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 0},
    {.name = "MesaBryce",
     .y_min = 4,
     .y_max = kMax,
     .top = "vkr_colorblocks:hardened_clay 1",
     .filler = "vkr_colorblocks:hardened_clay",
     .stone = "vkr_colorblocks:hardened_clay",
     .riverbed = "vkr_colorblocks:hardened_clay 1",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 0},
    {.name = "ColdTaiga_beach_water",
     .y_min = -4,
     .y_max = 0,
     .top = "sand 2",
     .filler = "sandstone 2",
     .stone = "",
     .riverbed = "sand 2",
     .dust = "",
     .water_top = "ice 1",
     .river_water = "",
     .blend = 0},
    {.name = "ExtremeHills+_snowtop",
     .y_min = 42,
     .y_max = kMax,
     .top = "dirt_with_grass_snow 1",
     .filler = "dirt 4",
     .stone = "",
     .riverbed = "sand 4",
     .dust = "snow",
     .water_top = "",
     .river_water = "ice",
     .blend = 0},
    {.name = "MesaPlateauFM_sandlevel",
     .y_min = -7,
     .y_max = 11,
     .top = "redsand 3",
     .filler = "vkr_colorblocks:hardened_clay_orange 3",
     .stone = "vkr_colorblocks:hardened_clay",
     .riverbed = "redsand 2",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 4},
    {.name = "MesaPlateauF_grasstop",
     .y_min = 30,
     .y_max = kMax,
     .top = "dirt_with_dry_grass 1",
     .filler = "dirt 1",
     .stone = "vkr_colorblocks:hardened_clay",
     .riverbed = "redsand 1",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 0},
    {.name = "MushroomIslandShore",
     .y_min = 1,
     .y_max = 3,
     .top = "mycelium 1",
     .filler = "dirt 3",
     .stone = "",
     .riverbed = "sand 2",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 0},
    {.name = "StoneBeach_ocean",
     .y_min = -15,
     .y_max = -8,
     .top = "dirt 1",
     .filler = "",
     .stone = "",
     .riverbed = "sand 1",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 2},
    {.name = "SunflowerPlains_ocean",
     .y_min = -15,
     .y_max = 0,
     .top = "dirt 1",
     .filler = "dirt 3",
     .stone = "",
     .riverbed = "dirt 2",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 0},
    {.name = "MesaPlateauFM_ocean",
     .y_min = -15,
     .y_max = -8,
     .top = "sand 3",
     .filler = "sand 3",
     .stone = "",
     .riverbed = "sand 3",
     .dust = "",
     .water_top = "",
     .river_water = "",
     .blend = 2},
};

struct FamilyRow {
  const char* name;
  const char* type;
  double heat, humidity;
};

// A family of each type, and the ones at the table's extremes.
const FamilyRow kSomeFamilies[] = {
    {.name = "IcePlainsSpikes", .type = "snowy", .heat = -5, .humidity = 24},
    {.name = "MegaSpruceTaiga", .type = "cold", .heat = 8, .humidity = 100},
    {.name = "ExtremeHillsM", .type = "cold", .heat = 25, .humidity = 0},
    {.name = "Plains", .type = "medium", .heat = 58, .humidity = 39},
    {.name = "MushroomIsland", .type = "medium", .heat = 50, .humidity = 106},
    {.name = "Desert", .type = "hot", .heat = 94, .humidity = 26},
    {.name = "MesaBryce", .type = "hot", .heat = 100, .humidity = -5},
};

// The land slices, one per family, in the table's order.
const char* const kFamilyOrder[] = {
    "IcePlainsSpikes",
    "ColdTaiga",
    "MegaTaiga",
    "MegaSpruceTaiga",
    "ExtremeHills",
    "ExtremeHillsM",
    "ExtremeHills+",
    "StoneBeach",
    "IcePlains",
    "Plains",
    "SunflowerPlains",
    "Taiga",
    "Forest",
    "FlowerForest",
    "BirchForest",
    "BirchForestM",
    "Desert",
    "RoofedForest",
    "Mesa",
    "MesaBryce",
    "MesaPlateauF",
    "MesaPlateauFM",
    "Savanna",
    "SavannaM",
    "Jungle",
    "JungleM",
    "JungleEdge",
    "JungleEdgeM",
    "Swampland",
    "MushroomIsland",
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

TEST_F(BiomeTable, DistinctiveSlicesFieldByField) {
  for (const SliceRow& r : kDistinctive) {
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
  size_t checked = 0;
  for (const engine::BiomeDef& d : w->server().mapgen().registered_biomes()) {
    if (d.name == "Nether" || d.name == "End") continue;
    SCOPED_TRACE(d.name);
    const engine::BiomeDef* land = biome(family_of(d.name));
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(d.heat_point, land->heat_point);
    EXPECT_EQ(d.humidity_point, land->humidity_point);
    EXPECT_EQ(vkr_biomes::kBiomeType.get(d), vkr_biomes::kBiomeType.get(*land));
    ++checked;
  }
  EXPECT_EQ(checked, 139u);
  for (const FamilyRow& f : kSomeFamilies) {
    SCOPED_TRACE(f.name);
    const engine::BiomeDef* land = biome(f.name);
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->heat_point, f.heat);
    EXPECT_EQ(land->humidity_point, f.humidity);
    EXPECT_EQ(vkr_biomes::kBiomeType.get(*land), f.type);
  }
}

// The land slices come in the table's family order, each family's other slices (but the
// deep-ocean and underground ones, which follow all families) right after it and before the
// next family's land slice.
TEST_F(BiomeTable, FamiliesRegisterInTableOrder) {
  std::vector<size_t> land_at;
  for (const char* name : kFamilyOrder) {
    ASSERT_NE(biome(name), nullptr) << name;
    if (!land_at.empty()) {
      EXPECT_GT(index.at(name), land_at.back()) << name;
    }
    land_at.push_back(index.at(name));
  }
  std::set<std::string> families(std::begin(kFamilyOrder), std::end(kFamilyOrder));
  for (const engine::BiomeDef& d : w->server().mapgen().registered_biomes()) {
    if (d.name == "Nether" || d.name == "End") continue;
    const std::string land = family_of(d.name);
    EXPECT_TRUE(families.count(land)) << d.name;
    if (land == d.name || d.name.ends_with("_deep_ocean") || d.name.ends_with("_underground"))
      continue;
    EXPECT_GT(index.at(d.name), index.at(land)) << d.name;
    for (size_t at : land_at) {
      if (at <= index.at(land)) continue;
      EXPECT_LT(index.at(d.name), at) << d.name;
      break;
    }
  }
}

// Emerald ore is bound to the Extreme Hills families in this mode (the core package's
// emerald rules are those of "v6"): a generated chunk holds it only in cells of those
// biomes, and a chunk without them holds none.
TEST_F(BiomeTable, BiomeBoundOreOnlyInItsBiomes) {
  engine::Server& s = w->server();
  engine::Mapgen& m = s.mapgen();
  const int n = m.params().chunk_cells();
  const int y = -45;  // inside the ore's band, in the underground slices
  auto in_hills = [&](engine::v3i p) {
    const std::optional<engine::BiomeData> b = m.biome_data(p);
    const std::optional<std::string> name = b ? m.biome_name(b->id) : std::nullopt;
    return name && name->starts_with("ExtremeHills");
  };
  // Chunk origins in a square around the origin: one mostly of the hills, one without any
  // (every column checked at the top and in the middle of the ore's band).
  auto hills_columns = [&](engine::v3i minp, int step, int at_y) {
    int count = 0;
    for (int z = minp.z; z < minp.z + n; z += step)
      for (int x = minp.x; x < minp.x + n; x += step) count += in_hills({x, at_y, z});
    return count;
  };
  std::optional<engine::v3i> hills, elsewhere;
  for (int cz = -20; cz <= 20 && !(hills && elsewhere); ++cz)
    for (int cx = -20; cx <= 20 && !(hills && elsewhere); ++cx) {
      const engine::v3i minp = m.chunk_min({cx * n, y, cz * n});
      const int count = hills_columns(minp, 8, y);
      if (!hills && count * 2 > (n / 8) * (n / 8)) hills = minp;
      if (!elsewhere && count == 0 && hills_columns(minp, 1, y) == 0 &&
          hills_columns(minp, 1, -31) == 0)
        elsewhere = minp;
    }
  ASSERT_TRUE(hills && elsewhere);
  auto emeralds_in = [&](engine::v3i minp) {
    engine::testing::generate_at(s, minp);
    int found = 0;
    for (int z = minp.z; z < minp.z + n; ++z)
      for (int yy = minp.y; yy < minp.y + n; ++yy)
        for (int x = minp.x; x < minp.x + n; ++x) {
          if (s.map().get_block({x, yy, z}).name != "vkr_core:stone_with_emerald") continue;
          ++found;
          EXPECT_TRUE(in_hills({x, yy, z})) << x << "," << yy << "," << z;
        }
    return found;
  };
  EXPECT_GT(emeralds_in(*hills), 0);
  EXPECT_EQ(emeralds_in(*elsewhere), 0);
}

}  // namespace
}  // namespace survival
