// The generators by name: "singlenode" air, the layers of "flat" with its lakes and hills
// switches, the sea, beaches and caves of "terrain", and the fixed layers and trees of "v6".
#include <gtest/gtest.h>

#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::gen_world;
using testing::generate_at;
using testing::name_at;

// Handed to gen_world as its setup step, so the biome is registered before the test asks for its
// first chunk.
void field_biome(Server& s) {
  BiomeDef b;
  b.name = "field";
  b.top = "g:grass";
  b.filler = "g:dirt";
  s.mapgen().register_biome(b);
}

// Counts the cells of the loaded chunk whose block is `name`.
size_t count_in_chunk(Server& s, v3i minp, const std::string& name) {
  size_t n = 0;
  for (const std::string& b : testing::chunk_names(s, minp)) n += b == name;
  return n;
}

// A biome is registered here on purpose: the missing biome map and biome data then come from the
// generator and not from an empty biome list.
TEST(Singlenode, EveryCellIsAirAndNothingHasASurface) {
  auto w = gen_world({{"mg_name", "singlenode"}}, "1", field_biome);
  Server& s = w->server();
  bool hook_ran = false;
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    // A failed ASSERT_NE leaves only the lambda, before hook_ran is set; the flag also shows that
    // the expectations in the hook were reached at all.
    GenerationContext* ctx = s.mapgen().generation_context();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->biome_map(), nullptr);
    EXPECT_EQ(ctx->heightmap(), nullptr);
    hook_ran = true;
  });
  for (v3i cell : {v3i{0, 0, 0}, v3i{0, -100, 0}}) {
    const v3i minp = generate_at(s, cell);
    EXPECT_EQ(count_in_chunk(s, minp, "air"), 80u * 80u * 80u);
  }
  EXPECT_TRUE(hook_ran);
  EXPECT_FALSE(s.mapgen().spawn_level(0, 0));
  EXPECT_FALSE(s.mapgen().biome_data({0, 0, 0}));
  EXPECT_FALSE(s.mapgen().surface_height(0, 0));
}

TEST(Flat, LayersAtTheGroundLevel) {
  auto w = gen_world({{"mg_name", "flat"}}, "1", field_biome);
  Server& s = w->server();
  generate_at(s, {0, 0, 0});
  // The surface cell is y = 8, with three cells of filler at 7 to 5 and stone from 4 down. The
  // spawn level is the cell above the surface, 9, while surface_height gives the surface cell
  // itself, 8.
  const std::pair<int32_t, const char*> column[] = {{10, "air"},    {9, "air"},      {8, "g:grass"},
                                                    {7, "g:dirt"},  {6, "g:dirt"},   {5, "g:dirt"},
                                                    {4, "g:stone"}, {-20, "g:stone"}};
  for (v3i at : {v3i{0, 0, 0}, v3i{-31, 0, 45}, v3i{47, 0, -12}})
    for (const auto& [y, block] : column)
      EXPECT_EQ(name_at(s, {at.x, y, at.z}), block) << at.x << " " << y;
  EXPECT_EQ(s.mapgen().spawn_level(5, 5), 9);
  EXPECT_EQ(s.mapgen().surface_height(5, 5), 8);
}

TEST(Flat, WithoutBiomesTheRoleBlocksAndWaterUpToTheWaterLevel) {
  auto w = gen_world({{"mg_name", "flat"}, {"mgflat_ground_level", "-5"}});
  Server& s = w->server();
  generate_at(s, {0, 0, 0});
  // With no biome the ground is bare stone up to the configured -5. Water fills -4 to 1, so the
  // water level is 1 and the first air is at 2.
  const std::pair<int32_t, const char*> column[] = {
      {2, "air"}, {1, "g:water"}, {-4, "g:water"}, {-5, "g:stone"}, {-6, "g:stone"}};
  for (const auto& [y, block] : column) EXPECT_EQ(name_at(s, {3, y, 3}), block) << y;
  EXPECT_FALSE(s.mapgen().spawn_level(3, 3));  // under water
}

TEST(Flat, LakesAndHillsOnlyWithTheirSwitches) {
  struct Case {
    const char* spflags;
    bool lower, higher;
  };
  const Case cases[] = {{"nolakes,nohills", false, false},
                        {"lakes", true, false},
                        {"hills", false, true},
                        {"lakes,hills", true, true}};
  for (const Case& c : cases) {
    auto w = gen_world({{"mg_name", "flat"}, {"mgflat_spflags", c.spflags}});
    Mapgen& m = w->server().mapgen();
    bool lower = false, higher = false;
    // The heights are asked for directly, without generating chunks, which keeps a grid of 151 x
    // 151 columns affordable. A lake shows as a height below the flat level of 8 and a hill as one
    // above it; one such column is enough.
    for (int z = -1500; z <= 1500; z += 20)
      for (int x = -1500; x <= 1500; x += 20) {
        const int h = *m.surface_height(x, z);
        lower |= h < 8;
        higher |= h > 8;
      }
    EXPECT_EQ(lower, c.lower) << c.spflags;
    EXPECT_EQ(higher, c.higher) << c.spflags;
  }
}

TEST(Terrain, LandAndSeaAroundTheSpawn) {
  for (const char* seed : {"1", "2", "3"}) {
    auto w = gen_world({}, seed);
    Mapgen& m = w->server().mapgen();
    int land = 0, sea = 0;
    // The grid has 81 x 81 = 6561 columns, so more than 50 of a kind asks for less than one
    // percent of land and of sea, for every seed.
    for (int z = -400; z <= 400; z += 10)
      for (int x = -400; x <= 400; x += 10) (*m.surface_height(x, z) >= 1 ? land : sea)++;
    EXPECT_GT(land, 50) << seed;
    EXPECT_GT(sea, 50) << seed;
  }
}

// The first column (outward along +x from the origin, in rows) whose surface passes.
std::optional<v3i> find_column(Mapgen& m, const std::function<bool(int)>& ok, int step = 4) {
  // Each row is scanned from x = -2000 to 2000 in strides of `step`, and the rows start at z = 0.
  // The result carries the surface height as its y. It is empty when no sampled column passes, so
  // callers have to check it before use.
  for (int z = 0; z <= 2000; z += 40)
    for (int x = -2000; x <= 2000; x += step) {
      const int h = *m.surface_height(x, z);
      if (ok(h)) return v3i{x, h, z};
    }
  return std::nullopt;
}

TEST(Terrain, TheSeaFillsUpToTheWaterLevelAndBeachesLieAtTheCoast) {
  auto w = gen_world({}, "3");
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  const std::optional<v3i> sea = find_column(m, [](int h) { return h <= -8; });
  ASSERT_TRUE(sea);
  generate_at(s, {sea->x, 0, sea->z});
  // Water starts in the cell above the seabed: a surface at -8 means nine water cells, -7 to 1.
  // The checks after the loop pin both ends, air at 2 and something other than water at the
  // surface cell.
  for (int32_t y = sea->y + 1; y <= 1; ++y)
    EXPECT_EQ(name_at(s, {sea->x, y, sea->z}), "g:water") << y;
  EXPECT_EQ(name_at(s, {sea->x, 2, sea->z}), "air");
  EXPECT_NE(name_at(s, {sea->x, sea->y, sea->z}), "g:water");
  // Along a line from the sea to the land the surface passes 0 ... 2 (a beach).
  int beaches = 0;
  for (int z = -1000; z <= 1000; z += 50) {
    int prev = *m.surface_height(-1000, z);
    for (int x = -999; x <= 1000; ++x) {
      const int h = *m.surface_height(x, z);
      // Only steps from below 0 to 0 or more count as a coast, and only those landing on 0 to 2
      // count as a beach: -1 to 1 adds one, while a cliff from -1 to 5 adds nothing.
      if (prev < 0 && h >= 0) beaches += h <= 2;
      prev = h;
    }
  }
  EXPECT_GT(beaches, 10);
}

TEST(Terrain, CavesOnlyWithTheSwitch) {
  // Both runs share the seed and the chunk, so the switch is the only difference. No air at all
  // without caves shows that the air counted in the other run comes from them.
  for (const char* flags : {"caves", "nocaves"}) {
    auto w = gen_world({{"mg_flags", flags}}, "8");
    Server& s = w->server();
    const v3i minp = generate_at(s, {0, -100, 0});
    const size_t air = count_in_chunk(s, minp, "air");
    if (std::string(flags) == "caves") {
      EXPECT_GT(air, 1000u);
    } else {
      EXPECT_EQ(air, 0u);
    }
  }
}

TEST(Terrain, NoCaveOpensIntoTheSea) {
  auto w = gen_world({}, "3");
  Server& s = w->server();
  const std::optional<v3i> sea = find_column(s.mapgen(), [](int h) { return h <= -12; });
  ASSERT_TRUE(sea);
  // The chunk at y = -40 gives the lower bound of the scan and the one at y = 0 holds the sea
  // above it, so the loop also crosses the seam between them. Starting one cell inside in x, y and
  // z keeps all six neighbours of a tested cell within these two chunks.
  const v3i minp = generate_at(s, {sea->x, -40, sea->z});
  generate_at(s, {sea->x, 0, sea->z});
  size_t checked = 0;
  for (int32_t z = minp.z + 1; z < minp.z + 79; ++z)
    for (int32_t y = minp.y + 1; y <= 1; ++y)
      for (int32_t x = minp.x + 1; x < minp.x + 79; ++x) {
        if (name_at(s, {x, y, z}) != "air") continue;
        ++checked;
        for (v3i d : kFaceDirs)
          ASSERT_NE(name_at(s, v3i{x, y, z} + d), "g:water") << x << " " << y << " " << z;
      }
  EXPECT_GT(checked, 0u);  // there are caves below the sea
}

TEST(Terrain, CavernsOpenAtNetherDepth) {
  auto w = gen_world({{"mg_flags", "nodecorations"}}, "11");
  Server& s = w->server();
  size_t air = 0, total = 0;
  // Eight chunks in a row are summed, so a single chunk without a cavern does not fail the test.
  // The limit is 4096000 / 200 = 20480 cells of air, half a percent.
  for (int32_t x = 0; x < 640; x += 80) {
    const v3i minp = generate_at(s, {x, -29000, 0});
    air += count_in_chunk(s, minp, "air");
    total += 80 * 80 * 80;
  }
  EXPECT_GT(air, total / 200);
}

TEST(V6, GrassDirtAndSandLayersAndTrees) {
  auto w = gen_world({{"mg_name", "v6"}}, "2", field_biome);
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  EXPECT_FALSE(m.biome_data({0, 0, 0}));
  bool hook_ran = false;
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    EXPECT_EQ(m.generation_context()->biome_map(), nullptr);
    hook_ran = true;
  });
  // The two height ranges do not overlap, so the grass and dirt column and the sand column are
  // different places. Both are found from heights alone, before any chunk is generated.
  const std::optional<v3i> land = find_column(m, [](int h) { return h >= 4 && h <= 30; });
  const std::optional<v3i> shore = find_column(m, [](int h) { return h >= -3 && h <= 2; });
  ASSERT_TRUE(land && shore);
  generate_at(s, *land);
  EXPECT_TRUE(hook_ran);
  const std::string top = name_at(s, *land);
  EXPECT_EQ(top == "g:grass" || top == "g:dirt", true) << top;  // dirt under a trunk
  // Three cells of dirt lie under the surface cell and stone follows: with the surface at 10, dirt
  // is at 9, 8 and 7 and stone at 6.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(name_at(s, *land - v3i{0, k, 0}), "g:dirt");
  EXPECT_EQ(name_at(s, *land - v3i{0, 4, 0}), "g:stone");
  generate_at(s, *shore);
  EXPECT_EQ(name_at(s, *shore), "g:sand");
  size_t trunks = 0;
  // Trunks are summed over ten chunks because a single one may have no tree.
  for (int32_t x = -400; x < 400; x += 80) {
    const v3i minp = generate_at(s, {x, 0, 0});
    trunks += count_in_chunk(s, minp, "g:tree");
  }
  EXPECT_GT(trunks, 0u);
}

}  // namespace
}  // namespace engine
