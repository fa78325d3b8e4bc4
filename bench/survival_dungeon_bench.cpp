// The dungeon hook of new chunks of the whole survival game: the time the hook itself takes
// per chunk (its 63 attempts, the carving, the write-back and the chests and spawners),
// beside the whole chunk, for a surface chunk and an underground one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <utility>

#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_DungeonHook(benchmark::State& state) {
  // The dungeon hook is the first one the game registers after the biome package.
  size_t before = 0;
  {
    testing::SurvivalWorldOptions up_to_biomes = testing::up_to("vkr_biomes");
    up_to_biomes.settings = {{"mg_name", "v7"}};
    testing::SurvivalWorld w(up_to_biomes);
    before = w.server().hooks().generated.size();
  }
  testing::SurvivalWorldOptions options;
  options.settings = {{"section_unload_timeout", "0"}, {"mg_name", "v7"}};
  testing::SurvivalWorld w(options);
  engine::Server& s = w.server();
  double hook = 0;
  std::function<void(engine::v3i, engine::v3i, uint32_t)>& slot = s.hooks().generated.at(before);
  slot = [inner = std::move(slot), &hook](engine::v3i minp, engine::v3i maxp, uint32_t seed) {
    const auto t0 = Clock::now();
    inner(minp, maxp, seed);
    hook += seconds_since(t0);
  };
  engine::Mapgen& m = s.mapgen();
  const int32_t n = m.params().chunk_cells();
  const int32_t y = static_cast<int32_t>(state.range(0));
  int32_t x = -32;
  double total = 0;
  int64_t chunks = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    m.generate_section(engine::section_of({x, y, 2000}));
    total += seconds_since(t0);
    ++chunks;
    x += n;
    state.PauseTiming();
    s.map().unload_unused({}, 0);
    state.ResumeTiming();
  }
  state.counters["dungeon_ms"] = benchmark::Counter(1000.0 * hook / static_cast<double>(chunks));
  state.counters["chunk_ms"] = benchmark::Counter(1000.0 * total / static_cast<double>(chunks));
}
BENCHMARK(BM_DungeonHook)
    ->ArgName("section_y")
    ->Arg(0)
    ->Arg(-100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace survival
