// The core pass's End and the write-back: the arrival platform, the "singlenode" world,
// which chunks are written back and how the End is lit, and the Nether and End fixes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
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

const v3i kPlatform{100, -26999, 0};

bool in_platform(v3i p) {
  return p.x >= 98 && p.x <= 102 && p.z >= -2 && p.z <= 2 && p.y >= kPlatform.y &&
         p.y <= kPlatform.y + 2;
}

TEST(VkrMapgenCoreEnd, OnlyTheChunkHoldingTheArrivalPositionBuildsThePlatform) {
  SurvivalWorld w(core_world({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  // End stone where the platform goes (pending writes of the never-generated chunk).
  for (const v3i& p : {kPlatform, v3i{98, -26998, -2}, v3i{102, -26997, 2}})
    ASSERT_TRUE(map.set_block(p, engine::Node{"vkr_end:end_stone", 0, 0}));
  // The chunk above holds the platform cells in its margin, where they are still pending
  // writes of the never-generated chunk below: it writes none of the platform.
  const v3i above = generate_at(s, {100, -26950, 0});
  ASSERT_EQ(above.y, -26992);
  const auto pending = map.pending_writes(engine::section_of(kPlatform));
  EXPECT_FALSE(pending.empty());
  for (const auto& [cell, write] : pending) EXPECT_NE(write.first, "vkr_core:obsidian") << cell;
  const v3i minp = generate_at(s, kPlatform);
  ASSERT_EQ(minp, (v3i{48, -27072, -32}));
  for (int32_t z = -4; z <= 4; ++z)
    for (int32_t y = kPlatform.y - 1; y <= kPlatform.y + 3; ++y)
      for (int32_t x = 96; x <= 104; ++x) {
        const v3i p{x, y, z};
        const std::string name = name_at(s, p);
        if (in_platform(p))
          EXPECT_EQ(name, y == kPlatform.y ? "vkr_core:obsidian" : "air")
              << x << "," << y << "," << z;
        else
          EXPECT_NE(name, "vkr_core:obsidian") << x << "," << y << "," << z;
      }
  EXPECT_EQ(count_in_chunk(s, minp, "vkr_core:obsidian"), 25);
}

struct LightCheck {
  v3i pos;
  uint8_t light;  // the light byte
};

struct SinglenodeCase {
  v3i cell;
  std::vector<std::pair<std::pair<int32_t, int32_t>, const char*>>
      layers;  // y0..y1 all of one block
  std::vector<LightCheck> light;
};

TEST(VkrMapgenCoreSinglenode, OnlyVoidBarrierAndEndLight) {
  SurvivalWorld w(core_world({{"mg_name", "singlenode"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const SinglenodeCase cases[] = {
      // No bedrock and no lava at the overworld's bottom.
      {{0, -100, 0}, {{{-112, -63}, "vkr_core:void"}, {{-62, -33}, "air"}}, {}},
      {{0, -2050, 0},
       {{{-2112, -2074}, "air"},
        {{-2073, -2062}, "vkr_core:realm_barrier"},
        {{-2061, -2033}, "vkr_core:void"}},
       {}},
      {{0, -29050, 0}, {{{-29072, -29068}, "vkr_core:void"}, {{-29067, -28993}, "air"}}, {}},
      // No platform; the open End sky reaches the lowest End chunks (light without shadow).
      {kPlatform, {{{-27072, -26993}, "air"}}, {{kPlatform, 0x0f}, {{60, -27072, 40}, 0x0f}}},
      // The upper End chunks are lit in full.
      {{0, -26900, 0},
       {{{-26912, -26833}, "air"}},
       {{{0, -26900, 0}, 0xff}, {{-32, -26833, 47}, 0xff}}},
  };
  for (const SinglenodeCase& c : cases) {
    const v3i minp = generate_at(s, c.cell);
    for (const auto& [band, block] : c.layers)
      EXPECT_EQ(count_layers(s, minp, band.first, band.second, block).other, 0)
          << block << " at " << band.first << ".." << band.second;
    for (const LightCheck& l : c.light)
      EXPECT_EQ(s.map().get_light_byte(l.pos), l.light)
          << l.pos.x << "," << l.pos.y << "," << l.pos.z;
  }
}

struct WriteBackCase {
  v3i cell;
  bool changed;  // the core pass changes the chunk's blocks or asks for light of its own
  std::vector<LightCheck> light;
};

TEST(VkrMapgenCoreWriteBack, OnlyChangedChunksAndTheLowestEndChunksAreWrittenBack) {
  SurvivalWorld w(core_world({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  // An open shaft from the top of the End chunk -26992..-26913 down into it.
  for (int32_t y = -26913; y >= -26930; --y)
    ASSERT_TRUE(s.map().set_block({0, y, 0}, engine::Node{"air", 0, 0}));
  const WriteBackCase cases[] = {
      // High in the sky nothing changes.
      {{0, 1000, 0}, false, {}},
      // The void.
      {{0, -1000, 0}, true, {}},
      // The lowest End chunks, even with no block changed: the sky above them is open.
      {{0, -26950, 0}, true, {{{0, -26930, 0}, 0x0f}}},
      {{0, -27000, 0}, true, {}},
      // The End above them, lit in full by day and night.
      {{0, -26900, 0},
       true,
       {{{0, -26900, 0}, 0xff}, {{47, -26833, -32}, 0xff}, {{-32, -26912, 10}, 0xff}}},
      {{0, -2150, 0}, true, {{{5, -2150, 5}, 0xff}}},
  };
  for (const WriteBackCase& c : cases) {
    generate_at(s, c.cell);
    // The layers are written in the chunk's generation buffer before it is lit: the chunk
    // is never read back from the map and written again.
    EXPECT_EQ(s.mapgen().last_hook_write_backs(), 0u) << "chunk at y " << c.cell.y;
    EXPECT_EQ(s.mapgen().last_local_changes() > 0 || s.mapgen().last_local_light(), c.changed)
        << "chunk at y " << c.cell.y;
    for (const LightCheck& l : c.light)
      EXPECT_EQ(s.map().get_light_byte(l.pos), l.light)
          << l.pos.x << "," << l.pos.y << "," << l.pos.z;
  }
}

// The chunk lit in full shines into the chunk below it, whichever of the two came first.
TEST(VkrMapgenCoreWriteBack, TheEndLitInFullLightsTheRowBelowItInEitherOrder) {
  const v3i below{0, -26950, 0}, lit{0, -26900, 0}, cell{0, -26913, 0};
  for (bool lit_first : {false, true}) {
    SurvivalWorld w(core_world({{"mg_name", "v7"}}));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    // An air cell at the top of the lower chunk (a pending write of it).
    ASSERT_TRUE(s.map().set_block(cell, engine::Node{"air", 0, 0}));
    generate_at(s, lit_first ? lit : below);
    generate_at(s, lit_first ? below : lit);
    // Block light 14 next to the 15 of the chunk above; no block of the End gives light.
    EXPECT_EQ(s.map().get_light_byte(cell) >> 4, 14)
        << (lit_first ? "lit in full first" : "below first");
    EXPECT_EQ(s.map().get_light_byte(cell + v3i{0, 1, 0}), 0xff);
  }
}

struct FixCase {
  v3i cell;
  std::vector<std::pair<v3i, const char*>> before;  // pending writes of the chunk
  std::vector<std::pair<v3i, const char*>> after;
  std::vector<const char*> gone;  // no cell of the chunk holds these
};

struct FixWorld {
  std::map<std::string, std::string> settings;
  std::vector<FixCase> cases;
};

TEST(VkrMapgenCoreFixes, TheNetherAndTheEndAreCleanedOfTheGeneratorsBlocks) {
  const FixWorld worlds[] = {
      {{{"mg_name", "v6"}},
       {{{0, -29050, 0},
         {{{3, -29000, 3}, "vkr_core:water_source"},
          {{4, -29000, 3}, "vkr_core:sand"},
          {{5, -29000, 3}, "vkr_core:dirt"},
          {{6, -29070, 3}, "vkr_core:water_source"},  // in the void band
          {{7, -29067, 3}, "vkr_core:sand"},          // in the solid bedrock layer
          {{8, -29000, 3}, "vkr_core:stone"}},
         {{{3, -29000, 3}, "vkr_nether:nether_lava_source"},
          {{4, -29000, 3}, "vkr_nether:soul_sand"},
          {{5, -29000, 3}, "vkr_nether:soul_sand"},
          {{6, -29070, 3}, "vkr_core:void"},
          {{7, -29067, 3}, "vkr_core:bedrock"},
          {{8, -29000, 3}, "vkr_nether:netherrack"}},
         {"vkr_core:stone", "vkr_core:water_source", "vkr_core:sand", "vkr_core:dirt"}},
        {kPlatform,
         {{{60, -27000, 3}, "vkr_core:water_source"},
          {{61, -27000, 3}, "vkr_core:sand"},
          {{62, -27000, 3}, "vkr_core:dirt"},
          {{63, -27000, 3}, "vkr_core:stone"}},
         {{{60, -27000, 3}, "air"}, {{63, -27000, 3}, "air"}, {kPlatform, "vkr_core:obsidian"}},
         {"vkr_core:stone", "vkr_core:water_source", "vkr_core:sand", "vkr_core:dirt"}}}},
      // Other generators: only water is taken out.
      {{{"mg_name", "v7"}},
       {{kPlatform,
         {{{60, -27000, 3}, "vkr_core:water_source"}, {{61, -27000, 3}, "vkr_core:sand"}},
         {{{60, -27000, 3}, "air"}, {{61, -27000, 3}, "vkr_core:sand"}},
         {"vkr_core:water_source"}},
        {{0, -29050, 0},
         {{{3, -29000, 3}, "vkr_core:water_source"}, {{4, -29000, 3}, "vkr_core:sand"}},
         {{{3, -29000, 3}, "vkr_nether:nether_lava_source"}, {{4, -29000, 3}, "vkr_core:sand"}},
         {"vkr_core:water_source"}}}},
  };
  for (const FixWorld& fw : worlds) {
    SurvivalWorld w(core_world(fw.settings));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    const std::string label = fw.settings.at("mg_name");
    for (const FixCase& c : fw.cases) {
      for (const auto& [p, block] : c.before)
        ASSERT_TRUE(s.map().set_block(p, engine::Node{block, 0, 0}));
      const v3i minp = generate_at(s, c.cell);
      for (const auto& [p, block] : c.after)
        EXPECT_EQ(name_at(s, p), block) << label << " " << p.x << "," << p.y << "," << p.z;
      for (const char* block : c.gone)
        EXPECT_EQ(count_in_chunk(s, minp, block), 0) << label << " " << block;
    }
  }
}

TEST(VkrMapgenCoreFixes, TheFixReachesIntoAGeneratedNeighbourWithinTheMargin) {
  SurvivalWorld w(core_world({{"mg_name", "v6"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  generate_at(s, {60, -29000, 0});  // x 48..127
  // Water and stone put into the neighbour after its generation, 2 cells from the border.
  ASSERT_TRUE(s.map().set_block({50, -29000, 0}, engine::Node{"vkr_core:water_source", 0, 0}));
  ASSERT_TRUE(s.map().set_block({50, -29001, 0}, engine::Node{"vkr_core:stone", 0, 0}));
  ASSERT_TRUE(s.map().set_block({70, -29001, 0},
                                engine::Node{"vkr_core:stone", 0, 0}));  // beyond the margin
  generate_at(s, {0, -29000, 0});
  EXPECT_EQ(name_at(s, {50, -29000, 0}), "vkr_nether:nether_lava_source");
  EXPECT_EQ(name_at(s, {50, -29001, 0}), "vkr_nether:netherrack");
  EXPECT_EQ(name_at(s, {70, -29001, 0}), "vkr_core:stone");
}

TEST(VkrMapgenCoreFixes, TheFixSearchesTheWholeBufferOfTheLargestChunks) {
  // Chunks of 9 sections: a buffer box of 176 cells a side, more than one search may cover.
  SurvivalWorld w(core_world({{"mg_name", "v6"}, {"chunksize", "9"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  ASSERT_EQ(s.mapgen().params().chunk_cells(), 144);
  ASSERT_TRUE(s.map().set_block({3, -29000, 3}, engine::Node{"vkr_core:water_source", 0, 0}));
  const v3i minp = generate_at(s, {3, -29000, 3});
  EXPECT_EQ(name_at(s, {3, -29000, 3}), "vkr_nether:nether_lava_source");
  EXPECT_EQ(count_in_chunk(s, minp, "vkr_core:stone"), 0);
  EXPECT_FALSE(w.world().logged("more than"));
}

TEST(VkrMapgenCoreLoad, BlocksNotRegisteredStandForAirAndAreLogged) {
  // Only the basic materials are loaded: no Nether, End or cocoa blocks.
  SurvivalWorld w(testing::up_to("vkr_core"));
  ASSERT_TRUE(w.ok());
  engine::Registry& reg = w.server().registry();
  ASSERT_EQ(reg.block("vkr_nether:netherrack"), nullptr);
  const CoreBlockIds b = look_up_core_block_ids(w.game());
  for (engine::ContentId id :
       {b.netherrack, b.soul_sand, b.nether_lava, b.end_stone, b.cocoa_1, b.cocoa_3, b.air})
    EXPECT_EQ(id, engine::kIdAir);
  EXPECT_EQ(b.bedrock, reg.content_id("vkr_core:bedrock"));
  EXPECT_EQ(b.void_block, reg.content_id("vkr_core:void"));
  EXPECT_NE(b.void_block, engine::kIdAir);
  EXPECT_TRUE(w.world().logged("[vkr_mapgen_core] no block vkr_nether:netherrack is registered"));
  EXPECT_TRUE(w.world().logged("[vkr_mapgen_core] no block vkr_cocoas:cocoa_2 is registered"));
  EXPECT_FALSE(w.world().logged("no block vkr_core:bedrock"));
}

}  // namespace
}  // namespace survival
