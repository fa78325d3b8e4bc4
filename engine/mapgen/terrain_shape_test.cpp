// The measurable shape of "terrain" on sampled columns of a few seeds (the heights biome
// tables rely on), rivers filled with river water, caves only below the surface.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mapgen/mapgen_test_world.h"
#include "engine/mapgen/terrain_shape.h"

namespace engine {
namespace {

using testing::gen_world;
using testing::generate_at;
using testing::name_at;

// Samples each 24th block from -3000 to 3000 on both axes, 251 x 251 = 63001 columns per seed. The
// bounds further down are shares of that count: n / 20 is 3150 columns, n / 200 is 315.
TEST(TerrainShape, SampledColumnsHaveTheDocumentedHeights) {
  for (const char* seed : {"1", "77", "31337"}) {
    auto w = gen_world({}, seed);
    Mapgen& m = w->server().mapgen();
    std::vector<int> land;
    int n = 0, lowest = 1000, highest = -1000, deep = 0, above41 = 0, above50 = 0, plateau = 0;
    for (int z = -3000; z <= 3000; z += 24)
      for (int x = -3000; x <= 3000; x += 24) {
        const int h = *m.surface_height(x, z);
        ++n;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
        if (h >= 1) land.push_back(h);
        deep += h <= -16;
        above41 += h > 41;
        above50 += h > 50;
        plateau += h >= 11 && h <= 29;
      }
    // Sorting turns the indexes size / 4 and size / 2 into the lower quartile and the median of
    // the land heights.
    std::sort(land.begin(), land.end());
    const double share = static_cast<double>(land.size()) / n;
    EXPECT_GT(share, 0.35) << seed;
    EXPECT_LT(share, 0.7) << seed;
    // Typical land lies 1 to a few blocks above the water level.
    EXPECT_GE(land[land.size() / 4], 2) << seed;
    EXPECT_LE(land[land.size() / 2], 8) << seed;
    // Ocean floors reach the deep-ocean heights and stop at -31.
    EXPECT_EQ(lowest, -31) << seed;
    EXPECT_GT(deep, n / 20) << seed;
    // Mountains above 41, a share of columns above 50, about +120 at most.
    EXPECT_GT(above41, n / 100) << seed;
    EXPECT_GT(above50, n / 200) << seed;
    EXPECT_GT(highest, 90) << seed;
    EXPECT_LT(highest, 140) << seed;
    EXPECT_GT(plateau, n / 25) << seed;
  }
}

TEST(TerrainShape, ColumnsAgreeWithTheBulkSampling) {
  TerrainShape t(987654321, 1);
  std::vector<ColumnShape> bulk;
  t.columns(-1000, 333, 40, 30, bulk);
  for (int j = 0; j < 30; ++j)
    for (int i = 0; i < 40; ++i) {
      const ColumnShape one = t.column(-1000 + i, 333 + j);
      // The bulk result runs along x first, 40 to a row: column (-998, 334) has i = 2 and j = 1,
      // so it sits at index 42.
      const ColumnShape& b = bulk[static_cast<size_t>(j * 40 + i)];
      ASSERT_EQ(one.ground, b.ground);
      ASSERT_EQ(one.reach, b.reach);
      ASSERT_EQ(one.river, b.river);
    }
}

TEST(TerrainShape, RiversAreFilledWithRiverWater) {
  auto w = gen_world({}, "5");
  Server& s = w->server();
  // Built from the server's own seed, this shape finds a river before the chunk is generated; the
  // surface_height() check below ties it to the generator.
  TerrainShape t(s.world_seed(), 1);
  std::optional<v3i> river;
  for (int z = 0; z <= 2000 && !river; z += 8)
    for (int x = -2000; x <= 2000 && !river; x += 2) {
      const ColumnShape c = t.column(x, z);
      // Ground at -1 or lower leaves at least two cells, y 0 and 1, for the water loop below to
      // check.
      if (c.river && c.ground <= -1) river = v3i{x, c.ground, z};
    }
  ASSERT_TRUE(river);
  generate_at(s, {river->x, 0, river->z});
  EXPECT_EQ(*s.mapgen().surface_height(river->x, river->z), river->y);
  for (int32_t y = river->y + 1; y <= 1; ++y)
    EXPECT_EQ(name_at(s, {river->x, y, river->z}), "g:river_water") << y;
  EXPECT_EQ(name_at(s, {river->x, 2, river->z}), "air");
}

TEST(TerrainShape, CavesStayFiveBelowTheSurface) {
  auto w = gen_world({{"mg_flags", "nodecorations"}}, "21");
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  size_t columns = 0;
  for (v3i cell : {v3i{0, 0, 0}, v3i{80, 0, 80}, v3i{-80, 0, 160}}) {
    const v3i minp = generate_at(s, cell);
    // Heights down to -100 pass the filter and their five cells reach y -105, so the chunk 80
    // lower is needed too.
    generate_at(s, cell - v3i{0, 80, 0});
    for (int32_t z = minp.z; z < minp.z + 80; z += 3)
      for (int32_t x = minp.x; x < minp.x + 80; x += 3) {
        const int h = *m.surface_height(x, z);
        if (h > 40 || h < -100) continue;  // mountains may overhang; keep inside the chunks
        ++columns;
        EXPECT_NE(name_at(s, {x, h, z}), "air");
        // Covers h - 5 to h - 1; ASSERT ends the test at the first hole instead of reporting each
        // one.
        for (int32_t y = h - 5; y < h; ++y)
          ASSERT_NE(name_at(s, {x, y, z}), "air") << x << " " << y << " " << z;
      }
  }
  // Steps of 3 give 27 x 27 = 729 columns per chunk, 2187 over the three cells; the bound keeps
  // the test from passing when the height filter drops too many.
  EXPECT_GT(columns, 1000u);
}

// Mountain columns of generated chunks top out at the surface the per-column search finds:
// the cell there is terrain and every cell above it in the chunk is air.
TEST(TerrainShape, GeneratedMountainsEndAtTheSurfaceHeight) {
  auto w = gen_world({{"mg_flags", "nodecorations,nocaves"}}, "1");
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  size_t columns = 0, chunks = 0;
  for (int32_t z = -3000; z <= 3000 && chunks < 6; z += 97)
    for (int32_t x = -3000; x <= 3000 && chunks < 6; x += 97) {
      const int h = *m.surface_height(x, z);
      if (h < 45) continue;
      ++chunks;
      const v3i minp = generate_at(s, {x, h, z});
      generate_at(s, {x, h - 80, z});
      for (int32_t cz = minp.z; cz < minp.z + 80; cz += 2)
        for (int32_t cx = minp.x; cx < minp.x + 80; cx += 2) {
          const int ch = *m.surface_height(cx, cz);
          // Above the sea, inside the two chunks.
          if (ch < 2 || ch < minp.y - 80 || ch >= minp.y + 80) continue;
          ++columns;
          ASSERT_NE(name_at(s, {cx, ch, cz}), "air") << cx << " " << ch << " " << cz;
          for (int32_t y = std::max(ch + 1, minp.y - 80); y < minp.y + 80; ++y)
            ASSERT_EQ(name_at(s, {cx, y, cz}), "air") << cx << " " << y << " " << cz;
        }
    }
  EXPECT_EQ(chunks, 6u);
  EXPECT_GT(columns, 5000u);
}

}  // namespace
}  // namespace engine
