// Chunks generated together on worker threads: the same chunks whatever the number of
// threads, in either order of asking; the hooks on the calling thread in the order the
// chunks were asked for; what a chunk leaves in a neighbour generated with it kept; no
// second batch from inside a hook; the thread count setting; chunks queued for generation in
// the background.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cpu_count.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/mapgen/worker_pool.h"
#include "engine/world/light.h"

namespace engine {
namespace {

using testing::chunk_digest;
using testing::gen_world;

// Plants and an ore ("v6" adds its trees, which spill over chunk borders).
void contents(Server& s) {
  DecorationDef plant;
  plant.type = DecorationType::Simple;
  plant.place_on = {"g:grass"};
  plant.fill_ratio = 0.05;
  plant.blocks = {"g:plant"};
  s.mapgen().register_decoration(plant);
  OreDef ore;
  ore.type = OreType::Scatter;
  ore.ore = "g:ore";
  ore.hosts = {"g:stone"};
  ore.rarity = 500;
  ore.per_cluster = 4;
  ore.cluster_size = 3;
  ore.y_min = -200;
  ore.y_max = 100;
  s.mapgen().register_ore(ore);
}

// Sections of a 3 x 2 x 3 block of chunks, row by row, and the same block last first.
std::vector<v3i> block_of_chunks(int32_t n, bool reversed) {
  std::vector<v3i> out;
  for (int32_t z = -1; z <= 1; ++z)
    for (int32_t y = -1; y <= 0; ++y)
      for (int32_t x = -1; x <= 1; ++x) out.push_back(section_of({x * n, y * n, z * n}));
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

TEST(WorkerGeneration, ThreadCountsGiveTheSameChunksInEitherOrder) {
  for (const char* generator : {"terrain", "flat", "v6"})
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(generator) + (reversed ? ", last first" : ", row by row"));
      std::vector<uint64_t> digests[2];
      int k = 0;
      for (const char* threads : {"0", "3"}) {
        // Chunks of 2 x 2 x 2 sections keep the test quick.
        auto w =
            gen_world({{"mg_name", generator}, {"mapgen_threads", threads}, {"chunksize", "2"}},
                      "77", contents);
        Server& s = w->server();
        const std::vector<v3i> order = block_of_chunks(s.mapgen().params().chunk_cells(), reversed);
        EXPECT_TRUE(s.map().prepare_sections(order));
        ASSERT_EQ(s.mapgen().params().chunk_cells(), 32);
        for (const v3i& sp : order) {
          digests[k].push_back(chunk_digest(s, s.mapgen().chunk_min(section_origin(sp))));
          ASSERT_NE(digests[k].back(), 0u);
        }
        ++k;
      }
      EXPECT_EQ(digests[0], digests[1]);
    }
}

TEST(WorkerGeneration, HooksRunOnTheCallingThreadInTheOrderAsked) {
  auto w = gen_world({{"mapgen_threads", "3"}}, "5", contents);
  Server& s = w->server();
  std::vector<v3i> hooked;
  bool other_thread = false;
  const std::thread::id me = std::this_thread::get_id();
  s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) {
    hooked.push_back(minp);
    other_thread |= std::this_thread::get_id() != me;
    // Never re-entrant: a batch asked for from a hook is refused.
    s.mapgen().generate_sections({section_of({4000, 0, 0}), section_of({5000, 0, 0})});
  });
  // Chunks far apart and neighbours, and a
  // second section of a chunk already in the list.
  const std::vector<v3i> order = {section_of({800, 0, 0}),  section_of({0, 0, 0}),
                                  section_of({-800, 0, 0}), section_of({80, 0, 0}),
                                  section_of({10, 20, 30}), section_of({0, 0, 800})};
  EXPECT_TRUE(s.map().prepare_sections(order));
  const std::vector<v3i> expected = {{800, 0, 0}, {0, 0, 0}, {-800, 0, 0}, {80, 0, 0}, {0, 0, 800}};
  std::vector<v3i> expected_minp;
  for (v3i p : expected) expected_minp.push_back(s.mapgen().chunk_min(p));
  EXPECT_EQ(hooked, expected_minp);
  EXPECT_FALSE(other_thread);
  EXPECT_EQ(s.map().loaded_section(section_of({4000, 0, 0})), nullptr);
}

TEST(WorkerGeneration, WritesIntoANeighbourGeneratedInTheSameGroupAreKept) {
  for (const char* threads : {"0", "3"}) {
    SCOPED_TRACE(threads);
    auto w = gen_world({{"mapgen_threads", threads}}, "5", contents);
    Server& s = w->server();
    const v3i first = s.mapgen().chunk_min({0, 0, 0});
    const v3i into{first.x + 85, 3, 4};  // in the margin, inside the next chunk along x
    s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) {
      if (minp != first) return;
      VoxelBuffer& buf = s.mapgen().generation_context()->buffer();
      buf.set_block_at(into, Node{"g:marker", 0, 0});
      buf.write_back();
    });
    EXPECT_TRUE(s.map().prepare_sections({section_of({0, 0, 0}), section_of(into)}));
    EXPECT_EQ(testing::name_at(s, into), "g:marker");
  }
}

// A chunk lit on a worker sees the map over its top as it stood before its group, even
// when a chunk of the group above it is already in the map (and changed by its hook) by
// then: the workers never read the live map.
TEST(WorkerGeneration, AChunkIsLitFromTheMapAsItStoodBeforeItsGroup) {
  std::vector<uint64_t> digests;
  for (const char* threads : {"0", "3"}) {
    SCOPED_TRACE(threads);
    auto w = gen_world({{"mg_name", "flat"}, {"mapgen_threads", threads}, {"chunksize", "2"}}, "9",
                       contents);
    Server& s = w->server();
    const int32_t n = s.mapgen().params().chunk_cells();
    const v3i lower = s.mapgen().chunk_min({0, 20, 0});
    const v3i upper = lower + v3i{0, n, 0};
    // The upper chunk is asked for first; the lower one last, so that its passes run after
    // the upper chunk's hook has roofed it over.
    std::vector<v3i> order = {section_of(upper)};
    for (int32_t k = 1; k <= 6; ++k) order.push_back(section_of({k * 10 * n, 20, 0}));
    order.push_back(section_of(lower));
    const int32_t roof = lower.y + n + 16;  // just over the lower chunk's buffer
    const ContentId stone = s.registry().content_id("g:stone");
    s.hooks().generated.push_back([&, stone](v3i minp, v3i maxp, uint32_t) {
      if (minp != upper) return;
      for (int32_t z = minp.z; z <= maxp.z; ++z)
        for (int32_t x = minp.x; x <= maxp.x; ++x) s.map().set_raw({x, roof, z}, stone, 0);
      // Time for the workers to light the rest of the group meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_TRUE(s.map().prepare_sections(order));
    ASSERT_EQ(testing::name_at(s, {upper.x, roof, upper.z}), "g:stone");
    digests.push_back(chunk_digest(s, lower));
    ASSERT_NE(digests.back(), 0u);
  }
  EXPECT_EQ(digests[0], digests[1]);
}

// The trees of a chunk made between two chunks made before it spill into both: the cells
// they changed there are lit as the light module computes them afresh.
TEST(WorkerGeneration, ChangesInNeighboursOnTwoSidesAreLit) {
  for (const char* threads : {"0", "3"}) {
    SCOPED_TRACE(threads);
    auto w = gen_world({{"mg_name", "v6"}, {"mapgen_threads", threads}}, "11", contents);
    Server& s = w->server();
    const int32_t n = s.mapgen().params().chunk_cells();
    bool found = false;
    // Rows of three chunks until one whose middle reaches into both sides.
    for (int32_t row = 0; row < 12 && !found; ++row) {
      const v3i mid = s.mapgen().chunk_min({0, 0, 3 * n * row});
      const v3i west = mid - v3i{n, 0, 0}, east = mid + v3i{n, 0, 0};
      ASSERT_TRUE(s.map().prepare_sections({section_of(west), section_of(east)}));
      // The neighbours' cells beside the middle chunk, as they stand before it.
      struct Cell {
        v3i p;
        ContentId before;
      };
      std::vector<Cell> beside;
      for (int32_t z = mid.z; z < mid.z + n; ++z)
        for (int32_t y = mid.y; y < mid.y + n; ++y)
          for (int32_t d = 0; d < 16; ++d)
            for (const v3i& p : {v3i{mid.x - 1 - d, y, z}, v3i{mid.x + n + d, y, z}})
              beside.push_back({p, s.map().get_id(p)});
      ASSERT_TRUE(s.map().prepare_sections({section_of(mid)}));
      std::vector<v3i> changed;
      bool west_changed = false, east_changed = false;
      for (const Cell& c : beside) {
        if (s.map().get_id(c.p) == c.before) continue;
        changed.push_back(c.p);
        (c.p.x < mid.x ? west_changed : east_changed) = true;
      }
      if (!west_changed || !east_changed) continue;
      found = true;
      std::vector<uint8_t> lit;
      for (const v3i& p : changed) lit.push_back(s.map().get_light_byte(p));
      s.light().compute_light(west, east + v3i{n - 1, n - 1, n - 1});
      size_t differ = 0;
      for (size_t i = 0; i < changed.size(); ++i)
        differ += s.map().get_light_byte(changed[i]) != lit[i];
      EXPECT_EQ(differ, 0u) << "of " << changed.size();
    }
    EXPECT_TRUE(found);
  }
}

TEST(WorkerGeneration, QueuedChunksGoInFewPerCallInOrderAndAsABatchMakesThem) {
  const std::vector<v3i> order = block_of_chunks(32, false);
  auto reference = gen_world({{"mapgen_threads", "0"}, {"chunksize", "2"}}, "77", contents);
  Server& r = reference->server();
  EXPECT_TRUE(r.map().prepare_sections(order));
  // With background generation set, the buffers of a group are made when the packages are
  // loaded: the chunks come out the same.
  struct Case {
    const char* threads;
    const char* per_step;
  };
  for (const Case& k : {Case{"0", "0"}, Case{"1", "0"}, Case{"3", "0"}, Case{"3", "2"}}) {
    const char* threads = k.threads;
    SCOPED_TRACE(std::string("threads ") + threads + ", per step " + k.per_step);
    auto w = gen_world(
        {{"mapgen_threads", threads}, {"chunksize", "2"}, {"mapgen_chunks_per_step", k.per_step}},
        "77", contents);
    Server& s = w->server();
    std::vector<v3i> hooked;
    s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) { hooked.push_back(minp); });
    s.mapgen().queue_sections(order);
    // Queued twice: passed over.
    s.mapgen().queue_sections({order[3], order[0]});
    EXPECT_EQ(s.mapgen().queued_chunks(), order.size());
    size_t calls = 0;
    while (s.mapgen().queued_chunks() > 0 && calls < 100000) {
      const size_t before = hooked.size();
      const size_t left = s.mapgen().generate_queued(2);
      EXPECT_LE(hooked.size() - before, 2u);
      EXPECT_EQ(left, order.size() - hooked.size());
      if (hooked.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++calls;
    }
    ASSERT_EQ(s.mapgen().queued_chunks(), 0u);
    std::vector<v3i> expected;
    for (const v3i& sp : order) expected.push_back(s.mapgen().chunk_min(section_origin(sp)));
    EXPECT_EQ(hooked, expected);
    for (const v3i& minp : expected) {
      const uint64_t d = chunk_digest(r, minp);
      ASSERT_NE(d, 0u);
      EXPECT_EQ(chunk_digest(s, minp), d);
    }
  }
}

// A step with a limit either reads the map for a new group or puts chunks in, never both:
// the reads of eight chunks and a chunk's commit would otherwise add up in one step.
TEST(WorkerGeneration, AQueuedGroupIsReadInACallThatPutsNoChunkIn) {
  const std::vector<v3i> order = block_of_chunks(32, false);
  for (const char* threads : {"0", "3"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    auto w = gen_world({{"mapgen_threads", threads}, {"chunksize", "2"}}, "77", contents);
    Server& s = w->server();
    size_t hooked = 0;
    s.hooks().generated.push_back([&](v3i, v3i, uint32_t) { ++hooked; });
    s.mapgen().queue_sections(order);
    size_t calls = 0, reading_calls = 0;
    while (s.mapgen().queued_chunks() > 0 && calls++ < 100000) {
      const size_t before = hooked;
      const double reads = s.mapgen().totals().reads;
      s.mapgen().generate_queued(8);
      const bool read = s.mapgen().totals().reads > reads;
      if (read) ++reading_calls;
      EXPECT_FALSE(read && hooked > before) << "call " << calls;
      if (!read && hooked == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(hooked, order.size());
    EXPECT_EQ(reading_calls, (order.size() + 7) / 8);
  }
}

TEST(WorkerGeneration, AChunkAskedForWhileAQueuedGroupIsInFlightWaitsForTheGroup) {
  auto w = gen_world({{"mapgen_threads", "3"}, {"chunksize", "2"}}, "77", contents);
  Server& s = w->server();
  const std::vector<v3i> order = block_of_chunks(32, false);
  s.mapgen().queue_sections(order);
  // Starts the first group and puts nothing in.
  s.mapgen().generate_queued(0);
  EXPECT_EQ(s.mapgen().queued_chunks(), order.size());
  // A chunk of the next group, asked for at once: the group in flight goes in first.
  ASSERT_TRUE(s.map().prepare_section(order[9]));
  for (size_t k = 0; k < 8; ++k) EXPECT_TRUE(s.map().loaded_section(order[k])) << k;
  EXPECT_FALSE(s.map().loaded_section(order[8]));
  // The chunk made meanwhile is passed over when its group's turn comes.
  EXPECT_EQ(s.mapgen().queued_chunks(), order.size() - 8);
  size_t calls = 0;
  while (s.mapgen().generate_queued(8) > 0 && calls++ < 100000)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (const v3i& sp : order) EXPECT_TRUE(s.map().loaded_section(sp));
}

TEST(WorkerGeneration, ThreadSettingDefaultsToTheCoresTheProcessMayUseLessOne) {
  // The cores this test may run on; a thread limited to the first k of them stands for a
  // server started under taskset.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  EXPECT_EQ(usable_cores(), static_cast<int>(cpus.size()));
  for (size_t k : {size_t{1}, size_t{2}, size_t{3}}) {
    if (k > cpus.size()) break;
    SCOPED_TRACE(std::to_string(k) + " cores");
    int cores = 0, threads = -1;
    std::thread pinned([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (size_t i = 0; i < k; ++i) CPU_SET(cpus[i], &some);
      if (sched_setaffinity(0, sizeof(some), &some) != 0) return;
      cores = usable_cores();
      threads = gen_world({}, "5")->server().mapgen().worker_threads();
    });
    pinned.join();
    EXPECT_EQ(cores, static_cast<int>(k));
    EXPECT_EQ(threads, static_cast<int>(k) - 1);
  }
  auto off = gen_world({{"mapgen_threads", "0"}}, "5");
  EXPECT_EQ(off->server().mapgen().worker_threads(), 0);
}

TEST(WorkerPool, RunsEveryJobOnceAndFinishesThemBeforeItEnds) {
  std::atomic<int> sum{0};
  {
    WorkerPool pool(4);
    EXPECT_EQ(pool.size(), 4);
    for (int i = 1; i <= 100; ++i) pool.submit([&sum, i] { sum += i; });
  }
  EXPECT_EQ(sum.load(), 5050);
}

}  // namespace
}  // namespace engine
