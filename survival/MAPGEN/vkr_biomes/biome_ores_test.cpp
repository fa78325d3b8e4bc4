/*
 * Checks the overworld ore rules of the biome package by starting worlds that stop after a chosen
 * package and reading the generator's rule list. Most tests compare a world stopped at the core
 * mapgen package with one stopped at the biome package and keep the difference, in registration
 * order. That order carries meaning: landscape rules come first and are checked by index, while
 * the biome-bound rules come last and are counted from the end. Two tests look instead at whole
 * worlds, to make sure that no rule names a biome the generator does not know.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;
using Settings = std::map<std::string, std::string>;

SurvivalWorldOptions up_to_package(const std::string& package, Settings settings) {
  SurvivalWorldOptions o;
  o.stop_after = package;
  o.settings = std::move(settings);
  return o;
}

// The overworld ore rules the biome package registers: those after the core package's
// rules, without the Nether and End rules (which lie far below the overworld).
std::vector<engine::OreDef> overworld_rules_of_biomes(const Settings& settings) {
  // Both worlds get the same settings, so the core rules in the second are expected to match those
  // of the first and can be skipped by count.
  SurvivalWorld core(up_to_package("vkr_mapgen_core", settings));
  SurvivalWorld biomes(up_to_package("vkr_biomes", settings));
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(core.ok() && biomes.ok());
  const auto& all = biomes.server().mapgen().registered_ores();
  // Relies on rules being appended in load order: the core package's rules form the front of the
  // longer list.
  const size_t skip = core.server().mapgen().registered_ores().size();
  // The rules are copied out, as both worlds and their lists are destroyed on return.
  std::vector<engine::OreDef> out;
  // The cut at -20000 is on the upper end of the band, so a rule reaching above it is kept even if
  // it starts lower.
  for (size_t i = skip; i < all.size(); ++i)
    if (all[i].y_max > -20000) out.push_back(all[i]);
  return out;
}

// Gives the first rule for the ore, or null. The pointer leads into the caller's vector, which
// must outlive it and stay unchanged.
const engine::OreDef* find_ore(const std::vector<engine::OreDef>& ores, const std::string& name) {
  for (const engine::OreDef& d : ores)
    if (d.ore == name) return &d;
  return nullptr;
}

// Compared as a vector, so the order must be that of the host list in the rule table's code.
const std::vector<std::string> kStonelike = {"vkr_core:stone", "vkr_core:diorite",
                                             "vkr_core:andesite", "vkr_core:granite"};

// Runs the same checks over generators with no rules, with unbound rules and with biome-bound
// rules.
TEST(VkrBiomesOres, BiomeBoundRulesByMode) {
  struct Case {
    Settings settings;
    bool any;        // does the package register overworld rules at all
    int egg_rarity;  // 0: none
    bool gold;
    bool lists;  // are the rules held to biomes
  };
  const Case cases[] = {
      {{{"mg_name", "singlenode"}}, false, 0, false, false},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}, false, 0, false, false},
      {{{"mg_name", "v6"}}, true, 28 * 28 * 28, false, false},
      {{{"mg_name", "terrain"}}, true, 26 * 26 * 26, true, true},
      {{{"mg_name", "flat"}}, true, 26 * 26 * 26, true, true},
  };
  for (const Case& c : cases) {
    // Two cases share the name "flat"; the suffix tells them apart in a failure message.
    SCOPED_TRACE(c.settings.at("mg_name") +
                 (c.settings.count("vkr_superflat_classic") ? " classic" : ""));
    const std::vector<engine::OreDef> ores = overworld_rules_of_biomes(c.settings);
    EXPECT_EQ(!ores.empty(), c.any);
    const engine::OreDef* emerald = find_ore(ores, "vkr_core:stone_with_emerald");
    const engine::OreDef* egg = find_ore(ores, "vkr_monster_eggs:monster_egg_stone");
    const engine::OreDef* gold = find_ore(ores, "vkr_core:stone_with_gold");
    EXPECT_EQ(gold != nullptr, c.gold);
    // A case without infested stone must lack emerald too. The early continue also keeps the null
    // pointers from being dereferenced below.
    if (c.egg_rarity == 0) {
      EXPECT_EQ(emerald, nullptr);
      EXPECT_EQ(egg, nullptr);
      continue;
    }
    ASSERT_NE(emerald, nullptr);
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(egg->rarity, c.egg_rarity);
    // Emerald has the same rarity in both columns of the table, so no field per case is needed.
    EXPECT_EQ(emerald->rarity, 16384);
    EXPECT_EQ(emerald->biomes.empty(), !c.lists);
    EXPECT_EQ(egg->biomes.empty(), !c.lists);
    // The biome-bound rules close the overworld part of the package.
    EXPECT_EQ(ores.back().ore,
              c.gold ? "vkr_core:stone_with_gold" : "vkr_monster_eggs:monster_egg_stone");
  }
}

TEST(VkrBiomesOres, BiomeBoundRuleFields) {
  const std::vector<engine::OreDef> ores = overworld_rules_of_biomes({{"mg_name", "terrain"}});
  // The indices below are counted back from the unsigned size, which would wrap around with fewer
  // than three rules.
  ASSERT_GE(ores.size(), 3u);
  const engine::OreDef& emerald = ores[ores.size() - 3];
  const engine::OreDef& egg = ores[ores.size() - 2];
  const engine::OreDef& gold = ores[ores.size() - 1];
  // Holds a reference into the rule list, so the list must live as long as the expectations.
  struct Expect {
    const engine::OreDef& def;
    const char* ore;
    std::vector<std::string> hosts;
    int per_cluster, cluster_size, y_min, y_max;
    size_t biomes;
  };
  // The heights follow from a bottom at -62: layers 0 to 61 give -62 to -1 for the infested stone,
  // and layers 32 to 79 give -30 to 17 for gold. The last number counts the biome names.
  const Expect expects[] = {
      {emerald, "vkr_core:stone_with_emerald", kStonelike, 1, 1, -58, -30, 13},
      {egg, "vkr_monster_eggs:monster_egg_stone", {"vkr_core:stone"}, 3, 2, -62, -1, 13},
      {gold, "vkr_core:stone_with_gold", kStonelike, 5, 3, -30, 17, 12},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.ore);
    EXPECT_EQ(e.def.ore, e.ore);
    EXPECT_EQ(e.def.type, engine::OreType::Scatter);
    EXPECT_EQ(e.def.hosts, e.hosts);
    EXPECT_EQ(e.def.per_cluster, e.per_cluster);
    EXPECT_EQ(e.def.cluster_size, e.cluster_size);
    EXPECT_EQ(e.def.y_min, e.y_min);
    EXPECT_EQ(e.def.y_max, e.y_max);
    EXPECT_EQ(e.def.biomes.size(), e.biomes);
  }
  EXPECT_EQ(gold.rarity, 3333);
  EXPECT_EQ(emerald.biomes, egg.biomes);
  const std::set<std::string> hills(emerald.biomes.begin(), emerald.biomes.end());
  EXPECT_TRUE(hills.count("ExtremeHills_beach") && hills.count("ExtremeHillsM_underground"));
  // The snow top is a slice of its own and is deliberately absent from the ore's list.
  EXPECT_FALSE(hills.count("ExtremeHills+_snowtop"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  for (const std::string& b : gold.biomes) EXPECT_EQ(b.rfind("Mesa", 0), 0u) << b;
}

// Covers all registered rules, those of the core package and of the Nether and End included, not
// just the overworld difference.
TEST(VkrBiomesOres, EveryBiomeNamedByARuleExists) {
  SurvivalWorld w(up_to_package("vkr_biomes", {{"mg_name", "terrain"}}));
  ASSERT_TRUE(w.ok());
  const engine::Mapgen& m = w.server().mapgen();
  for (const engine::OreDef& d : m.registered_ores())
    for (const std::string& b : d.biomes)
      EXPECT_TRUE(m.biome_id(b).has_value()) << d.ore << " names " << b;
}

TEST(VkrBiomesOres, LandscapeRulesComeFirstInOrder) {
  const std::vector<engine::OreDef> ores = overworld_rules_of_biomes({{"mg_name", "terrain"}});
  using T = engine::OreType;
  // Coarse dirt appears five times in a row, so the type is needed next to the name to tell a swap
  // of sheet and blob.
  const std::pair<const char*, T> order[] = {
      {"vkr_core:coarse_dirt", T::Sheet}, {"vkr_core:coarse_dirt", T::Sheet},
      {"vkr_core:coarse_dirt", T::Blob},  {"vkr_core:coarse_dirt", T::Sheet},
      {"vkr_core:coarse_dirt", T::Blob},  {"air", T::Blob},
      {"vkr_core:redsandstone", T::Blob}, {"vkr_core:redsand", T::Sheet},
      {"vkr_core:redsand", T::Blob},      {"vkr_core:dirt", T::Blob},
      {"vkr_core:stone", T::Stratum},
  };
  // Strictly greater, because the biome-bound rules must still follow these eleven.
  ASSERT_GT(ores.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(ores[i].ore, order[i].first) << i;
    EXPECT_EQ(ores[i].type, order[i].second) << i;
  }
  // The whole overworld unless a rule says otherwise.
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    // The loop stops one short: the last entry, the stone stratum, has a height band of its own,
    // checked in a separate test.
    EXPECT_EQ(ores[i].y_min, -62) << i;
    EXPECT_EQ(ores[i].y_max, 31000) << i;
  }
  // The plateau sheets grow one block up from their start.
  for (size_t i : {1u, 3u}) {
    // Indices 1 and 3 are the two grass top sheets, for MesaPlateauF and MesaPlateauFM.
    EXPECT_EQ(ores[i].column_max, 1) << i;
    EXPECT_EQ(ores[i].column_midpoint, 0) << i;
  }
  EXPECT_EQ(ores[3].threshold, -2.5);
  ASSERT_TRUE(ores[3].noise.has_value());
  EXPECT_EQ(ores[3].noise->offset, 1);
  EXPECT_EQ(ores[3].noise->persistence, 0.8);
  // The first sheet keeps its run length from the cluster size.
  EXPECT_FALSE(ores[0].column_max.has_value());
  // Here the column limit is unset, so the cluster size of 10 is the number that counts.
  EXPECT_EQ(ores[0].cluster_size, 10);
  EXPECT_EQ(ores[5].hosts, (std::vector<std::string>{"group:hardened_clay", "group:sand",
                                                     "vkr_core:coarse_dirt"}));
}

// The numbers of every landscape rule as the table gives them (-1: not given, the
// generator's own value stands).
TEST(VkrBiomesOres, LandscapeRuleValues) {
  const std::vector<engine::OreDef> ores = overworld_rules_of_biomes({{"mg_name", "terrain"}});
  ASSERT_GT(ores.size(), 10u);
  struct Noise {
    double offset, scale, spread;
    int32_t seed;
    int octaves;
    double persistence;
  };
  // A size, rarity or count of -1 skips that check. The threshold has no such mark and is compared
  // in all rows, with 0 where the rule gives none.
  struct Row {
    std::vector<std::string> hosts;
    int rarity, per_cluster, size;
    std::optional<Noise> noise;
    double threshold;
    std::vector<std::string> biomes;
  };
  const std::vector<std::string> dry = {"vkr_core:dirt_with_dry_grass", "vkr_core:dirt"};
  const std::vector<std::string> clay = {"group:hardened_clay"};
  // Ten rows for indices 0 to 9, paired with the rules by position; the stratum at index 10 is
  // left to its own test.
  const Row rows[] = {
      {{"vkr_core:podzol", "vkr_core:dirt"},
       1,
       12,
       10,
       Noise{0, 15, 130, 24, 3, 0.7},
       0.2,
       {"MegaTaiga"}},
      {dry, -1, -1, -1, Noise{0, 15, 250, 24, 3, 0.7}, 0, {"MesaPlateauF_grasstop"}},
      {dry, 1500, 25, 7, std::nullopt, 0, {"MesaPlateauF_grasstop"}},
      {dry, -1, -1, -1, Noise{1, 15, 250, 24, 3, 0.8}, -2.5, {"MesaPlateauFM_grasstop"}},
      {dry, 1800, 65, 15, std::nullopt, 0, {"MesaPlateauFM_grasstop"}},
      {{"group:hardened_clay", "group:sand", "vkr_core:coarse_dirt"},
       4000,
       -1,
       5,
       std::nullopt,
       0,
       {"MesaPlateauFM", "MesaPlateauFM_grasstop"}},
      {{"vkr_colorblocks:hardened_clay_orange"},
       300,
       -1,
       8,
       std::nullopt,
       0,
       {"MesaPlateauFM_sandlevel"}},
      {clay, 1, 12, 10, Noise{0, 15, 130, 95, 3, 0.7}, 0.1, {"MesaPlateauFM"}},
      {clay,
       1500,
       -1,
       4,
       std::nullopt,
       0,
       {"MesaPlateauFM", "MesaPlateauFM_grasstop", "MesaPlateauFM_sandlevel"}},
      {{"vkr_core:gravel"}, 5000, 12, 4, Noise{0, 5, 250, 64, 3, 0.6}, 0.2, {"ExtremeHillsM"}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const engine::OreDef& d = ores[i];
    SCOPED_TRACE(std::to_string(i) + " " + d.ore);
    EXPECT_EQ(d.hosts, r.hosts);
    if (r.rarity >= 0) {
      EXPECT_EQ(d.rarity, r.rarity);
    }
    if (r.per_cluster >= 0) {
      EXPECT_EQ(d.per_cluster, r.per_cluster);
    }
    if (r.size >= 0) {
      EXPECT_EQ(d.cluster_size, r.size);
    }
    EXPECT_EQ(d.threshold, r.threshold);
    // Requires both sides to agree on having noise, so the rule's noise can be dereferenced once
    // the row has one.
    ASSERT_EQ(d.noise.has_value(), r.noise.has_value());
    if (r.noise) {
      EXPECT_EQ(d.noise->offset, r.noise->offset);
      EXPECT_EQ(d.noise->scale, r.noise->scale);
      // The row's single spread must hold on all three axes.
      EXPECT_EQ(d.noise->spread_x, r.noise->spread);
      EXPECT_EQ(d.noise->spread_y, r.noise->spread);
      EXPECT_EQ(d.noise->spread_z, r.noise->spread);
      EXPECT_EQ(d.noise->seed, r.noise->seed);
      EXPECT_EQ(d.noise->octaves, r.noise->octaves);
      EXPECT_EQ(d.noise->persistence, r.noise->persistence);
    }
    EXPECT_EQ(d.biomes, r.biomes);
  }
}

TEST(VkrBiomesOres, StoneBorderOfTheMesasOnlyBetweenMinusFourAndZero) {
  const std::vector<engine::OreDef> ores = overworld_rules_of_biomes({{"mg_name", "terrain"}});
  ASSERT_GT(ores.size(), 10u);
  // Index 10 is the entry right after the ten rows of the value test, and the last of the
  // landscape rules.
  const engine::OreDef& stone = ores[10];
  EXPECT_EQ(stone.ore, "vkr_core:stone");
  EXPECT_EQ(stone.type, engine::OreType::Stratum);
  EXPECT_EQ(stone.hosts, std::vector<std::string>{"group:hardened_clay"});
  EXPECT_EQ(stone.y_min, -4);
  EXPECT_EQ(stone.y_max, 0);
  EXPECT_EQ(stone.thickness, 8);
  // The thickness is the fixed 8 above; no noise may vary it.
  EXPECT_FALSE(stone.thickness_noise.has_value());
  ASSERT_TRUE(stone.noise.has_value());
  EXPECT_EQ(stone.noise->offset, -6);
  EXPECT_EQ(stone.noise->scale, 2);
  EXPECT_EQ(stone.noise->spread_x, 25);
  EXPECT_EQ(stone.noise->spread_z, 25);
  EXPECT_EQ(stone.noise->seed, 0);
  EXPECT_EQ(stone.noise->octaves, 1);
  EXPECT_EQ(stone.noise->persistence, 0.6);
  // Checked before the loop, which would pass on an empty list.
  ASSERT_EQ(stone.biomes.size(), 8u);
  for (const std::string& b : stone.biomes)
    EXPECT_TRUE(b.ends_with("_sandlevel") || b.ends_with("_ocean")) << b;
}

TEST(VkrBiomesOres, V6RulesNameNoMissingBiome) {
  // "v6" has no overworld biomes; a rule naming some would be warned about at generation.
  SurvivalWorld w(up_to_package("vkr_biomes", {{"mg_name", "v6"}}));
  ASSERT_TRUE(w.ok());
  // Generating terrain is what brings out the warning; without this call the log check below would
  // pass whatever the rules named.
  w.world().activate_area({0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(w.world().logged("no biome named"));
}

}  // namespace
}  // namespace survival
