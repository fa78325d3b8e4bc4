// The generation hooks: their arguments and order, the shared buffer with the engine's
// output and its write-back, failing hooks, no generation from inside a hook, the
// every-load rules after the hooks, the liquids queued to flow, and a joined player's
// surroundings generated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/players/players.h"
#include "engine/server/rules.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/area_loader.h"

namespace engine {
namespace {

using testing::gen_world;
using testing::generate_at;
using testing::name_at;

// The first hook changes the shared buffer and writes it back; the second, registered after it,
// must meet the same object and see the change in both the buffer and the map.
TEST(GenerationHooks, HooksShareTheBufferAndItsWriteBackReachesTheMap) {
  auto w = gen_world({}, "9");
  Server& s = w->server();
  Map& map = s.map();
  Mapgen& m = s.mapgen();
  std::vector<std::string> order;
  // The chunk spans -32 ... 47 and its buffer -48 ... 63, so x = -40 lies in the buffer but
  // outside the chunk.
  const v3i inside{1, 2, 3}, margin{-40, 2, 3};  // margin: a never-generated neighbour
  VoxelBuffer* first_buffer = nullptr;
  s.hooks().generated.push_back([&](v3i minp, v3i maxp, uint32_t seed) {
    order.push_back("first");
    EXPECT_EQ(minp, (v3i{-32, -32, -32}));
    EXPECT_EQ(maxp, (v3i{47, 47, 47}));
    EXPECT_EQ(seed, m.chunk_seed(minp));
    GenerationContext* ctx = m.generation_context();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->emin(), (minp - v3i{16, 16, 16}));
    EXPECT_EQ(ctx->emax(), (maxp + v3i{16, 16, 16}));
    VoxelBuffer& buf = ctx->buffer();
    first_buffer = &buf;
    EXPECT_EQ(buf.emin(), ctx->emin());
    // The engine's output: the buffer holds what the map holds.
    for (int32_t z = minp.z; z <= maxp.z; z += 7)
      for (int32_t y = minp.y; y <= maxp.y; y += 7)
        for (int32_t x = minp.x; x <= maxp.x; x += 7)
          ASSERT_EQ(buf.get_id_at({x, y, z}), map.get_id({x, y, z}));
    // Reading the box does not generate the neighbour: its cells come back as "ignore", yet they
    // can still be set.
    EXPECT_EQ(buf.get_block_at(margin).name, "ignore");
    buf.set_block_at(inside, Node{"g:marker", 0, 0});
    buf.set_block_at(margin, Node{"g:marker", 0, 0});
    // The count is of changed cells, not of the buffer's size: one inside the chunk and one in the
    // margin.
    EXPECT_EQ(buf.write_back(), 2u);
    EXPECT_EQ(map.get_block(inside).name, "g:marker");
    // The margin cell of the never-generated neighbour became a pending write.
    const auto pending = map.pending_writes(section_of(margin));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].second.first, "g:marker");
  });
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    order.push_back("second");
    VoxelBuffer& buf = m.generation_context()->buffer();
    EXPECT_EQ(&buf, first_buffer);
    EXPECT_EQ(buf.get_block_at(inside).name, "g:marker");
    EXPECT_EQ(map.get_block(inside).name, "g:marker");
  });
  generate_at(s, {0, 0, 0});
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  // The context is gone once generation ends, which is why first_buffer is compared only inside a
  // hook.
  EXPECT_EQ(m.generation_context(), nullptr);
  EXPECT_EQ(name_at(s, inside), "g:marker");
}

// An exception from one hook must stop neither the hooks after it nor the chunk, which still ends
// up loaded in the map.
TEST(GenerationHooks, AFailingHookIsLoggedAndTheNextOneRuns) {
  auto w = gen_world({}, "9");
  Server& s = w->server();
  bool second = false;
  s.hooks().generated.push_back(
      [](v3i, v3i, uint32_t) { throw std::runtime_error("broken hook"); });
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) { second = true; });
  generate_at(s, {0, 0, 0});
  EXPECT_TRUE(second);
  // The error names the chunk by its lowest corner, here -32 on each axis, followed by the
  // exception's text.
  EXPECT_TRUE(w->logged("(-32,-32,-32): broken hook", LogLevel::Error));
  EXPECT_NE(s.map().loaded_section({0, 0, 0}), nullptr);
}

// While a chunk is being generated, a hook may write to any place on the map, but asking for
// another section's generation is refused and gives null.
TEST(GenerationHooks, HooksSetBlocksOnTheMapButGenerateNothing) {
  auto w = gen_world({}, "9");
  Server& s = w->server();
  Map& map = s.map();
  // With chunks 80 cells wide starting at -32, x = 500 falls in the chunk 448 ... 527, far from
  // the one generated first.
  const v3i far{500, 0, 500};
  s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) {
    // The hook also runs when the far chunk is generated below; without this return its checks
    // would fail there.
    if (minp != v3i{-32, -32, -32}) return;
    EXPECT_TRUE(s.mapgen().generating());
    // The section is already loaded while the hooks run, but it is marked as generated only after
    // them.
    EXPECT_FALSE(map.loaded_section({0, 0, 0})->generated);
    EXPECT_EQ(map.prepare_section(section_of(far)), nullptr);  // never re-entrant
    EXPECT_TRUE(map.set_block(far, Node{"g:marker", 0, 0}));   // a pending write
    EXPECT_TRUE(map.set_block({0, 0, 0}, Node{"g:clay", 0, 0}));
  });
  generate_at(s, {0, 0, 0});
  EXPECT_TRUE(w->logged("refused: another chunk is being generated", LogLevel::Error));
  EXPECT_TRUE(map.loaded_section({0, 0, 0})->generated);
  EXPECT_EQ(name_at(s, {0, 0, 0}), "g:clay");
  // The pending write alone does not bring the far section into being; generating its chunk next
  // puts the marker in place.
  EXPECT_EQ(map.section_state(section_of(far)), SectionState::NeverGenerated);
  generate_at(s, far);
  EXPECT_EQ(name_at(s, far), "g:marker");
}

TEST(GenerationHooks, EveryLoadRulesRunAfterTheHooks) {
  // Declared before the world, so it outlives the server whose rule holds a reference to it.
  std::vector<v3i> seen;
  auto w = gen_world({}, "9", [&](Server& s) {
    LoadRule rule;
    rule.name = "g:see_markers";
    rule.nodes = {"g:marker"};
    rule.run_at_every_load = true;
    rule.action = [&](v3i pos, const Node&, double) { seen.push_back(pos); };
    s.rules().register_load_rule(rule);
  });
  Server& s = w->server();
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    EXPECT_TRUE(seen.empty());
    s.map().set_block({5, 5, 5}, Node{"g:marker", 0, 0});
  });
  generate_at(s, {0, 0, 0});
  // The rule finds a block that only the hook placed, and exactly once, so it must have run after
  // the hook.
  EXPECT_EQ(seen, (std::vector<v3i>{{5, 5, 5}}));
}

// The count belongs to the chunk generated last: 2 for the upper chunk, then back to 0 for the
// lower one rather than a running total.
TEST(GenerationHooks, TheWriteBacksOfTheLastChunksHooksAreCounted) {
  auto w = gen_world({}, "9");
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  // Hooks of the chunk at y 48 write the buffer back twice, the others never take it.
  s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) {
    // The chunk holding y = 60 spans 48 ... 127, so only the first generate_at below gets past
    // this line.
    if (minp.y != 48) return;
    VoxelBuffer& buf = m.generation_context()->buffer();
    // Nothing has been changed yet, but the call still counts; the second one carries the marker.
    buf.write_back();
    buf.set_block_at(minp, Node{"g:marker", 0, 0});
    buf.write_back();
  });
  // Taking the buffer without writing it back must leave the count alone, in both chunks.
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) { m.generation_context()->buffer(); });
  generate_at(s, {0, 60, 0});
  EXPECT_EQ(m.last_hook_write_backs(), 2u);
  generate_at(s, {0, 0, 0});
  EXPECT_EQ(m.last_hook_write_backs(), 0u);
  EXPECT_EQ(name_at(s, {-32, 48, -32}), "g:marker");
}

// Each chunk's hooks get the buffer read anew from the map: what the hooks of the chunk
// before left in theirs without writing it back (blocks, set_light floors) is gone.
TEST(GenerationHooks, EachChunksBufferIsReadAnewFromTheMap) {
  auto w = gen_world({}, "9");
  Server& s = w->server();
  Map& map = s.map();
  Mapgen& m = s.mapgen();
  // The two buffers span y -48 ... 63 and 32 ... 143, so y = 40 is in both; the cell itself
  // belongs to the lower chunk.
  const v3i shared{0, 40, 0};  // in the buffers of the chunks at y -32 and y 48
  std::vector<std::string> seen;
  s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) {
    GenerationContext* ctx = m.generation_context();
    VoxelBuffer& buf = ctx->buffer();
    EXPECT_EQ(buf.emin(), ctx->emin());
    EXPECT_EQ(buf.emax(), ctx->emax());
    EXPECT_EQ(buf.write_back_calls(), 0u);
    // The lower chunk's hook leaves a light floor on this cell, which would show here if the old
    // buffer's state were carried over.
    EXPECT_FALSE(buf.light_floor(buf.index(shared)));
    EXPECT_EQ(buf.get_block_at(shared).name, map.get_block(shared).name);
    seen.push_back(buf.get_block_at(shared).name);
    // Only the lower chunk, generated first, leaves something behind; the upper one just looks.
    if (minp.y != -32) return;
    buf.set_block_at(shared, Node{"g:marker", 0, 0});
    buf.set_light(LightLevels{15, 15}, shared, shared);
    buf.write_back();
    buf.set_block_at(shared, Node{"air", 0, 0});  // not written back
    buf.set_light(LightLevels{3, 3}, shared, shared);
  });
  generate_at(s, {0, 0, 0});
  generate_at(s, {0, 60, 0});
  ASSERT_EQ(seen.size(), 2u);
  // The upper chunk sees the marker that was written back, not the "air" left in the old buffer.
  // The first entry is whatever the terrain holds there, so it is not checked.
  EXPECT_EQ(seen[1], "g:marker");
  EXPECT_EQ(name_at(s, shared), "g:marker");
}

// The ground lies at y -5 with water above it, and an air cell at y -2 gives the water around it
// somewhere to flow.
TEST(GenerationHooks, LiquidsThatCanFlowAreQueued) {
  auto w = gen_world({{"mg_name", "flat"}, {"mgflat_ground_level", "-5"}, {"mg_flags", "nocaves"}});
  Server& s = w->server();
  std::vector<v3i> queued;
  // Records the cells handed over for flowing, so that the test can compare them.
  s.map().voxel_hooks().queue_liquids = [&](const std::vector<v3i>& cells) {
    queued.insert(queued.end(), cells.begin(), cells.end());
  };
  // The chunk does not exist yet, so this write waits and is applied when the chunk is generated.
  ASSERT_TRUE(s.map().set_block({3, -2, 3}, Node{"air", 0, 0}));  // a hole in the water
  generate_at(s, {0, 0, 0});
  std::sort(queued.begin(), queued.end());
  // The four cells beside the hole and the one above it; the cell below, {3, -3, 3}, is not
  // expected.
  std::vector<v3i> want = {{3, -2, 2}, {2, -2, 3}, {4, -2, 3}, {3, -1, 3}, {3, -2, 4}};
  std::sort(want.begin(), want.end());
  // Both lists are sorted because the order of queueing does not matter, but a cell queued twice
  // would still fail the comparison.
  EXPECT_EQ(queued, want);
}

TEST(GenerationHooks, LiquidsThatTheHooksLetFlowAreQueued) {
  // An ordinary hook changes the new chunk in the map: what can flow afterwards is queued.
  struct Case {
    const char* what;
    v3i cell;
    const char* block;
    std::vector<v3i> want;
  };
  const Case cases[] = {
      {"water poured into the air", {3, 10, 3}, "g:water", {{3, 10, 3}}},
      {"a hole dug in the water",
       {3, -2, 3},
       "air",
       {{3, -2, 2}, {2, -2, 3}, {4, -2, 3}, {3, -1, 3}, {3, -2, 4}}},
      // The water beside the hole on the other side of the section face was found with no
      // room by the worker; it has room now.
      {"a hole dug in the water at a section's face",
       {16, -2, 3},
       "air",
       {{16, -2, 2}, {15, -2, 3}, {17, -2, 3}, {16, -1, 3}, {16, -2, 4}}},
      {"a hole dug in the water at a section's face across z",
       {3, -2, 16},
       "air",
       {{3, -2, 15}, {2, -2, 16}, {4, -2, 16}, {3, -1, 16}, {3, -2, 17}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w =
        gen_world({{"mg_name", "flat"}, {"mgflat_ground_level", "-5"}, {"mg_flags", "nocaves"}},
                  "1", [&](Server& s) {
                    s.hooks().generated.push_back([&s, &c](v3i, v3i, uint32_t) {
                      s.map().set_block(c.cell, Node{c.block, 0, 0});
                    });
                  });
    Server& s = w->server();
    std::vector<v3i> queued;
    s.map().voxel_hooks().queue_liquids = [&](const std::vector<v3i>& cells) {
      queued.insert(queued.end(), cells.begin(), cells.end());
    };
    generate_at(s, {0, 0, 0});
    ASSERT_EQ(name_at(s, c.cell), c.block);
    std::sort(queued.begin(), queued.end());
    std::vector<v3i> want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(queued, want);
  }
}

TEST(GenerationHooks, LiquidsThatWritesOfChunksGeneratedTogetherLetFlowAreQueued) {
  // Two chunks generated together: the first one's hook writes into the second after the
  // second read the map, and the write goes in over the second's output. What can flow
  // afterwards is queued, whatever the number of workers, and also without light (no relight
  // then touches the section after the write).
  struct Case {
    const char* what;
    v3i cell;
    const char* block;
    std::vector<v3i> want;
  };
  const Case cases[] = {
      {"water poured into the air", {52, 10, 3}, "g:water", {{52, 10, 3}}},
      {"a hole dug in the water",
       {52, -2, 3},
       "air",
       {{52, -2, 2}, {51, -2, 3}, {53, -2, 3}, {52, -1, 3}, {52, -2, 4}}},
      // The water beside the hole in the section across the face was found with no room by
      // the worker.
      {"a hole dug in the water at a section's face",
       {64, -2, 3},
       "air",
       {{64, -2, 2}, {63, -2, 3}, {65, -2, 3}, {64, -1, 3}, {64, -2, 4}}},
  };
  for (const char* flags : {"nocaves", "nocaves,nolight"})
    for (const char* threads : {"0", "2"})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", worker threads " + threads + ", " + flags);
        auto w = gen_world({{"mg_name", "flat"},
                            {"mgflat_ground_level", "-5"},
                            {"mg_flags", flags},
                            {"mapgen_threads", threads}},
                           "1", [&c](Server& s) {
                             s.hooks().generated.push_back([&s, &c](v3i minp, v3i, uint32_t) {
                               if (minp.x == -32) s.map().set_block(c.cell, Node{c.block, 0, 0});
                             });
                           });
        Server& s = w->server();
        std::vector<v3i> queued;
        s.map().voxel_hooks().queue_liquids = [&](const std::vector<v3i>& cells) {
          queued.insert(queued.end(), cells.begin(), cells.end());
        };
        s.mapgen().generate_sections({section_of(v3i{0, 0, 0}), section_of(c.cell)});
        ASSERT_EQ(s.mapgen().chunk_min(c.cell), (v3i{48, -32, -32}));
        ASSERT_EQ(name_at(s, c.cell), c.block);
        std::sort(queued.begin(), queued.end());
        std::vector<v3i> want = c.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(queued, want);
      }
}

// Generation works by chunk and area loading by section, so one generated section makes its
// neighbours in the chunk available too.
TEST(GenerationHooks, AreaLoadingGeneratesAWholeChunkAtItsFirstSection) {
  auto w = gen_world({}, "3");
  Server& s = w->server();
  int hooks = 0;
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) { ++hooks; });
  std::map<AreaOutcome, int> outcomes;
  // Two sections of the same chunk, then one of the next chunk up.
  ASSERT_TRUE(s.area_loader().prepare_area_now(
      {0, 0, 0}, {16, 0, 0}, [&](v3i, AreaOutcome o, int64_t) { ++outcomes[o]; }));
  // The section at x 0 triggers the generation, and the one at x 16 is then found in memory.
  EXPECT_EQ(outcomes[AreaOutcome::Generated], 1);
  EXPECT_EQ(outcomes[AreaOutcome::FromMemory], 1);
  ASSERT_TRUE(s.area_loader().prepare_area_now({0, 60, 0}, {0, 60, 0}));
  // Three sections were asked for, but the hooks ran once per chunk: y 0 and y 60 lie in two
  // chunks.
  EXPECT_EQ(hooks, 2);
}

TEST(GenerationHooks, AJoinedPlayerHasTheAreaAroundGenerated) {
  auto w = gen_world({}, "3");
  Server& s = w->server();
  Player& p = testing::join(*w, "ana");
  const v3f pos = p.get_pos();
  const v3i cell = cell_of(pos);
  // Placed on the surface of a suitable column.
  const std::optional<int> level = s.mapgen().spawn_level(cell.x, cell.z);
  ASSERT_TRUE(level);
  EXPECT_EQ(cell.y, *level);
  // The keep range's chunks come in over the steps (background generation).
  w->step(3);
  for (int k = 0; k < 1000 && s.mapgen().queued_chunks() > 0; ++k) {
    s.mapgen().wait_for_workers();
    w->step();
  }
  EXPECT_EQ(s.mapgen().queued_chunks(), 0u);
  for (v3i d : {v3i{0, 0, 0}, v3i{1, 0, 0}, v3i{0, -1, 0}, v3i{0, 1, -1}}) {
    const Section* sec = s.map().loaded_section(section_of(cell) + d);
    ASSERT_NE(sec, nullptr);
    EXPECT_TRUE(sec->generated);
  }
  EXPECT_NE(name_at(s, cell - v3i{0, 1, 0}), "air");
  EXPECT_EQ(name_at(s, cell), "air");
}

}  // namespace
}  // namespace engine
