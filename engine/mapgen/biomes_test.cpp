// Biomes: ids and names, the registry and its clearing, the choice by heat, humidity and
// height (with vertical blend), the biome map agreeing with the run-time query, and the
// top and filler layers laid to the registered depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/hash.h"
#include "engine/mapgen/biomes.h"
#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::gen_world;
using testing::generate_at;
using testing::name_at;

struct TestBiome {
  const char* name;
  const char* top;
  int depth_top;
  const char* filler;
  int depth_filler;
  int y_min, y_max;
  double heat, humidity;
};

// Three biomes: a hot sandy one, a cold snowy one, and a wet grassy one above y 5 only.
constexpr TestBiome kTable[] = {
    {"hot", "g:sand", 2, "g:clay", 2, -31000, 31000, 90, 20},
    {"cold", "g:snow", 1, "g:dirt", 4, -31000, 31000, 10, 50},
    {"wet", "g:grass", 1, "g:gravel", 3, 5, 31000, 50, 90},
};

// The table order fixes the ids: hot 1, cold 2, wet 3. No stone is named, so all three fall back
// to the stone role, which the layer test relies on.
void register_table(Server& s) {
  for (const TestBiome& t : kTable) {
    BiomeDef b;
    b.name = t.name;
    b.top = t.top;
    b.depth_top = t.depth_top;
    b.filler = t.filler;
    b.depth_filler = t.depth_filler;
    b.y_min = t.y_min;
    b.y_max = t.y_max;
    b.heat_point = t.heat;
    b.humidity_point = t.humidity;
    b.custom.set("_vkr_biome_type", Value(std::string(t.name) + "_type"));
    s.mapgen().register_biome(b);
  }
}

// The test's own reading of the rule: the nearest biome whose y range holds y.
int expected_biome(double heat, double humidity, int y) {
  // Zero means no biome fits; a table row i is reported as i + 1 to match the registered ids.
  int best = 0;
  double best_d = 0;
  for (int i = 0; i < 3; ++i) {
    const TestBiome& t = kTable[i];
    if (y < t.y_min || y > t.y_max) continue;
    const double d =
        (heat - t.heat) * (heat - t.heat) + (humidity - t.humidity) * (humidity - t.humidity);
    if (best == 0 || d < best_d) {
      best = i + 1;
      best_d = d;
    }
  }
  return best;
}

TEST(Biomes, IdsNamesAndCustomFields) {
  auto w = gen_world({}, "1", register_table);
  Mapgen& m = w->server().mapgen();
  EXPECT_EQ(m.biome_id("default"), kDefaultBiome);
  EXPECT_EQ(m.biome_id("hot"), 1);
  EXPECT_EQ(m.biome_id("wet"), 3);
  EXPECT_FALSE(m.biome_id("dry"));
  EXPECT_EQ(m.biome_name(0), "default");
  EXPECT_EQ(m.biome_name(2), "cold");
  // Ids run from 0 to 3 here, so 4 is the first one past the end.
  EXPECT_FALSE(m.biome_name(4));
  ASSERT_EQ(m.registered_biomes().size(), 3u);
  // This list leaves out the default, so index 1 is the biome with id 2.
  EXPECT_EQ(m.registered_biomes()[1].custom.get("_vkr_biome_type"), Value("cold_type"));
  // After loading, registration is refused.
  BiomeDef late;
  late.name = "late";
  EXPECT_FALSE(m.register_biome(late));
  EXPECT_TRUE(w->logged("register_biome refused", LogLevel::Error));
}

TEST(Biomes, ClearingStartsTheIdsAgainAndBadDefinitionsStopTheStart) {
  auto w = gen_world({}, "1", [](Server& s) {
    register_table(s);
    s.mapgen().clear_registered_biomes();
    BiomeDef b;
    b.name = "only";
    // The id is 1 again only if clearing also reset the numbering; otherwise it would be 4.
    EXPECT_EQ(s.mapgen().register_biome(b), 1);
  });
  ASSERT_TRUE(w->ok());
  EXPECT_EQ(w->server().mapgen().registered_biomes().size(), 1u);
  EXPECT_FALSE(w->server().mapgen().biome_id("hot"));
  // Covers an empty name, the name of the built-in biome and a duplicate. The first registration
  // in each round is valid, so the second is what stops the start.
  for (const char* name : {"", "default", "twice"}) {
    auto bad = gen_world({}, "1", [name](Server& s) {
      BiomeDef b;
      b.name = "twice";
      s.mapgen().register_biome(b);
      b.name = name;
      s.mapgen().register_biome(b);
    });
    EXPECT_TRUE(bad->server().start_failed()) << name;
  }
}

TEST(Biomes, TheChoiceFollowsHeatHumidityAndHeight) {
  auto w = gen_world({}, "13", register_table);
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  const Noise2D heat(heat_noise_spec(), SeedMode::WorldService, s.world_seed());
  const Noise2D humidity(humidity_noise_spec(), SeedMode::WorldService, s.world_seed());
  int seen[4] = {0, 0, 0, 0};
  // The steps give 62 by 68 columns. Levels 4 and 5 lie on either side of the wet biome's lower
  // bound, so the same climate can yield different biomes there.
  for (int z = -3000; z <= 3000; z += 97)
    for (int x = -3000; x <= 3000; x += 89)
      for (int y : {-40, 4, 5, 60}) {
        const std::optional<BiomeData> d = m.biome_data({x, y, z});
        ASSERT_TRUE(d);
        // Compared exactly, not within a tolerance: the query has to evaluate the same noise with
        // the same seed.
        ASSERT_EQ(d->heat, heat.get(x, z));
        ASSERT_EQ(d->humidity, humidity.get(x, z));
        ASSERT_EQ(d->id, expected_biome(d->heat, d->humidity, y)) << x << " " << y << " " << z;
        ++seen[d->id];
      }
  // Hot and cold span every sampled height, so some biome always fits and the default must not
  // appear.
  EXPECT_EQ(seen[0], 0);
  for (int id = 1; id <= 3; ++id) EXPECT_GT(seen[id], 20) << id;
}

TEST(Biomes, WithoutRegisteredBiomesEverythingIsDefault) {
  auto w = gen_world({}, "13");
  const std::optional<BiomeData> d = w->server().mapgen().biome_data({5, 5, 5});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->id, kDefaultBiome);
}

TEST(Biomes, VerticalBlendThinsOutAboveTheTopOfTheRange) {
  Logger log;
  log.set_stderr_enabled(false);
  Registry reg(log);
  RoleIds roles;
  roles.resolve(reg, {});
  BiomeDef low, high;
  low.name = "low";
  low.y_max = 10;
  low.vertical_blend = 4;
  // The sampled heat is 50, so low is at heat distance 0 and high at 2500 once squared, with equal
  // humidity points. Low therefore wins wherever it is eligible, and its share measures the hash
  // alone.
  low.heat_point = 50;
  high.name = "high";
  high.y_min = 11;
  high.heat_point = 0;
  BiomeSet set;
  set.build({low, high}, reg, roles);
  auto share = [&](int y) {
    int n = 0;
    for (int x = 0; x < 100; ++x)
      for (int z = 0; z < 100; ++z) n += set.biome_at(x, y, z, 50, 50) == 1;
    return n / 10000.0;
  };
  // Exact, because a level inside the y range is accepted without hashing.
  EXPECT_EQ(share(10), 1.0);
  // hash01 < 1 - (y - 10) / 5: about 0.8, 0.6, 0.4, 0.2.
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(share(10 + k), 1.0 - k / 5.0, 0.03) << k;
  // Level 15 is past y_max + blend = 14, so not one cell may pass.
  EXPECT_EQ(share(15), 0.0);
  // The per-level shortcut of generation gives the same choices.
  BiomeLevels levels;
  // The range takes in plain levels, the blended ones from 11 to 14 and the plain ones above them,
  // so both paths of the choice run.
  levels.build(set, 0, 20);
  levels.begin_column(50, 50);
  // One begin_column serves all cells as the climate is fixed; x varies because blended levels are
  // decided per cell.
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(levels.at(x, y, 7), set.biome_at(x, y, 7, 50, 50));
}

// Many biomes blending up into the levels of a few: the per-level shortcut of generation
// chooses as the run-time query does for every climate, ties of distance included.
TEST(Biomes, ManyBlendersChooseAsTheRunTimeQuery) {
  Logger log;
  log.set_stderr_enabled(false);
  Registry reg(log);
  RoleIds roles;
  roles.resolve(reg, {});
  std::vector<BiomeDef> defs;
  auto add = [&](int y_min, int y_max, int blend, double heat, double humidity) {
    BiomeDef b;
    b.name = "b" + std::to_string(defs.size());
    b.y_min = y_min;
    b.y_max = y_max;
    b.vertical_blend = blend;
    b.heat_point = heat;
    b.humidity_point = humidity;
    defs.push_back(b);
  };
  // Blenders as near as a biome of the levels above, registered before it and after it.
  add(-31000, 10, 5, 50, 50);
  for (int k = 0; k < 7; ++k) add(-31000, 10, 3 + k % 3, 10.0 + 12 * k, 90.0 - 11 * k);
  add(11, 31000, 0, 50, 50);
  add(11, 31000, 0, 20, 80);
  add(-31000, 10, 5, 20, 80);
  BiomeSet set;
  set.build(defs, reg, roles);
  BiomeLevels levels;
  levels.build(set, 0, 20);
  for (double heat = -10; heat <= 110; heat += 6.5)
    for (double humidity = -10; humidity <= 110; humidity += 6.5) {
      levels.begin_column(heat, humidity);
      for (int y = 0; y <= 20; ++y)
        for (int x = 0; x < 12; ++x)
          ASSERT_EQ(levels.at(x, y, 3), set.biome_at(x, y, 3, heat, humidity))
              << heat << " " << humidity << " " << y;
    }
}

TEST(Biomes, TheBiomeMapAgreesWithTheRunTimeQueryAndTheLayersHaveTheirDepths) {
  // Caves could remove layer cells and decorations could occupy the cell above the surface, which
  // would break the exact checks below.
  auto w = gen_world({{"mg_flags", "nocaves,nodecorations"}}, "13", register_table);
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  std::vector<BiomeId> biome_map;
  std::vector<int32_t> heights;
  // Copies the maps while the generation context is at hand. Each generated chunk overwrites the
  // copies, so they describe the latest one.
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    biome_map = *m.generation_context()->biome_map();
    heights = *m.generation_context()->heightmap();
  });
  size_t layered = 0;
  for (v3i cell : {v3i{0, 0, 0}, v3i{800, 0, -400}, v3i{-1200, 0, 900}, v3i{2000, 0, 2000}}) {
    generate_at(s, cell - v3i{0, 80, 0});   // the layers of low surfaces
    const v3i minp = generate_at(s, cell);  // the hook keeps this chunk's maps
    ASSERT_EQ(biome_map.size(), 80u * 80u);
    for (int32_t dz = 0; dz < 80; ++dz)
      for (int32_t dx = 0; dx < 80; ++dx) {
        const int32_t x = minp.x + dx, z = minp.z + dz;
        const size_t i = static_cast<size_t>(dx + dz * 80);
        const int h = *m.surface_height(x, z);
        // A surface outside the chunk is stored as one cell beyond its edge. For a chunk starting
        // at y -32, a surface at 60 is stored as 48.
        ASSERT_EQ(heights[i], std::clamp(h, minp.y - 1, minp.y + 80));
        // The biome map needs a level inside the chunk, so the same surface at 60 is looked up at
        // 47.
        const int y = std::clamp(h, minp.y, minp.y + 79);
        ASSERT_EQ(biome_map[i], m.biome_data({x, y, z})->id) << x << " " << z;
        if (h < 2 || h > 30) continue;  // water or mountains
        // Subtracting 1 turns the id into a table row; it cannot go below zero because two biomes
        // cover all heights.
        const TestBiome& b = kTable[m.biome_data({x, h, z})->id - 1];
        for (int k = 0; k < b.depth_top; ++k) ASSERT_EQ(name_at(s, {x, h - k, z}), b.top);
        for (int k = 0; k < b.depth_filler; ++k)
          ASSERT_EQ(name_at(s, {x, h - b.depth_top - k, z}), b.filler);
        // The first cell under both layers shows that the filler ends on time: for hot, with 2 + 2
        // cells, this is h - 4.
        ASSERT_EQ(name_at(s, {x, h - b.depth_top - b.depth_filler, z}), "g:stone");
        // The table sets no dust, so nothing may lie on the surface.
        ASSERT_EQ(name_at(s, {x, h + 1, z}), "air");
        ++layered;
      }
  }
  // Guards against passing with nearly every column skipped: four chunks offer 25600 columns, of
  // which more than 2000 must have had their layers checked.
  EXPECT_GT(layered, 2000u);
}

// Slices of two climates stacked by height, each with its own stone: the slices registered
// first win ties of distance, the deep slices blend up into the land above them, and a
// biome whose range lies below every generated cell blends up into the lower chunk. Deep in
// the ground every cell holds the stone of the biome the run-time query names there.
TEST(Biomes, RockHoldsTheStoneOfTheBiomeAtEachCell) {
  struct Slice {
    const char* name;
    const char* stone;
    int y_min, y_max, blend;
    double heat, humidity;
  };
  static constexpr Slice kSlices[] = {
      {"hot_under", "g:gravel", -31000, -61, 0, 90, 20},
      {"cold_under", "g:snow", -31000, -61, 0, 10, 50},
      {"hot_deep", "g:clay", -60, -41, 6, 90, 20},
      {"cold_deep", "g:dirt", -60, -41, 6, 10, 50},
      {"hot", "g:stone", -40, 31000, 0, 90, 20},
      {"cold", "g:sand", -40, 31000, 0, 10, 50},
      {"wet_far_below", "g:ore", -31000, -129, 25, 50, 90},
  };
  auto w = gen_world({{"mg_flags", "nocaves,nodecorations"}}, "13", [](Server& s) {
    for (const Slice& t : kSlices) {
      BiomeDef b;
      b.name = t.name;
      b.stone = t.stone;
      b.y_min = t.y_min;
      b.y_max = t.y_max;
      b.vertical_blend = t.blend;
      b.heat_point = t.heat;
      b.humidity_point = t.humidity;
      s.mapgen().register_biome(b);
    }
  });
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  std::map<std::string, size_t> seen;
  for (const v3i cell :
       {v3i{0, 0, 0}, v3i{0, -100, 0}, v3i{1600, 0, -800}, v3i{1600, -100, -800}}) {
    const v3i minp = generate_at(s, cell);
    for (int32_t z = minp.z; z < minp.z + 80; z += 3)
      for (int32_t x = minp.x; x < minp.x + 80; x += 3) {
        const int h = *m.surface_height(x, z);
        // Below the top and filler layers (at most 1 + 3 + 3 deep with the defaults).
        for (int32_t y = std::min(h - 8, minp.y + 79); y >= minp.y; --y) {
          const BiomeId id = m.biome_data({x, y, z})->id;
          ASSERT_GE(id, 1);
          const std::string stone = kSlices[id - 1].stone;
          ASSERT_EQ(name_at(s, {x, y, z}), stone) << x << " " << y << " " << z;
          ++seen[stone];
        }
      }
  }
  // Every slice's stone is met, the blends' too.
  for (const Slice& t : kSlices) EXPECT_GT(seen[t.stone], 0u) << t.name;
}

}  // namespace
}  // namespace engine
