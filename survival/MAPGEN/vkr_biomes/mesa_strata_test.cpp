/*
 * Checks the coloured bands at three levels: the list drawn from a seed, the ore rules made from
 * one band, and the rules a started world holds. The pure tests call draw_mesa_strata and
 * stratum_rules directly, sweeping many seeds or replaying the generator draw by draw. The world
 * tests start a SurvivalWorld, filter its registered ores down to the strata, and compare them
 * with what the same two functions give for that world's seed. Registration order matters in these
 * comparisons, because the rules are matched index by index.
 */
#include "survival/MAPGEN/vkr_biomes/mesa_strata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

constexpr const char* kColours[] = {"silver", "brown", "orange", "red", "yellow", "white"};
const std::vector<std::string> kFourMesas = {"MesaBryce", "Mesa", "MesaPlateauF", "MesaPlateauFM"};

// The options stop the start after "vkr_biomes" and choose the "terrain" generator, so the strata
// are registered. A caller that needs another generator replaces the settings afterwards.
SurvivalWorldOptions biomes_world(std::optional<std::string> seed) {
  SurvivalWorldOptions o;
  o.stop_after = "vkr_biomes";
  o.settings = {{"mg_name", "terrain"}};
  o.seed = std::move(seed);
  return o;
}

// The rules that paint terracotta, in registration order.
std::vector<engine::OreDef> strata_rules(SurvivalWorld& w) {
  std::vector<engine::OreDef> out;
  // The prefix ends in an underscore, so the plain hardened clay block does not match. The type
  // check drops ores of other kinds that might place the same blocks.
  for (const engine::OreDef& d : w.server().mapgen().registered_ores())
    if (d.ore.rfind("vkr_colorblocks:hardened_clay_", 0) == 0 && d.type == engine::OreType::Stratum)
      out.push_back(d);
  return out;
}

// What the registered rules say about the bands: y range, colour, and the biome list of
// the whole form.
std::vector<std::tuple<int, int, std::string, std::vector<std::string>>> bands_of(
    const std::vector<engine::OreDef>& rules) {
  std::vector<std::tuple<int, int, std::string, std::vector<std::string>>> out;
  // Only the whole form of a band has no noise, and each band has exactly one. Skipping rules with
  // noise therefore leaves one entry per band, although a drawn band registers three rules.
  for (const engine::OreDef& d : rules)
    if (!d.noise) out.emplace_back(d.y_min, d.y_max, d.ore, d.biomes);
  return out;
}

TEST(VkrBiomesMesaStrata, FixedOrangeBandsThenDrawnBands) {
  // The range starts below zero because the world seed is used as a signed number.
  for (int64_t seed = -3; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<MesaStratum> bands = draw_mesa_strata(seed);
    ASSERT_GT(bands.size(), 4u);
    EXPECT_EQ(bands[0], (MesaStratum{4, 1, "orange", true}));
    EXPECT_EQ(bands[1], (MesaStratum{7, 2, "orange", true}));
    EXPECT_EQ(bands[2], (MesaStratum{11, 3, "orange", true}));
    EXPECT_EQ(bands[3].y_min, 17);
    for (size_t i = 3; i < bands.size(); ++i) {
      const MesaStratum& b = bands[i];
      EXPECT_FALSE(b.perfect);
      EXPECT_GE(b.height, 1);
      // The limit depends on where the band begins, not where it ends: a band at y 44 is at most 2
      // thick, while one at 45 may be 4.
      EXPECT_LE(b.height, b.y_min < 45 ? 2 : 4) << b.y_min;
      EXPECT_TRUE(std::find(std::begin(kColours), std::end(kColours), b.colour) !=
                  std::end(kColours));
      // The first drawn band is left out because its start is fixed at 17. The space below it, 17
      // - (11 + 3) = 3, is no drawn gap.
      if (i > 3) {
        // Never overlapping, at most 4 apart.
        const int gap = b.y_min - (bands[i - 1].y_min + bands[i - 1].height);
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, 4);
      }
    }
    // The last band begins at 256 or below, and one more would begin above it.
    const MesaStratum& last = bands.back();
    EXPECT_LE(last.y_min, 256);
    // Drawing stops once start + height + gap passes 256, and a gap is at most 4. A last band at
    // 250 with height 3 is possible, since a gap of 4 puts the next start at 257.
    EXPECT_GT(last.y_min + last.height + 4, 256);
  }
}

TEST(VkrBiomesMesaStrata, DrawnBandsCoverEveryHeightGapAndColour) {
  // Heights are gathered separately on each side of y 45, because the cap below it would otherwise
  // be hidden by the thicker bands above.
  std::set<int> heights_low, heights_high, gaps;
  std::set<std::string> colours;
  for (int64_t seed = 0; seed < 100; ++seed) {
    const std::vector<MesaStratum> bands = draw_mesa_strata(seed);
    for (size_t i = 3; i < bands.size(); ++i) {
      (bands[i].y_min < 45 ? heights_low : heights_high).insert(bands[i].height);
      colours.insert(bands[i].colour);
      // The free space is this start minus the end of the band below: starts 20 and 17 with a
      // lower height of 2 give 20 - 17 - 2 = 1.
      if (i > 3) gaps.insert(bands[i].y_min - bands[i - 1].y_min - bands[i - 1].height);
    }
  }
  EXPECT_EQ(heights_low, (std::set<int>{1, 2}));
  EXPECT_EQ(heights_high, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(gaps, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(colours.size(), 6u);
}

TEST(VkrBiomesMesaStrata, DrawsComeColourHeightGap) {
  // Height from r: 4 for 12, 3 for 10-11, 2 for 8-9, else 1; gap from s: 4 for 12, 3 for
  // 10-11, 2 for 5-9, 1 for 2-4, 0 for 1.
  auto height = [](int64_t r) { return r == 12 ? 4 : r >= 10 ? 3 : r >= 8 ? 2 : 1; };
  auto gap = [](int64_t s) { return s == 12 ? 4 : s >= 10 ? 3 : s >= 5 ? 2 : s >= 2 ? 1 : 0; };
  for (int64_t seed : {1, 77, -12345}) {
    SCOPED_TRACE(seed);
    // A second generator with the same seed replays the draws. One draw more, less or in another
    // order would shift every later value, so this pins the sequence and not just the ranges.
    engine::Pcg32 pr(seed);
    const std::vector<MesaStratum> bands = draw_mesa_strata(seed);
    int y = 17;
    for (size_t i = 3; i < 8 && i < bands.size(); ++i) {
      const std::string colour = kColours[pr.next(1, 6) - 1];
      int h = height(pr.next(1, 12));
      // The cap applies after the draw, so the generator advances equally either way. A draw of 12
      // at y 17 gives 4, cut to 2, and the next start counts from the cut height.
      if (y < 45) h = std::min(h, 2);
      EXPECT_EQ(bands[i], (MesaStratum{y, h, colour, false})) << i;
      y += h + gap(pr.next(1, 12));
    }
  }
}

TEST(VkrBiomesMesaStrata, RulesOfOneBand) {
  // The top is inclusive: 11 + 3 - 1 = 13.
  const std::vector<engine::OreDef> perfect = stratum_rules({11, 3, "orange", true});
  ASSERT_EQ(perfect.size(), 1u);
  EXPECT_EQ(perfect[0].ore, "vkr_colorblocks:hardened_clay_orange");
  EXPECT_EQ(perfect[0].hosts, std::vector<std::string>{"vkr_colorblocks:hardened_clay"});
  EXPECT_EQ(perfect[0].y_min, 11);
  EXPECT_EQ(perfect[0].y_max, 13);
  EXPECT_FALSE(perfect[0].noise.has_value());
  EXPECT_EQ(perfect[0].biomes, kFourMesas);

  // A drawn band gives three rules in a fixed order: whole, slightly eroded, very eroded. The
  // indexes below rely on it.
  const std::vector<engine::OreDef> eroded = stratum_rules({50, 2, "red", false});
  ASSERT_EQ(eroded.size(), 3u);
  for (const engine::OreDef& d : eroded) {
    EXPECT_EQ(d.type, engine::OreType::Stratum);
    EXPECT_EQ(d.ore, "vkr_colorblocks:hardened_clay_red");
    EXPECT_EQ(d.y_min, 50);
    EXPECT_EQ(d.y_max, 51);
  }
  EXPECT_FALSE(eroded[0].noise.has_value());
  EXPECT_EQ(eroded[0].biomes, std::vector<std::string>{"MesaBryce"});
  EXPECT_EQ(eroded[1].biomes, (std::vector<std::string>{"Mesa", "MesaPlateauF"}));
  EXPECT_EQ(eroded[2].biomes, std::vector<std::string>{"MesaPlateauFM"});
  struct Thickness {
    double offset, spread, persistence;
    int octaves;
  };
  // Row k belongs to eroded[1 + k], the slight form first.
  const Thickness thick[] = {{1.28, 18, 0.8, 3}, {0.1, 28, 0.6, 2}};
  for (int k = 0; k < 2; ++k) {
    const engine::OreDef& d = eroded[1 + k];
    ASSERT_TRUE(d.noise && d.thickness_noise);
    // The middle height lies at the middle of the band, without variation.
    EXPECT_EQ(d.noise->offset, 50.5);
    EXPECT_EQ(d.noise->scale, 0);
    EXPECT_EQ(d.noise->spread_x, 50);
    // The default seed 39 plus 4, shared by both noises of both eroded forms.
    EXPECT_EQ(d.noise->seed, 43);
    EXPECT_EQ(d.noise->octaves, 1);
    EXPECT_EQ(d.noise->persistence, 1.0);
    EXPECT_EQ(d.thickness_noise->offset, thick[k].offset);
    EXPECT_EQ(d.thickness_noise->scale, 1);
    EXPECT_EQ(d.thickness_noise->spread_z, thick[k].spread);
    EXPECT_EQ(d.thickness_noise->seed, 43);
    EXPECT_EQ(d.thickness_noise->octaves, thick[k].octaves);
    EXPECT_EQ(d.thickness_noise->persistence, thick[k].persistence);
  }
}

TEST(VkrBiomesMesaStrata, RegisteredFromTheWorldSeed) {
  struct Case {
    std::string seed_text;
    int64_t seed;  // the number the generator keeps
  };
  // The negative text checks that the seed survives the cast to a signed number and still draws
  // the same bands.
  const Case cases[] = {{"1", 1}, {"987654321", 987654321}, {"-5", -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed_text);
    SurvivalWorld w(biomes_world(c.seed_text));
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(static_cast<int64_t>(w.server().world_seed()), c.seed);
    // Built with the same nesting as the registration, all rules of one band before the next, so
    // both lists can be compared by index.
    std::vector<engine::OreDef> expected;
    for (const MesaStratum& band : draw_mesa_strata(c.seed))
      for (const engine::OreDef& d : stratum_rules(band)) expected.push_back(d);
    const std::vector<engine::OreDef> got = strata_rules(w);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ore, expected[i].ore) << i;
      EXPECT_EQ(got[i].y_min, expected[i].y_min) << i;
      EXPECT_EQ(got[i].y_max, expected[i].y_max) << i;
      EXPECT_EQ(got[i].biomes, expected[i].biomes) << i;
      EXPECT_EQ(got[i].noise.has_value(), expected[i].noise.has_value()) << i;
    }
    // The strata follow the landscape ores directly, the three orange bands first.
    const auto& all = w.server().mapgen().registered_ores();
    // Finds where the strata begin in the full list. The check that it is above zero guards the
    // read of the entry before it.
    size_t first = 0;
    while (first < all.size() && all[first].ore != got[0].ore) ++first;
    ASSERT_GT(first, 0u);
    EXPECT_EQ(all[first - 1].ore, "vkr_core:stone");
    const auto bands = bands_of(got);
    ASSERT_GE(bands.size(), 3u);
    EXPECT_EQ(bands[0], std::make_tuple(4, 4, std::string("vkr_colorblocks:hardened_clay_orange"),
                                        kFourMesas));
    EXPECT_EQ(bands[1], std::make_tuple(7, 8, std::string("vkr_colorblocks:hardened_clay_orange"),
                                        kFourMesas));
    EXPECT_EQ(bands[2], std::make_tuple(11, 13, std::string("vkr_colorblocks:hardened_clay_orange"),
                                        kFourMesas));
  }
}

TEST(VkrBiomesMesaStrata, SameSeedSameStrataOtherSeedOther) {
  SurvivalWorld a(biomes_world("4242"));
  SurvivalWorld b(biomes_world("4242"));
  SurvivalWorld c(biomes_world("4243"));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  const auto ba = bands_of(strata_rules(a));
  EXPECT_EQ(ba, bands_of(strata_rules(b)));
  const auto bc = bands_of(strata_rules(c));
  // The whole lists are compared, so a single differing drawn band is enough.
  EXPECT_NE(ba, bc);
  // The fixed orange bands are in every world.
  ASSERT_GE(bc.size(), 3u);
  EXPECT_TRUE(std::equal(ba.begin(), ba.begin() + 3, bc.begin()));

  // A seed given as text is kept as its hash, and the strata follow that number.
  SurvivalWorld t(biomes_world("quarry mesas"));
  ASSERT_TRUE(t.ok());
  std::vector<engine::OreDef> expected;
  // The number is read back from the server, so the test does not depend on how text is hashed.
  for (const MesaStratum& band : draw_mesa_strata(static_cast<int64_t>(t.server().world_seed())))
    for (const engine::OreDef& d : stratum_rules(band)) expected.push_back(d);
  EXPECT_EQ(bands_of(strata_rules(t)), bands_of(expected));

  // A restart draws them anew from the stored seed: the same bands.
  ASSERT_TRUE(a.restart());
  EXPECT_EQ(bands_of(strata_rules(a)), ba);
}

TEST(VkrBiomesMesaStrata, NoStrataWithoutTheOverworldBiomes) {
  const std::map<std::string, std::string> modes[] = {
      {{"mg_name", "singlenode"}},
      {{"mg_name", "v6"}},
      {{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}};
  for (const auto& settings : modes) {
    SurvivalWorldOptions o = biomes_world("1");
    // This replaces the whole map, so the "terrain" choice made by biomes_world is gone.
    o.settings = settings;
    SurvivalWorld w(o);
    ASSERT_TRUE(w.ok());
    EXPECT_TRUE(strata_rules(w).empty()) << settings.at("mg_name");
    // The stone strata, which strata_rules does not pick out, must be absent in these modes too.
    for (const engine::OreDef& d : w.server().mapgen().registered_ores())
      EXPECT_NE(d.type == engine::OreType::Stratum && d.ore == "vkr_core:stone", true)
          << settings.at("mg_name");
  }
}

}  // namespace
}  // namespace survival
