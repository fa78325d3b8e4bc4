// The overworld ore rules of the core package in a normal world, under "v6" and in the
// classic superflat world: the runs of rules per ore in their order, and the rows that
// matter field by field.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::OreType;

// The set of blocks a rule may replace, kept as a short tag in the rows; `hosts_of` turns it into
// the block names that are compared with the registered rule.
enum class Hosts { Stone, Stonelike, StonelikeAndDirt };
// The worlds in which a rule is expected at all. `in_mode` tests it against a `Mode`, so one table
// serves all three worlds.
enum class When { Always, V6Only, NotClassicSuperflat };

constexpr auto kBlob = OreType::Blob;
constexpr auto kScatter = OreType::Scatter;
constexpr auto kStone = Hosts::Stone;
constexpr auto kLike = Hosts::Stonelike;
constexpr auto kStoneDirt = Hosts::StonelikeAndDirt;
constexpr auto kAll = When::Always;
constexpr auto kV6 = When::V6Only;
constexpr auto kNotFlat = When::NotClassicSuperflat;
// A marker, not a layer: real layers here count up from 0, so -1 cannot clash with one. The field
// test turns it into the fixed height 31000 instead of adding it to the world's bottom.
constexpr int kTop = -1;  // the overworld's top

// One expected rule. Heights are layers above the world's bottom rather than y values, so the same
// row holds for worlds whose bottoms differ.
struct Row {
  // Position in the full "v6" list, counted from 1. It must agree with the run lengths in `kRuns`:
  // the runs before lapis add up to 33 rules, so the first lapis rule is 34.
  int no;
  const char* ore;
  OreType type;
  Hosts hosts;
  int rarity, per_cluster, size;
  int layer_min, layer_max;
  When when;
};

// The rows where the table has something of its own: the first of each family of pockets
// and ores, the ends of the coal and lapis bands, the gravel's own top, the "v6" emerald,
// the spring that also replaces dirt and the first and last lava spring.
const Row kRows[] = {
    {.no = 1,
     .ore = "vkr_core:diorite",
     .type = kBlob,
     .hosts = kStone,
     .rarity = 15 * 15 * 15,
     .per_cluster = 33,
     .size = 5,
     .layer_min = 0,
     .layer_max = kTop,
     .when = kAll},
    {.no = 7,
     .ore = "vkr_core:dirt",
     .type = kBlob,
     .hosts = kLike,
     .rarity = 15 * 15 * 15,
     .per_cluster = 33,
     .size = 4,
     .layer_min = 0,
     .layer_max = kTop,
     .when = kAll},
    {.no = 8,
     .ore = "vkr_core:gravel",
     .type = kBlob,
     .hosts = kLike,
     .rarity = 14 * 14 * 14,
     .per_cluster = 33,
     .size = 5,
     .layer_min = 0,
     .layer_max = 111,
     .when = kAll},
    {.no = 9,
     .ore = "vkr_core:stone_with_coal",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 525 * 3,
     .per_cluster = 5,
     .size = 3,
     .layer_min = 0,
     .layer_max = 50,
     .when = kAll},
    {.no = 17,
     .ore = "vkr_core:stone_with_coal",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 500 * 3,
     .per_cluster = 5,
     .size = 3,
     .layer_min = 81,
     .layer_max = 128,
     .when = kAll},
    {.no = 18,
     .ore = "vkr_core:stone_with_iron",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 830,
     .per_cluster = 5,
     .size = 3,
     .layer_min = 0,
     .layer_max = 39,
     .when = kAll},
    {.no = 22,
     .ore = "vkr_core:stone_with_gold",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 13000,
     .per_cluster = 4,
     .size = 2,
     .layer_min = 31,
     .layer_max = 33,
     .when = kAll},
    {.no = 26,
     .ore = "vkr_core:stone_with_diamond",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 20000,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 13,
     .layer_max = 15,
     .when = kAll},
    {.no = 31,
     .ore = "vkr_core:stone_with_redstone",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 1600,
     .per_cluster = 7,
     .size = 4,
     .layer_min = 13,
     .layer_max = 15,
     .when = kAll},
    {.no = 32,
     .ore = "vkr_core:stone_with_emerald",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 14340,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 0,
     .layer_max = 29,
     .when = kV6},
    {.no = 33,
     .ore = "vkr_core:stone_with_emerald",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 21510,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 30,
     .layer_max = 32,
     .when = kV6},
    {.no = 34,
     .ore = "vkr_core:stone_with_lapis",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 10000,
     .per_cluster = 7,
     .size = 4,
     .layer_min = 14,
     .layer_max = 16,
     .when = kAll},
    {.no = 43,
     .ore = "vkr_core:stone_with_lapis",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 32000,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 31,
     .layer_max = 32,
     .when = kAll},
    {.no = 44,
     .ore = "vkr_core:water_source",
     .type = kScatter,
     .hosts = kStoneDirt,
     .rarity = 9000,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 5,
     .layer_max = 128,
     .when = kNotFlat},
    {.no = 45,
     .ore = "vkr_core:lava_source",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 2000,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 1,
     .layer_max = 10,
     .when = kNotFlat},
    {.no = 49,
     .ore = "vkr_core:lava_source",
     .type = kScatter,
     .hosts = kLike,
     .rarity = 96000,
     .per_cluster = 1,
     .size = 1,
     .layer_min = 62,
     .layer_max = 127,
     .when = kNotFlat},
};

// The order of the names counts, because the result is compared as a whole vector with the rule's
// hosts. Dirt therefore has to come last, after the four stone kinds.
std::vector<std::string> hosts_of(Hosts h) {
  if (h == Hosts::Stone) return {"vkr_core:stone"};
  std::vector<std::string> out = {"vkr_core:stone", "vkr_core:diorite", "vkr_core:andesite",
                                  "vkr_core:granite"};
  if (h == Hosts::StonelikeAndDirt) out.push_back("vkr_core:dirt");
  return out;
}

// The rules of one ore follow each other; the ores come in this order, with their number of
// rules (emerald only under "v6", the springs not in the classic superflat world).
struct OreRun {
  const char* ore;
  // The length of the unbroken run, counted for a world in which `when` lets the ore appear;
  // elsewhere the whole run is skipped.
  int rules;
  When when;
};
// The runs add up to 49 rules, the full "v6" list. Adding, removing or moving a rule changes this
// table, the counts in `kModes` and the `no` of the rows behind it.
const OreRun kRuns[] = {
    {"vkr_core:diorite", 2, kAll},
    {"vkr_core:andesite", 2, kAll},
    {"vkr_core:granite", 2, kAll},
    {"vkr_core:dirt", 1, kAll},
    {"vkr_core:gravel", 1, kAll},
    {"vkr_core:stone_with_coal", 9, kAll},
    {"vkr_core:stone_with_iron", 2, kAll},
    {"vkr_core:stone_with_gold", 3, kAll},
    {"vkr_core:stone_with_diamond", 5, kAll},
    {"vkr_core:stone_with_redstone", 4, kAll},
    {"vkr_core:stone_with_emerald", 2, kV6},
    {"vkr_core:stone_with_lapis", 10, kAll},
    {"vkr_core:water_source", 1, kNotFlat},
    {"vkr_core:lava_source", 5, kNotFlat},
};

struct Mode {
  std::map<std::string, std::string> settings;
  // These repeat by hand what `settings` selects, since `in_mode` reads only the flags; the two
  // must be kept in step.
  bool v6, classic;
  int bottom;  // y of layer 0
  // The total expected in this world: 49 under "v6", 47 without the two emerald rules, and 41 when
  // the six spring rules are gone as well.
  size_t rules;
};
const Mode kModes[] = {
    {{{"mg_name", "v7"}}, false, false, -62, 47},
    {{{"mg_name", "v6"}}, true, false, -62, 49},
    {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}, false, true, 5, 41},
};

bool in_mode(When when, const Mode& m) {
  // Each condition can only exclude its own kind of rule, so `kAll` passes everywhere. In the "v7"
  // world the emerald rules drop out but the springs stay.
  return !(when == kV6 && !m.v6) && !(when == kNotFlat && m.classic);
}

// Loads a fresh world for each call and returns the rules by value, because the world is destroyed
// on return. A failed load is recorded without stopping here, as a fatal gtest assertion cannot be
// used in a function that returns a value.
std::vector<engine::OreDef> ores_of(const Mode& m) {
  testing::SurvivalWorldOptions o;
  o.stop_after = "vkr_mapgen_core";
  o.settings = m.settings;
  testing::SurvivalWorld w(o);
  EXPECT_TRUE(w.ok());
  return w.server().mapgen().registered_ores();
}

std::string label(const Mode& m) {
  // `at` throws when "mg_name" is missing, so every mode has to set it.
  return m.settings.at("mg_name") + (m.classic ? " classic" : "");
}

TEST(VkrMapgenCoreOreTable, RunsOfRulesByGenerator) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(label(m));
    const std::vector<engine::OreDef> ores = ores_of(m);
    // Fatal: a wrong total ends the whole test, and the modes after this one are not tried.
    ASSERT_EQ(ores.size(), m.rules);
    // Runs on across all ores without being reset, so the order of the runs is checked as well as
    // their lengths.
    size_t i = 0;
    for (const OreRun& run : kRuns) {
      if (!in_mode(run.when, m)) continue;
      for (int k = 0; k < run.rules; ++k, ++i) {
        ASSERT_LT(i, ores.size());
        EXPECT_EQ(ores[i].ore, run.ore) << "rule " << i;
      }
    }
    // Catches runs that add up to less than the registered rules; the bound check inside the loop
    // catches those that add up to more.
    EXPECT_EQ(i, ores.size());
  }
}

TEST(VkrMapgenCoreOreTable, RowsThatMatterByGenerator) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(label(m));
    const std::vector<engine::OreDef> ores = ores_of(m);
    for (const Row& r : kRows) {
      if (!in_mode(r.when, m)) continue;
      SCOPED_TRACE("row " + std::to_string(r.no));
      // Rows 32 and 33 (emerald) exist only under "v6"; the springs come last.
      const size_t i = static_cast<size_t>(r.no - 1) - (!m.v6 && r.no > 33 ? 2 : 0);
      // The total is not checked in this test, so this guards the access below. For example, row
      // 49 in the "v7" world gives 48 - 2 = 46, the last of 47 rules.
      ASSERT_LT(i, ores.size());
      const engine::OreDef& d = ores[i];
      EXPECT_EQ(d.ore, r.ore);
      EXPECT_EQ(d.type, r.type);
      EXPECT_EQ(d.hosts, hosts_of(r.hosts));
      EXPECT_EQ(d.rarity, r.rarity);
      EXPECT_EQ(d.per_cluster, r.per_cluster);
      EXPECT_EQ(d.cluster_size, r.size);
      // Layers become heights here: the coal row for layers 0 to 50 gives -62 to -12 in the "v7"
      // world and 5 to 55 in the classic superflat one.
      EXPECT_EQ(d.y_min, m.bottom + r.layer_min);
      EXPECT_EQ(d.y_max, r.layer_max == kTop ? 31000 : m.bottom + r.layer_max);
    }
  }
}

}  // namespace
}  // namespace survival
