/*
 * Checks what the map-generation core package leaves behind once it has loaded: block aliases, ore
 * rules and generator switches. Most tests build a world for one set of generator settings and
 * read the registered data back; one also generates chunks and scans their blocks. Expected
 * heights follow from the layers in the ore table plus the overworld bottom, -62 in a normal world
 * and 5 in classic superflat, so a change to either has to be carried over here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/mapgen/roles.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// Loading is told to stop after this package, because the exact rule totals below would be upset
// by ores registered by later packages.
SurvivalWorldOptions up_to_mapgen_core(std::map<std::string, std::string> settings) {
  SurvivalWorldOptions o;
  o.stop_after = "vkr_mapgen_core";
  o.settings = std::move(settings);
  return o;
}

// Counts rules, not blocks, by exact name; each comparison adds 0 or 1.
int count_ore(const engine::Mapgen& mapgen, const std::string& ore) {
  int n = 0;
  for (const engine::OreDef& d : mapgen.registered_ores()) n += d.ore == ore;
  return n;
}

// Highest y of any rule placing the ore (absent: no rule).
std::optional<int> ore_top(const engine::Mapgen& mapgen, const std::string& ore) {
  // Starts empty instead of at 0, so that the first match sets the value. Gold tops out at y -29,
  // and a start of 0 would hide that.
  std::optional<int> top;
  for (const engine::OreDef& d : mapgen.registered_ores())
    if (d.ore == ore) top = std::max(top.value_or(d.y_max), d.y_max);
  return top;
}

// Checks the aliases twice: the table pins the exact block for each role, and the loop after it
// walks the roles by index, so a role missing from the table is still tested for having some
// mapping.
TEST(VkrMapgenCoreAliases, EveryRoleNamesTheGameBlock) {
  SurvivalWorld w(up_to_mapgen_core({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  engine::Registry& r = w.server().registry();
  const std::pair<engine::Role, const char*> cases[] = {
      {engine::Role::Air, "air"},
      {engine::Role::Stone, "vkr_core:stone"},
      {engine::Role::PineTree, "vkr_core:sprucetree"},
      {engine::Role::PineNeedles, "vkr_core:spruceleaves"},
      {engine::Role::Apple, "vkr_core:leaves"},
      {engine::Role::WaterSource, "vkr_core:water_source"},
      {engine::Role::DirtWithSnow, "vkr_core:dirt_with_grass_snow"},
      {engine::Role::LavaSource, "air"},
      {engine::Role::JungleGrass, "vkr_flowers:fern"},
      {engine::Role::DesertSand, "vkr_core:sand"},
      {engine::Role::DesertStone, "vkr_core:sandstone"},
      {engine::Role::SandstoneBrick, "vkr_core:sandstonesmooth"},
      {engine::Role::StairCobble, "vkr_stairs:stair_cobble"},
      {engine::Role::StairDesertStone, "vkr_stairs:stair_sandstone"},
      {engine::Role::Tree, "vkr_core:tree"},
      {engine::Role::Leaves, "vkr_core:leaves"},
      {engine::Role::JungleTree, "vkr_core:jungletree"},
      {engine::Role::JungleLeaves, "vkr_core:jungleleaves"},
      {engine::Role::Dirt, "vkr_core:dirt"},
      {engine::Role::DirtWithGrass, "vkr_core:dirt_with_grass"},
      {engine::Role::Sand, "vkr_core:sand"},
      {engine::Role::Gravel, "vkr_core:gravel"},
      {engine::Role::Clay, "vkr_core:clay"},
      {engine::Role::Cobble, "vkr_core:cobble"},
      {engine::Role::MossyCobble, "vkr_core:mossycobble"},
      {engine::Role::StoneWithCoal, "vkr_core:stone_with_coal"},
      {engine::Role::StoneWithIron, "vkr_core:stone_with_iron"},
      {engine::Role::Sandstone, "vkr_core:sandstone"},
      {engine::Role::Snow, "vkr_core:snow"},
      {engine::Role::SnowBlock, "vkr_core:snowblock"},
      {engine::Role::Ice, "vkr_core:ice"},
      {engine::Role::StairSandstoneBrick, "vkr_stairs:stair_sandstone"},
      {engine::Role::StairSandstoneBlock, "vkr_stairs:stair_sandstone"},
      // vkrx_core is part of the game, so river water takes its block.
      {engine::Role::RiverWaterSource, "vkrx_core:river_water_source"},
  };
  for (const auto& [role, block] : cases)
    EXPECT_EQ(r.resolve_alias(engine::role_alias(role)), block) << block;
  // Every one of the 34 roles is mapped to something other than its own alias name.
  for (size_t i = 0; i < engine::kRoleCount; ++i) {
    // The cast relies on the role values running from 0 without gaps.
    const char* alias = engine::role_alias(static_cast<engine::Role>(i));
    // A name that resolves to itself counts as not mapped.
    EXPECT_NE(r.resolve_alias(alias), alias) << alias;
  }
  // Fails when a role is added or removed, a prompt to bring the table above up to date.
  EXPECT_EQ(engine::kRoleCount, 34u);
}

// The cases fill this by position, so the order of the fields matters.
struct OreCountCase {
  std::map<std::string, std::string> settings;
  int rules, emerald, water, lava;
  int coal_top;  // the highest coal y
};

// The totals come from the 49 table rows: v6 keeps them all, v7 and plain flat lose the 2 emerald
// rows, and classic superflat loses the 6 springs as well, 49 - 2 - 6 = 41. The coal top is layer
// 128, so -62 + 128 = 66, and 67 more where the bottom is 5 instead of -62.
TEST(VkrMapgenCoreOres, RuleCountsByGenerator) {
  const OreCountCase cases[] = {
      {{{"mg_name", "v7"}}, 47, 0, 1, 5, 66},
      {{{"mg_name", "v6"}}, 49, 2, 1, 5, 66},
      {{{"mg_name", "flat"}}, 47, 0, 1, 5, 66},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}, 41, 0, 0, 0, 66 + 67},
  };
  for (const OreCountCase& c : cases) {
    SurvivalWorld w(up_to_mapgen_core(c.settings));
    ASSERT_TRUE(w.ok());
    const engine::Mapgen& m = w.server().mapgen();
    // The suffix goes by the presence of the key, not its value, which is enough for these cases.
    const std::string label =
        c.settings.at("mg_name") + (c.settings.count("vkr_superflat_classic") ? " classic" : "");
    EXPECT_EQ(static_cast<int>(m.registered_ores().size()), c.rules) << label;
    EXPECT_EQ(count_ore(m, "vkr_core:stone_with_emerald"), c.emerald) << label;
    EXPECT_EQ(count_ore(m, "vkr_core:water_source"), c.water) << label;
    EXPECT_EQ(count_ore(m, "vkr_core:lava_source"), c.lava) << label;
    // An ore without rules gives an empty optional, which differs from any number and so fails the
    // check.
    EXPECT_EQ(ore_top(m, "vkr_core:stone_with_coal"), c.coal_top) << label;
  }
}

// Uses v6 because only there does emerald have rules. Each top is -62 plus the ore's highest
// layer: iron 63 gives 1, gold 33 gives -29, lava 127 gives 65. Diorite and dirt run to the
// overworld top instead.
TEST(VkrMapgenCoreOres, BandTopsInANormalWorld) {
  SurvivalWorld w(up_to_mapgen_core({{"mg_name", "v6"}}));
  ASSERT_TRUE(w.ok());
  const engine::Mapgen& m = w.server().mapgen();
  const std::pair<const char*, int> tops[] = {
      {"vkr_core:stone_with_coal", 66},      {"vkr_core:stone_with_iron", 1},
      {"vkr_core:stone_with_gold", -29},     {"vkr_core:stone_with_diamond", -47},
      {"vkr_core:stone_with_redstone", -47}, {"vkr_core:stone_with_lapis", -30},
      {"vkr_core:stone_with_emerald", -30},  {"vkr_core:gravel", 49},
      {"vkr_core:water_source", 66},         {"vkr_core:lava_source", 65},
      {"vkr_core:diorite", 31000},           {"vkr_core:dirt", 31000},
  };
  for (const auto& [ore, top] : tops) EXPECT_EQ(ore_top(m, ore), top) << ore;
  for (const engine::OreDef& d : m.registered_ores()) {
    // Layer 0 is the lowest in the table, so no rule may start below the overworld bottom.
    EXPECT_GE(d.y_min, -62) << d.ore;
    EXPECT_TRUE(d.biomes.empty()) << d.ore;
    EXPECT_FALSE(d.noise.has_value()) << d.ore;
  }
  // The stone variants replace plain stone only; springs also replace dirt.
  const auto& first = m.registered_ores().front();
  // The first rule registered is the first table row, so reordering the table breaks these checks.
  EXPECT_EQ(first.ore, "vkr_core:diorite");
  EXPECT_EQ(first.type, engine::OreType::Blob);
  EXPECT_EQ(first.hosts, std::vector<std::string>{"vkr_core:stone"});
  EXPECT_EQ(first.rarity, 15 * 15 * 15);
  for (const engine::OreDef& d : m.registered_ores()) {
    if (d.ore == "vkr_core:water_source") {
      EXPECT_EQ(d.hosts.back(), "vkr_core:dirt");
    }
  }
}

// The same layers measured from a bottom of 5: the lowest coal band ends at layer 50, y 55, where
// a normal world has y -12.
TEST(VkrMapgenCoreOres, ClassicSuperflatBandsMoveUpWithTheGround) {
  SurvivalWorld w(up_to_mapgen_core({{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}));
  ASSERT_TRUE(w.ok());
  // Both start above any height in the world, so the first rule seen replaces them.
  int first_coal_top = 1 << 30, lowest = 1 << 30;
  for (const engine::OreDef& d : w.server().mapgen().registered_ores()) {
    // Takes the smallest coal top, which picks out the bottom band whatever the order of the
    // rules.
    if (d.ore == "vkr_core:stone_with_coal") first_coal_top = std::min(first_coal_top, d.y_max);
    lowest = std::min(lowest, d.y_min);
  }
  EXPECT_EQ(first_coal_top, 55);
  EXPECT_EQ(lowest, 5);  // ground level 8 minus 3
}

// Classic superflat is the only mode that turns off caves and decorations; the others share one
// set of flags, singlenode included. Dungeons are off in both sets.
TEST(VkrMapgenCoreSwitches, WrittenByGeneratorMode) {
  struct Case {
    std::map<std::string, std::string> settings;
    const char* flags;
    // Left empty where the package writes no flat flags; the value is then not looked at.
    std::optional<std::string> flat_flags;
  };
  const Case cases[] = {
      {{{"mg_name", "v7"}}, "caves,nodungeons,decorations,light", std::nullopt},
      {{{"mg_name", "singlenode"}}, "caves,nodungeons,decorations,light", std::nullopt},
      {{{"mg_name", "flat"}}, "caves,nodungeons,decorations,light", std::nullopt},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}},
       "nocaves,nodungeons,nodecorations,light",
       "nolakes,nohills"},
  };
  for (const Case& c : cases) {
    SurvivalWorld w(up_to_mapgen_core(c.settings));
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.server().generator_setting("mg_flags"), c.flags);
    if (c.flat_flags) {
      EXPECT_EQ(w.server().generator_setting("mgflat_spflags"), c.flat_flags);
    }
  }
}

// Ore bands of a normal world, as y ranges (union of each ore's rules).
const std::map<std::string, std::pair<int, int>>& normal_bands() {
  // Built on the first call and kept, so the returned reference stays valid. Each pair is the
  // bottom plus the lowest and highest layer of the ore: gold spans layers 0 to 33, hence -62 to
  // -29.
  static const std::map<std::string, std::pair<int, int>> bands = {
      {"vkr_core:stone_with_coal", {-62, 66}},      {"vkr_core:stone_with_iron", {-62, 1}},
      {"vkr_core:stone_with_gold", {-62, -29}},     {"vkr_core:stone_with_diamond", {-62, -47}},
      {"vkr_core:stone_with_redstone", {-62, -47}}, {"vkr_core:stone_with_lapis", {-62, -30}},
  };
  return bands;
}

// Follows the rules through to real blocks: it generates chunks at three heights, scans every cell
// and holds each listed ore to its band. Gold, diamond and lapis are checked when met but need not
// turn up.
TEST(VkrMapgenCoreOres, GeneratedWorldHoldsOresOnlyInTheirBands) {
  SurvivalWorld w(up_to_mapgen_core({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  std::map<std::string, int> found;
  // A column of chunks from below the bottom to above the coal band.
  for (int y : {-100, -40, 60}) {
    // The lowest corner of the chunk that was made, which need not be the point asked for; the
    // scan covers the chunk's full edge from there.
    const engine::v3i minp = engine::testing::generate_at(s, {8, y, 8});
    const int n = s.mapgen().params().chunk_cells();
    for (int z = minp.z; z < minp.z + n; ++z)
      for (int yy = minp.y; yy < minp.y + n; ++yy)
        for (int x = minp.x; x < minp.x + n; ++x) {
          const std::string name = s.map().get_block({x, yy, z}).name;
          // Counted before the band lookup, since stone has no band and would be skipped by the
          // continue below.
          if (name == "vkr_core:stone") ++found[name];
          auto band = normal_bands().find(name);
          if (band == normal_bands().end()) continue;
          ++found[name];
          EXPECT_GE(yy, band->second.first) << name;
          EXPECT_LE(yy, band->second.second) << name;
        }
  }
  // Indexing adds a zero for a name that was never met, so a missing block fails the check instead
  // of throwing.
  EXPECT_GT(found["vkr_core:stone"], 0);  // the terrain is the game's stone
  EXPECT_GT(found["vkr_core:stone_with_coal"], 0);
  EXPECT_GT(found["vkr_core:stone_with_iron"], 0);
  EXPECT_GT(found["vkr_core:stone_with_redstone"], 0);
  EXPECT_EQ(found.count("vkr_core:stone_with_emerald"), 0u);
}

}  // namespace
}  // namespace survival
