/*
 * Checks which biomes each map-generator mode registers and what the Nether and End definitions
 * hold. Each test builds a fresh SurvivalWorld from up_to_biomes, asserts that it is ok, and then
 * reads the definitions or ore rules back from the mapgen. Expected values are written out again
 * here instead of taken from the registering table, so a change to that table has to be repeated
 * in this file on purpose.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_biomes/biomes_test_support.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using biomes_testing::find_biome;
using biomes_testing::kClassic;
using biomes_testing::kTerrain;
using biomes_testing::kV6;
using biomes_testing::Settings;
using biomes_testing::up_to_biomes;
using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

TEST(VkrBiomesDimensions, BiomesOfEveryMode) {
  struct Case {
    Settings settings;
    std::vector<std::string> names;  // every registered biome, in order; empty: see count
    // Compared in every case; for a case with empty names it is the check on the list's size.
    size_t count;
  };
  const Case cases[] = {
      {{{"mg_name", "singlenode"}}, {}, 0},
      {kV6, {"Nether", "End"}, 2},
      {kClassic, {"flat", "Nether", "End"}, 3},
      // The overworld table comes first; the dimensions are registered last.
      {kTerrain, {}, 141},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "false"}}, {}, 141},
  };
  for (const Case& c : cases) {
    SurvivalWorld w(up_to_biomes(c.settings));
    ASSERT_TRUE(w.ok());
    const auto& biomes = w.server().mapgen().registered_biomes();
    // Asserted, not just expected, because the index arithmetic below relies on this size.
    ASSERT_EQ(biomes.size(), c.count) << c.settings.at("mg_name");
    std::vector<std::string> names;
    for (const engine::BiomeDef& d : biomes) names.push_back(d.name);
    if (!c.names.empty()) {
      EXPECT_EQ(names, c.names);
    }
    // Covers the long lists without spelling them out: with 141 biomes, entries 139 and 140 must
    // be the Nether and the End. The guard also keeps count - 2 from wrapping around when count is
    // 0.
    if (c.count > 2) {
      EXPECT_EQ(names[c.count - 2], "Nether");
      EXPECT_EQ(names[c.count - 1], "End");
    }
  }
}

TEST(VkrBiomesDimensions, RangesReach80AboveTheDimensionTop) {
  struct Case {
    Settings settings;
    int end_top;  // the End's top is 2000 below the overworld bottom, which moves
  };
  const Case cases[] = {
      {kTerrain, -62 - 2000 + 80},
      {kV6, -62 - 2000 + 80},
      // Classic superflat: the overworld bottom lies 3 below the ground level (8 unset).
      {kClassic, 5 - 2000 + 80},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}, {"mgflat_ground_level", "20"}},
       17 - 2000 + 80},
  };
  for (const Case& c : cases) {
    SurvivalWorld w(up_to_biomes(c.settings));
    ASSERT_TRUE(w.ok());
    const VkrVars& vars = *w.game().vkr_vars;
    const engine::Mapgen& m = w.server().mapgen();
    const engine::BiomeDef* nether = find_biome(m, "Nether");
    const engine::BiomeDef* end = find_biome(m, "End");
    ASSERT_NE(nether, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(nether->y_min, -29067);
    EXPECT_EQ(nether->y_max, -29067 + 128 + 80);
    // The line above pins the height as a number, -28859; this one pins its link to the Nether's
    // top, so the 80 has to be added to the world's own variable.
    EXPECT_EQ(nether->y_max, vars.mg_nether_max + 80);
    EXPECT_EQ(end->y_min, -27073);
    EXPECT_EQ(end->y_max, c.end_top);
    EXPECT_EQ(end->y_max, vars.mg_end_max + 80);
  }
}

TEST(VkrBiomesDimensions, BiomeFields) {
  SurvivalWorld w(up_to_biomes(kTerrain));
  ASSERT_TRUE(w.ok());
  struct Case {
    const char* name;
    const char* rock;
    double heat, humidity;
    const char* type;
  };
  const Case cases[] = {
      {"Nether", "vkr_nether:netherrack", 100, 0, "hot"},
      {"End", "air", 50, 50, "medium"},
  };
  for (const Case& c : cases) {
    const engine::BiomeDef* d = find_biome(w.server().mapgen(), c.name);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->filler, c.rock) << c.name;
    EXPECT_EQ(d->stone, c.rock) << c.name;
    EXPECT_EQ(d->water, "air") << c.name;
    EXPECT_EQ(d->river_water, "air") << c.name;
    // No top block and no other layer of its own.
    EXPECT_TRUE(d->top.empty() && d->dust.empty() && d->water_top.empty() && d->riverbed.empty())
        << c.name;
    EXPECT_EQ(d->heat_point, c.heat) << c.name;
    EXPECT_EQ(d->humidity_point, c.humidity) << c.name;
    // Registration never sets this field, so 0 is the value a fresh BiomeDef carries.
    EXPECT_EQ(d->vertical_blend, 0) << c.name;
    EXPECT_EQ(vkr_biomes::kBiomeType.get(*d), c.type) << c.name;
  }
}

TEST(VkrBiomesDimensions, NoDimensionRuleInSinglenode) {
  SurvivalWorld w(up_to_biomes({{"mg_name", "singlenode"}}));
  ASSERT_TRUE(w.ok());
  for (const engine::OreDef& d : w.server().mapgen().registered_ores()) {
    // rfind with position 0 returns 0 only when the name starts with the prefix, so this rejects
    // every ore of the Nether's package, whatever follows the colon.
    EXPECT_NE(d.ore.rfind("vkr_nether:", 0), 0u) << d.ore;
    EXPECT_NE(d.ore, "vkr_end:end_stone");
  }
}

}  // namespace
}  // namespace survival
