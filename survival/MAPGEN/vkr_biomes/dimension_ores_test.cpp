/*
 * Checks the eleven Nether ore rules and three End strata as the mapgen holds them after
 * registration. Every test builds a world with up_to_biomes, takes the tail of the ore list
 * through dimension_ores, and asserts its length before indexing into it. Positions matter
 * throughout: indices 0 to 10 are the Nether rules in registration order and kNetherRules + i is
 * End stratum i, so adding or moving a rule means updating the counts, the tables and the literal
 * indices together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/MAPGEN/vkr_biomes/biomes_test_support.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using biomes_testing::kClassic;
using biomes_testing::kTerrain;
using biomes_testing::kV6;
using biomes_testing::Settings;
using biomes_testing::up_to_biomes;
using engine::OreType;
using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// Both bottoms are the same in every mode tested here, superflat included; what moves between
// modes is the top of the lava sea.
constexpr int kNetherBottom = -29067;
constexpr int kEndBottom = -27073;
constexpr size_t kNetherRules = 11, kEndRules = 3;

// The dimension step registers last: its 11 Nether rules, then the 3 End strata.
std::vector<engine::OreDef> dimension_ores(const engine::Mapgen& m) {
  const auto& all = m.registered_ores();
  // Stepping back 14 entries in a shorter list would leave its bounds. The empty result makes the
  // callers' size assertion fail instead.
  if (all.size() < kNetherRules + kEndRules) return {};
  // Copies the definitions, so the result does not depend on the mapgen's own list.
  return {all.end() - static_cast<std::ptrdiff_t>(kNetherRules + kEndRules), all.end()};
}

// Hosts are compared as vectors, so their order counts: netherrack first, then stone.
const std::vector<std::string> kBothHosts = {"vkr_nether:netherrack", "vkr_core:stone"};
const std::vector<std::string> kNetherrackOnly = {"vkr_nether:netherrack"};

TEST(VkrBiomesDimensionOres, NetherRulesInOrderWithTheirHeights) {
  // Heights as offsets from the Nether bottom; the lava sea's top is 31 above it in a
  // normal world and 2 above it in the classic superflat world.
  struct Row {
    const char* ore;
    OreType type;
    bool netherrack_only;
    // Where the rule table leaves a number out, the row holds the generator's default: 1 per
    // cluster for soul sand and glowstone, and 512, 1 and 1 for gravel.
    int rarity, per_cluster, cluster_size;
    // Only heights counted from the lava sea differ between the two pairs. Glowstone starts 10
    // above the lava top, giving 31 + 10 = 41 here and 2 + 10 = 12 in classic superflat; its upper
    // end is the Nether's top, 128 in both.
    int lo, hi;            // normal world
    int flat_lo, flat_hi;  // classic superflat
  };
  const Row rows[] = {
      {"vkr_nether:soul_sand", OreType::Sheet, false, 2197, 1, 5, 0, 64, 0, 64},
      {"vkr_nether:magma", OreType::Blob, false, 512, 45, 6, 23, 37, 23, 37},
      {"vkr_nether:magma", OreType::Blob, true, 1000, 65, 8, 23, 37, 23, 37},
      {"vkr_nether:glowstone", OreType::Blob, false, 17576, 1, 5, 41, 128, 12, 128},
      {"vkr_core:gravel", OreType::Sheet, false, 512, 1, 1, 63, 67, 63, 67},
      {"vkr_nether:quartz_ore", OreType::Scatter, false, 850, 4, 3, 0, 128, 0, 128},
      {"vkr_nether:quartz_ore", OreType::Scatter, false, 1650, 8, 4, 0, 128, 0, 128},
      {"vkr_nether:nether_lava_source", OreType::Scatter, false, 500, 1, 1, 0, 32, 0, 3},
      {"vkr_nether:nether_lava_source", OreType::Scatter, false, 1000, 1, 1, 33, 43, 4, 14},
      {"vkr_nether:nether_lava_source", OreType::Scatter, false, 2000, 1, 1, 44, 79, 15, 50},
      {"vkr_nether:nether_lava_source", OreType::Scatter, false, 3500, 1, 1, 80, 128, 51, 128},
  };
  // Ties the table to the count used for slicing, so a row added or dropped on one side alone does
  // not compile.
  static_assert(std::size(rows) == kNetherRules);
  for (const Settings& settings : {kTerrain, kV6, kClassic}) {
    // Looks only for the key, not its value: a settings map that carried it as "false" would still
    // be held to the flat columns.
    const bool classic = settings.count("vkr_superflat_classic") > 0;
    SurvivalWorld w(up_to_biomes(settings));
    ASSERT_TRUE(w.ok());
    const std::vector<engine::OreDef> ores = dimension_ores(w.server().mapgen());
    ASSERT_EQ(ores.size(), kNetherRules + kEndRules);
    for (size_t i = 0; i < kNetherRules; ++i) {
      const Row& r = rows[i];
      const engine::OreDef& d = ores[i];
      SCOPED_TRACE(settings.at("mg_name") + (classic ? " classic" : "") + " rule " +
                   std::to_string(i));
      EXPECT_EQ(d.ore, r.ore);
      EXPECT_EQ(d.type, r.type);
      EXPECT_EQ(d.hosts, r.netherrack_only ? kNetherrackOnly : kBothHosts);
      EXPECT_EQ(d.rarity, r.rarity);
      EXPECT_EQ(d.per_cluster, r.per_cluster);
      EXPECT_EQ(d.cluster_size, r.cluster_size);
      EXPECT_EQ(d.y_min - kNetherBottom, classic ? r.flat_lo : r.lo);
      EXPECT_EQ(d.y_max - kNetherBottom, classic ? r.flat_hi : r.hi);
      // The Nether rules name no biome; their heights and host blocks are what confine them.
      EXPECT_TRUE(d.biomes.empty());
    }
  }
}

TEST(VkrBiomesDimensionOres, NetherNoisesAndColumns) {
  SurvivalWorld w(up_to_biomes(kTerrain));
  ASSERT_TRUE(w.ok());
  const std::vector<engine::OreDef> ores = dimension_ores(w.server().mapgen());
  ASSERT_EQ(ores.size(), kNetherRules + kEndRules);
  struct Case {
    // Index into the registration order, so it shifts if a rule is inserted before it.
    size_t rule;
    double threshold, offset, scale, spread;
    int32_t seed;
    int octaves;
    double persistence;
  };
  const Case cases[] = {
      {0, 0, 0.5, 0.1, 5, 2316, 1, 0},    // soul sand
      {3, 0, 0.5, 0.1, 5, 17676, 1, 0},   // glowstone
      {4, 0.2, 0, 0.5, 20, 766, 3, 0.6},  // gravel
  };
  for (const Case& c : cases) {
    const engine::OreDef& d = ores[c.rule];
    SCOPED_TRACE(d.ore);
    ASSERT_TRUE(d.noise.has_value());
    EXPECT_EQ(d.threshold, c.threshold);
    EXPECT_EQ(d.noise->offset, c.offset);
    EXPECT_EQ(d.noise->scale, c.scale);
    // The rule table gives a single spread, which has to arrive on all three axes.
    EXPECT_EQ(d.noise->spread_x, c.spread);
    EXPECT_EQ(d.noise->spread_y, c.spread);
    EXPECT_EQ(d.noise->spread_z, c.spread);
    EXPECT_EQ(d.noise->seed, c.seed);
    EXPECT_EQ(d.noise->octaves, c.octaves);
    EXPECT_EQ(d.noise->persistence, c.persistence);
  }
  // The gravel sheet is one block thick, growing up from its middle height.
  EXPECT_EQ(ores[4].column_min, 1);
  EXPECT_EQ(ores[4].column_max, 1);
  EXPECT_EQ(ores[4].column_midpoint, 0);
  // The remaining eight rules; together with the three cases above they cover all eleven.
  for (size_t i : {1u, 2u, 5u, 6u, 7u, 8u, 9u, 10u}) EXPECT_FALSE(ores[i].noise.has_value()) << i;
}

TEST(VkrBiomesDimensionOres, EndStrataSeedsFollowTheWorldSeed) {
  struct Case {
    std::string seed;
    // Named after the amount added to the world seed. The value 50 belongs to the third stratum's
    // thickness alone; the other two strata use one seed for both of their noises.
    int32_t s9999, s999, s99, s50;
  };
  const Case cases[] = {
      {"1", 10000, 1000, 100, 51},
      {"0", 9999, 999, 99, 50},
      // A negative seed is kept as two's complement and read back as the same number.
      {"-5", 9994, 994, 94, 45},
      // Only the low 32 bits reach the noise.
      {"4294967296", 9999, 999, 99, 50},
      {"4294967295", 9998, 998, 98, 49},
  };
  // The sum is taken in 64 bits and then cut to 32. For 4294967295, adding 9999 gives 4294977294,
  // whose low 32 bits are 9998; for -5 the sum wraps past 2^64 to 9994.
  for (const Case& c : cases) {
    SurvivalWorld w(up_to_biomes(kTerrain, c.seed));
    ASSERT_TRUE(w.ok());
    const std::vector<engine::OreDef> ores = dimension_ores(w.server().mapgen());
    ASSERT_EQ(ores.size(), kNetherRules + kEndRules);
    // Points into ores, so it is valid only while that vector lives, which is to the end of this
    // loop pass.
    const engine::OreDef* strata = &ores[kNetherRules];
    SCOPED_TRACE("seed " + c.seed);
    const int32_t middle[] = {c.s9999, c.s999, c.s99};
    const int32_t thickness[] = {c.s9999, c.s999, c.s50};
    for (size_t i = 0; i < kEndRules; ++i) {
      // Both noises are optional and are dereferenced just below, so a missing one has to stop the
      // test here.
      ASSERT_TRUE(strata[i].noise && strata[i].thickness_noise) << i;
      EXPECT_EQ(strata[i].noise->seed, middle[i]) << i;
      EXPECT_EQ(strata[i].thickness_noise->seed, thickness[i]) << i;
    }
  }
  // A text seed: the same number the generator keeps.
  SurvivalWorld w(up_to_biomes(kTerrain, "quarry"));
  ASSERT_TRUE(w.ok());
  const std::vector<engine::OreDef> ores = dimension_ores(w.server().mapgen());
  ASSERT_EQ(ores.size(), kNetherRules + kEndRules);
  // The number made from the text is not written out; it is read from the server, and the first
  // stratum's middle noise must equal it plus 9999, cut to 32 bits.
  const uint64_t seed = w.server().world_seed();
  EXPECT_EQ(ores[kNetherRules].noise->seed,
            static_cast<int32_t>(static_cast<uint32_t>(seed + 9999)));
}

TEST(VkrBiomesDimensionOres, EndStrataShapeAndHostsByMode) {
  struct Case {
    Settings settings;
    std::vector<std::string> hosts;
  };
  const Case cases[] = {
      {kTerrain, {"air"}},
      {kClassic, {"air"}},
      // Under "v6" the End's terrain is the generator's stone.
      {kV6, {"air", "vkr_core:stone"}},
  };
  // One row per stratum in registration order, the middle-height noise first and the thickness
  // noise second. Seeds are left out because they depend on the world seed and have their own
  // test.
  struct Noises {
    double mid_offset, mid_scale, mid_spread;
    int mid_octaves;
    double mid_persistence;
    double th_offset, th_scale, th_spread;
    int th_octaves;
    double th_persistence;
  };
  const Noises noises[] = {
      {70, -1, 126, 3, 0.5, -2, 10, 126, 3, 0.5},
      {72, -3, 84, 4, 0.8, -4, 10, 84, 4, 0.8},
      {70, -2, 84, 4, 0.85, -3, 5, 63, 4, 0.85},
  };
  for (const Case& c : cases) {
    SurvivalWorld w(up_to_biomes(c.settings));
    ASSERT_TRUE(w.ok());
    const std::vector<engine::OreDef> ores = dimension_ores(w.server().mapgen());
    ASSERT_EQ(ores.size(), kNetherRules + kEndRules);
    for (size_t i = 0; i < kEndRules; ++i) {
      const engine::OreDef& d = ores[kNetherRules + i];
      const Noises& n = noises[i];
      SCOPED_TRACE(c.settings.at("mg_name") + " stratum " + std::to_string(i + 1));
      EXPECT_EQ(d.ore, "vkr_end:end_stone");
      EXPECT_EQ(d.type, OreType::Stratum);
      EXPECT_EQ(d.hosts, c.hosts);
      EXPECT_EQ(d.rarity, 1);
      // The strata share one band, from -27009 to -26993.
      EXPECT_EQ(d.y_min, kEndBottom + 64);
      EXPECT_EQ(d.y_max, kEndBottom + 80);
      ASSERT_TRUE(d.noise && d.thickness_noise);
      // The middle noise yields a world height, so the End's bottom is added to its offset: -27073
      // + 70 = -27003 for the first stratum. The thickness offset further down is an amount, not a
      // height, and stays as the table gives it.
      EXPECT_EQ(d.noise->offset, kEndBottom + n.mid_offset);
      EXPECT_EQ(d.noise->scale, n.mid_scale);
      EXPECT_EQ(d.noise->spread_x, n.mid_spread);
      EXPECT_EQ(d.noise->spread_z, n.mid_spread);
      EXPECT_EQ(d.noise->octaves, n.mid_octaves);
      EXPECT_EQ(d.noise->persistence, n.mid_persistence);
      EXPECT_EQ(d.thickness_noise->offset, n.th_offset);
      EXPECT_EQ(d.thickness_noise->scale, n.th_scale);
      EXPECT_EQ(d.thickness_noise->spread_x, n.th_spread);
      EXPECT_EQ(d.thickness_noise->spread_z, n.th_spread);
      EXPECT_EQ(d.thickness_noise->octaves, n.th_octaves);
      EXPECT_EQ(d.thickness_noise->persistence, n.th_persistence);
    }
  }
}

}  // namespace
}  // namespace survival
