// The core pass's layers in generated chunks: the void and the realm barrier, rough and
// flat bedrock, the flat Nether's open band and the lava seas; and set_layers itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survival/MAPGEN/vkr_mapgen_core/core_pass_test_support.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"

namespace survival {
namespace {

using core_pass_testing::core_world;
using core_pass_testing::count_in_chunk;
using core_pass_testing::count_layers;
using engine::v3i;
using engine::testing::generate_at;
using engine::testing::name_at;
using testing::SurvivalWorld;

// A band of heights of one chunk that holds one block in every cell.
struct Layers {
  int32_t y0, y1;
  const char* block;
};

struct ChunkLayers {
  v3i cell;  // a cell of the chunk to generate
  std::vector<Layers> layers;
};

void expect_layers(SurvivalWorld& w, const std::vector<ChunkLayers>& cases) {
  engine::Server& s = w.server();
  for (const ChunkLayers& c : cases) {
    const v3i minp = generate_at(s, c.cell);
    for (const Layers& l : c.layers) {
      const auto n = count_layers(s, minp, l.y0, l.y1, l.block);
      EXPECT_EQ(n.other, 0) << l.block << " at " << l.y0 << ".." << l.y1 << " in the chunk at y "
                            << minp.y;
      EXPECT_GT(n.holding, 0) << l.block << " at " << l.y0 << ".." << l.y1;
    }
  }
}

TEST(VkrMapgenCorePass, VoidAndRealmBarrierOfANormalWorld) {
  SurvivalWorld w(core_world({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  expect_layers(w,
                {
                    // Wholly below the Nether.
                    {{0, -29100, 0}, {{-29152, -29073, "vkr_core:void"}}},
                    // Below the overworld, down to the realm barrier.
                    {{0, -100, 0}, {{-112, -63, "vkr_core:void"}}},
                    {{0, -1000, 0}, {{-1072, -993, "vkr_core:void"}}},
                    {{0, -2050, 0},
                     {{-2061, -2033, "vkr_core:void"}, {-2073, -2062, "vkr_core:realm_barrier"}}},
                });
  engine::Server& s = w.server();
  // The End below the barrier is no void, and neither is the bedrock floor.
  EXPECT_EQ(count_layers(s, {-32, -2112, -32}, -2112, -2074, "vkr_core:void").holding, 0);
  EXPECT_EQ(count_layers(s, {-32, -112, -32}, -62, -62, "vkr_core:bedrock").other, 0);
}

struct BedrockRow {
  int32_t y;
  double share;  // of the cells that are bedrock
};

struct BedrockCase {
  int32_t chunk_y;  // a height inside the chunks
  std::vector<BedrockRow> rows;
};

TEST(VkrMapgenCorePass, RoughBedrockThinsOutTowardTheInside) {
  SurvivalWorld w(core_world({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const BedrockCase cases[] = {
      {-100, {{-63, 0}, {-62, 1}, {-61, 0.9}, {-60, 0.75}, {-59, 2.0 / 3}, {-58, 0.5}, {-57, 0}}},
      {-29050,
       {{-29068, 0},
        {-29067, 1},
        {-29066, 0.9},
        {-29065, 0.75},
        {-29064, 2.0 / 3},
        {-29063, 0.5},
        {-29062, 0}}},
      {-28950,
       {{-28944, 0},
        {-28943, 0.5},
        {-28942, 2.0 / 3},
        {-28941, 0.75},
        {-28940, 0.9},
        {-28939, 1},
        {-28938, 0}}},
  };
  for (const BedrockCase& c : cases) {
    // Two chunks side by side: 12 800 cells per layer.
    const v3i a = generate_at(s, {0, c.chunk_y, 0});
    const v3i b = generate_at(s, {80, c.chunk_y, 0});
    for (const BedrockRow& row : c.rows) {
      const auto na = count_layers(s, a, row.y, row.y, "vkr_core:bedrock");
      const auto nb = count_layers(s, b, row.y, row.y, "vkr_core:bedrock");
      const double share = static_cast<double>(na.holding + nb.holding) /
                           static_cast<double>(na.holding + na.other + nb.holding + nb.other);
      if (row.share == 0 || row.share == 1)
        EXPECT_EQ(share, row.share) << "y " << row.y;
      else
        EXPECT_NEAR(share, row.share, 0.04) << "y " << row.y;
    }
  }
}

TEST(VkrMapgenCorePass, ClassicSuperflatHasOneBedrockLayerAndNoLavaSeas) {
  SurvivalWorld w(core_world({{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}));
  ASSERT_TRUE(w.ok());
  expect_layers(w,
                {
                    {{0, 0, 0}, {{5, 5, "vkr_core:bedrock"}, {-32, 4, "vkr_core:void"}}},
                    {{0, -2000, 0},
                     {{-1994, -1953, "vkr_core:void"}, {-2006, -1995, "vkr_core:realm_barrier"}}},
                    {{0, -29050, 0},
                     {{-29072, -29068, "vkr_core:void"},
                      {-29067, -29067, "vkr_core:bedrock"},
                      {-29063, -29015, "air"}}},
                    {{0, -28950, 0}, {{-28939, -28939, "vkr_core:bedrock"}}},
                });
  engine::Server& s = w.server();
  const v3i overworld{-32, -32, -32}, nether{-32, -29072, -32}, roof{-32, -28992, -32};
  EXPECT_EQ(count_layers(s, overworld, 6, 47, "vkr_core:bedrock").holding, 0);
  EXPECT_EQ(count_layers(s, nether, -29066, -29064, "vkr_core:bedrock").holding, 0);
  EXPECT_EQ(count_layers(s, roof, -28940, -28940, "vkr_core:bedrock").holding, 0);
  for (const v3i& minp : {overworld, nether, roof}) {
    EXPECT_EQ(count_in_chunk(s, minp, "vkr_core:lava_source"), 0);
    EXPECT_EQ(count_in_chunk(s, minp, "vkr_nether:nether_lava_source"), 0);
  }
}

TEST(VkrMapgenCorePass, PlainFlatNetherIsOpenOverALavaSea) {
  SurvivalWorld w(core_world({{"mg_name", "flat"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  // Caves that the lava sea reaches and one it does not (pending writes of the chunk).
  for (int32_t y : {-29037, -29036, -29035})
    ASSERT_TRUE(map.set_block({5, y, 5}, engine::Node{"air", 0, 0}));
  expect_layers(w, {
                       {{0, -29050, 0}, {{-29032, -28993, "air"}}},
                       {{0, -28950, 0}, {{-28992, -28984, "air"}}},
                   });
  EXPECT_EQ(name_at(s, {5, -29037, 5}), "vkr_nether:nether_lava_source");
  EXPECT_EQ(name_at(s, {5, -29036, 5}), "vkr_nether:nether_lava_source");
  EXPECT_EQ(name_at(s, {5, -29035, 5}), "air");
  // Every cave of the sea's band is full of lava; above the open band the generator's
  // terrain stays.
  const v3i nether{-32, -29072, -32};
  EXPECT_EQ(count_layers(s, nether, -29067, -29036, "air").holding, 0);
  EXPECT_GT(count_layers(s, {-32, -28992, -32}, -28983, -28983, "vkr_core:stone").holding, 0);
}

TEST(VkrMapgenCorePass, OverworldLavaFillsCavesUpToTenAboveTheBottomMarginIncluded) {
  SurvivalWorld w(core_world({{"mg_name", "flat"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  const engine::Node air{"air", 0, 0};
  // The neighbour at x 48..127 first; then caves in it, inside the next chunk's margin.
  generate_at(s, {60, -100, 0});
  ASSERT_TRUE(map.set_block({50, -52, 0}, air));
  ASSERT_TRUE(map.set_block({50, -51, 0}, air));
  // Caves in the chunk itself (pending writes, which the generator keeps).
  ASSERT_TRUE(map.set_block({0, -52, 0}, air));
  ASSERT_TRUE(map.set_block({0, -51, 0}, air));
  const v3i minp = generate_at(s, {0, -100, 0});
  ASSERT_EQ(minp, (v3i{-32, -112, -32}));
  for (const v3i& p : {v3i{0, -52, 0}, v3i{50, -52, 0}})
    EXPECT_EQ(name_at(s, p), "vkr_core:lava_source") << p.x;
  for (const v3i& p : {v3i{0, -51, 0}, v3i{50, -51, 0}}) EXPECT_EQ(name_at(s, p), "air") << p.x;
  EXPECT_EQ(count_layers(s, minp, -62, -52, "air").holding, 0);
  EXPECT_GT(count_layers(s, minp, -62, -52, "vkr_core:lava_source").holding, 0);
}

// set_layers over a small hand-made box: the three kinds of check and a band that misses.
TEST(VkrMapgenCorePass, SetLayersWritesTheBandOfTheBoxThatPassesTheCheck) {
  SurvivalWorld w(core_world({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  VkrMapgenCore& core = *w.game().vkr_mapgen_core;
  constexpr engine::ContentId kA = 100, kB = 101, kC = 102;
  core.area = BufferArea{{0, 0, 0}, {3, 3, 3}};
  core.block_ids.assign(64, kA);
  core.block_ids[core.area.index(1, 1, 1)] = kB;
  // A band that misses the box changes nothing and hands the flag back.
  EXPECT_FALSE(core.set_layers(kC, {}, 4, 9, {0, 0, 0}, {3, 3, 3}, false));
  EXPECT_TRUE(core.set_layers(kC, {}, 4, 9, {0, 0, 0}, {3, 3, 3}, true));
  // A check id that no cell holds: nothing written.
  EXPECT_FALSE(core.set_layers(kC, kC, 0, 3, {0, 0, 0}, {3, 3, 3}, false));
  // The id check writes the one cell holding it.
  EXPECT_TRUE(core.set_layers(kC, kB, 0, 3, {0, 0, 0}, {3, 3, 3}, false));
  EXPECT_EQ(core.block_ids[core.area.index(1, 1, 1)], kC);
  // A test function sees positions; it takes the cells with x = z here.
  std::vector<v3i> seen;
  const CellTest diagonal = [&](v3i p, engine::ContentId) {
    seen.push_back(p);
    return p.x == p.z;
  };
  EXPECT_TRUE(core.set_layers(kB, diagonal, 2, 2, {0, 0, 0}, {3, 3, 3}, false));
  EXPECT_EQ(seen.size(), 16u);  // the band's one layer, over the whole box in x and z
  int written = 0;
  for (int32_t z = 0; z < 4; ++z)
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        const bool want = y == 2 && x == z;
        written += want;
        EXPECT_EQ(core.block_ids[core.area.index(x, y, z)] == kB, want) << x << y << z;
      }
  EXPECT_EQ(written, 4);
  // Without a check the band is written whatever it held: rows 0..1 of the box.
  EXPECT_TRUE(core.set_layers(kA, {}, -5, 1, {0, 0, 0}, {3, 3, 3}, false));
  EXPECT_EQ(core.block_ids[core.area.index(1, 1, 1)], kA);
  EXPECT_EQ(core.block_ids[core.area.index(3, 2, 3)], kB);
}

}  // namespace
}  // namespace survival
