// Single-cell reads and writes on loaded sections, and saving and loading 1,000 sections.
#include <benchmark/benchmark.h>

#include "engine/map/map.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

PackageSpec bench_package() {
  // The write benchmarks and fill name these two blocks in their nodes, so a rename here has to be
  // repeated there.
  return testing::test_package("bench", [](Server& s) {
    s.registry().register_block(testing::test_block("bench:a"));
    s.registry().register_block(testing::test_block("bench:b"));
  });
}

// A world with the 4 x 4 x 4 sections around the origin loaded.
struct LoadedWorld {
  testing::TestWorld world{{bench_package()}};
  LoadedWorld() {
    for (int z = 0; z < 4; ++z)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) world->map().prepare_section({x, y, z});
  }
  // The cells visited, spread over the loaded sections.
  static v3i cell(uint32_t i) {
    // The factors are odd, so each coordinate runs through all 64 values before the sequence
    // repeats at i = 64. For i = 10 the cell is (70, 130, 290) mod 64 = (6, 2, 34), inside the 0
    // to 63 range that four sections of 16 cells cover.
    return {static_cast<int32_t>(i * 7 % 64), static_cast<int32_t>(i * 13 % 64),
            static_cast<int32_t>(i * 29 % 64)};
  }
};

void BM_GetBlock(benchmark::State& state) {
  LoadedWorld w;
  Map& map = w.world->map();
  uint32_t i = 0;
  // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the read.
  // Working out the cell is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(map.get_block(LoadedWorld::cell(i++)));
}
BENCHMARK(BM_GetBlock);

void BM_GetId(benchmark::State& state) {
  LoadedWorld w;
  Map& map = w.world->map();
  uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(map.get_id(LoadedWorld::cell(i++)));
}
BENCHMARK(BM_GetId);

void BM_SetBlock(benchmark::State& state) {
  LoadedWorld w;
  Map& map = w.world->map();
  // Built before the loop, so that making the nodes is not timed.
  const Node nodes[2] = {{"bench:a", 0, 0}, {"bench:b", 0, 0}};
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.set_block(LoadedWorld::cell(i), nodes[i & 1]));
    ++i;
  }
}
BENCHMARK(BM_SetBlock);

void BM_SwapBlock(benchmark::State& state) {
  LoadedWorld w;
  Map& map = w.world->map();
  const Node nodes[2] = {{"bench:a", 0, 0}, {"bench:b", 0, 0}};
  uint32_t i = 0;
  for (auto _ : state) {
    // Same cells and nodes as in BM_SetBlock, so the two times can be compared.
    benchmark::DoNotOptimize(map.swap_block(LoadedWorld::cell(i), nodes[i & 1]));
    ++i;
  }
}
BENCHMARK(BM_SwapBlock);

// Has to match the 10 x 10 x 10 loops below, since the items per second are worked out from it.
constexpr int kSections = 1000;  // 10 x 10 x 10

// Each section holds a few blocks, so that its record is not all air.
void fill(Map& map) {
  for (int z = 0; z < 10; ++z)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const v3i s{x, y, z};
        map.prepare_section(s);
        // Sixteen different cells within the section, one for each x: k = 5 gives (5, 1, 10).
        for (int k = 0; k < 16; ++k)
          map.set_block(section_origin(s) + v3i{k, k % 4, 15 - k}, Node{"bench:a", 0, 0});
      }
}

void BM_Save1000Sections(benchmark::State& state) {
  testing::TestWorld w({bench_package()});
  Map& map = w->map();
  fill(map);
  for (auto _ : state) {
    state.PauseTiming();
    // Marked again before each save and outside the timing, so that every iteration starts with
    // all 1,000 sections flagged as modified.
    for (int z = 0; z < 10; ++z)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) map.mark_section_modified({x, y, z});
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.save(false));
  }
  state.SetItemsProcessed(state.iterations() * kSections);
}
BENCHMARK(BM_Save1000Sections)->Unit(benchmark::kMillisecond);

void BM_Load1000Sections(benchmark::State& state) {
  testing::TestWorld w({bench_package()});
  Map& map = w->map();
  fill(map);
  // Saved before the first unload, so that the loads have records to read back.
  map.save(true);
  for (auto _ : state) {
    state.PauseTiming();
    // Unloaded untimed, so that the timed loop does not find the sections already in memory.
    for (int z = 0; z < 10; ++z)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) map.unload_section({x, y, z});
    state.ResumeTiming();
    for (int z = 0; z < 10; ++z)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) benchmark::DoNotOptimize(map.load_section({x, y, z}));
  }
  state.SetItemsProcessed(state.iterations() * kSections);
}
BENCHMARK(BM_Load1000Sections)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
