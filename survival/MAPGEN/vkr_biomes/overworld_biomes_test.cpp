/*
 * Starts survival worlds with chosen generator settings and checks the biome definitions that
 * registration leaves in the mapgen. Each test first asserts that its world came up, then looks
 * definitions up by index or by name and compares counts, height ranges, blocks and climate
 * values. The checks read definitions, not generated terrain. Every world is a local object built
 * for one set of settings, and the definitions are read while it is still in scope.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/MAPGEN/vkr_biomes/biomes_test_support.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using biomes_testing::find_biome;
using biomes_testing::up_to_biomes;
using testing::SurvivalWorld;

TEST(VkrBiomesOverworld, AllSlicesInRegistrationOrder) {
  SurvivalWorld w(up_to_biomes({{"mg_name", "terrain"}}));
  ASSERT_TRUE(w.ok());
  const auto& biomes = w.server().mapgen().registered_biomes();
  // The 139 overworld slices, then "Nether" and "End".
  ASSERT_EQ(biomes.size(), 141u);
  // Spot checks that pin the order, since a count alone would miss a swap. Indices 79 to 81 show
  // deep ocean and underground slices coming after the surface and shallow ocean ones, with a
  // family's two side by side. Index 138 is the last of the 139 overworld slices.
  const std::pair<size_t, const char*> at[] = {
      {0, "IcePlainsSpikes"},
      {1, "IcePlainsSpikes_ocean"},
      {2, "ColdTaiga"},
      {3, "ColdTaiga_beach"},
      {4, "ColdTaiga_beach_water"},
      {5, "ColdTaiga_ocean"},
      {22, "Plains"},
      {23, "Plains_beach"},
      {24, "Plains_ocean"},
      {76, "MushroomIsland"},
      {77, "MushroomIslandShore"},
      {78, "MushroomIsland_ocean"},
      {79, "IcePlains_deep_ocean"},
      {80, "IcePlains_underground"},
      {81, "IcePlainsSpikes_deep_ocean"},
      {138, "MesaPlateauFM_underground"},
  };
  for (const auto& [i, name] : at) EXPECT_EQ(biomes[i].name, name) << i;
  // Names are unique and every slice carries one of the four types.
  std::map<std::string, int> seen;
  for (const engine::BiomeDef& d : biomes) {
    // The counter is 1 on the first sight of a name, so a duplicate gives 2 and the failure prints
    // that name.
    EXPECT_EQ(++seen[d.name], 1) << d.name;
    const std::string type = vkr_biomes::kBiomeType.get(d);
    EXPECT_TRUE(type == "snowy" || type == "cold" || type == "medium" || type == "hot") << d.name;
  }
}

TEST(VkrBiomesOverworld, PlainsColumnBySliceRanges) {
  SurvivalWorld w(up_to_biomes({{"mg_name", "terrain"}}));
  ASSERT_TRUE(w.ok());
  const engine::Mapgen& m = w.server().mapgen();
  const std::vector<std::string> family = {"Plains", "Plains_beach", "Plains_ocean",
                                           "Plains_deep_ocean", "Plains_underground"};
  // Returns all family slices whose inclusive height range holds y. Comparing the whole list with
  // one name catches both a gap (empty list) and an overlap (two names). A slice that was not
  // registered is skipped and so shows up as a gap.
  auto slice_at = [&](int y) {
    std::vector<std::string> out;
    for (const std::string& n : family) {
      const engine::BiomeDef* d = find_biome(m, n);
      if (d && d->y_min <= y && y <= d->y_max) out.push_back(n);
    }
    return out;
  };
  struct Case {
    int lo, hi;
    const char* name;
  };
  // The ranges meet without sharing a height: 2 is beach and 3 is already plains, -15 is ocean and
  // -16 deep ocean. Plains is sampled at its two ends, 3 and 31000, rather than walked.
  const Case cases[] = {
      {3, 3, "Plains"},          {31000, 31000, "Plains"},        {0, 2, "Plains_beach"},
      {-15, -1, "Plains_ocean"}, {-31, -16, "Plains_deep_ocean"}, {-62, -32, "Plains_underground"}};
  for (const Case& c : cases)
    for (int y = c.lo; y <= c.hi; ++y)
      EXPECT_EQ(slice_at(y), std::vector<std::string>{c.name}) << y;
  EXPECT_TRUE(slice_at(-63).empty());
  const engine::BiomeDef* beach = find_biome(m, "Plains_beach");
  ASSERT_NE(beach, nullptr);
  EXPECT_EQ(beach->top, "vkr_core:sand");
  EXPECT_EQ(beach->depth_top, 2);
  EXPECT_EQ(beach->filler, "vkr_core:sandstone");
  EXPECT_EQ(beach->depth_filler, 2);
}

TEST(VkrBiomesOverworld, SliceFieldsFollowTheFamily) {
  SurvivalWorld w(up_to_biomes({{"mg_name", "terrain"}}));
  ASSERT_TRUE(w.ok());
  const engine::Mapgen& m = w.server().mapgen();
  const engine::BiomeDef* under = find_biome(m, "IcePlainsSpikes_underground");
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->heat_point, -5);
  EXPECT_EQ(under->humidity_point, 24);
  EXPECT_EQ(vkr_biomes::kBiomeType.get(*under), "snowy");
  // The underground slice keeps the family's climate and type but names no surface, filler, stone
  // or riverbed block.
  EXPECT_TRUE(under->top.empty() && under->filler.empty() && under->stone.empty() &&
              under->riverbed.empty());

  const engine::BiomeDef* deep = find_biome(m, "Desert_deep_ocean");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->top, "vkr_core:gravel");
  EXPECT_EQ(deep->depth_filler, 2);
  EXPECT_EQ(deep->vertical_blend, 5);
  EXPECT_EQ(vkr_biomes::kBiomeType.get(*deep), "hot");

  const engine::BiomeDef* fm = find_biome(m, "MesaPlateauFM_sandlevel");
  ASSERT_NE(fm, nullptr);
  EXPECT_EQ(fm->stone, "vkr_colorblocks:hardened_clay");
  EXPECT_EQ(fm->filler, "vkr_colorblocks:hardened_clay_orange");
  EXPECT_EQ(fm->vertical_blend, 4);
  EXPECT_EQ(fm->humidity_point, -5);

  const engine::BiomeDef* ice = find_biome(m, "IcePlains");
  ASSERT_NE(ice, nullptr);
  EXPECT_EQ(ice->dust, "vkr_core:snow");
  EXPECT_EQ(ice->water_top, "vkr_core:ice");
  EXPECT_EQ(ice->depth_water_top, 2);
  EXPECT_EQ(ice->river_water, "vkr_core:ice");
}

TEST(VkrBiomesOverworld, CountByGeneratorMode) {
  struct Case {
    std::map<std::string, std::string> settings;
    size_t biomes;
  };
  // The superflat case gives 3 because one overworld biome, "flat", joins the two dimension
  // biomes, while "v6" has no overworld biomes and is left with those two.
  const Case cases[] = {
      // Every mode but "singlenode" adds "Nether" and "End" to its overworld biomes.
      {{{"mg_name", "singlenode"}}, 0},
      {{{"mg_name", "v6"}}, 2},
      {{{"mg_name", "flat"}}, 141},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}, 3},
  };
  for (const Case& c : cases) {
    SurvivalWorld w(up_to_biomes(c.settings));
    ASSERT_TRUE(w.ok());
    // Each case must set "mg_name", because at() throws on a missing key.
    EXPECT_EQ(w.server().mapgen().registered_biomes().size(), c.biomes) << c.settings.at("mg_name");
  }
  SurvivalWorld w(up_to_biomes({{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}));
  ASSERT_TRUE(w.ok());
  const engine::BiomeDef* flat = find_biome(w.server().mapgen(), "flat");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->top, "vkr_core:dirt_with_grass");
  EXPECT_EQ(flat->stone, "vkr_core:dirt");
  EXPECT_EQ(flat->y_max, 31000);
  EXPECT_EQ(vkr_biomes::kBiomeType.get(*flat), "medium");
}

}  // namespace
}  // namespace survival
