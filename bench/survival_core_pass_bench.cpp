// One new chunk of the survival game through the map-generation core pass, at the heights
// where the pass does the most: the overworld's bedrock and lava sea, the deep void, the
// Nether floor with its lava sea and fix, and the fully lit End. Counters: the engine's own
// passes and the generation hooks (the core pass) per chunk, in milliseconds.
#include <benchmark/benchmark.h>

#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "survival/MAPGEN/vkr_mapgen_core/core_pass_test_support.h"

namespace survival {
namespace {

void BM_CorePassChunk(benchmark::State& state) {
  auto options =
      core_pass_testing::core_world({{"mg_name", "v7"}, {"section_unload_timeout", "0"}});
  testing::SurvivalWorld w(options);
  engine::Server& s = w.server();
  engine::Mapgen& m = s.mapgen();
  const int32_t y = static_cast<int32_t>(state.range(0));
  int32_t x = -32;
  double hooks = 0, engine_passes = 0;
  int64_t chunks = 0;
  for (auto _ : state) {
    m.generate_section(engine::section_of({x, y, 1000}));
    const engine::PassTimes& t = m.last_pass_times();
    hooks += t.hooks;
    engine_passes += t.terrain + t.caves + t.biomes + t.ores + t.decorations + t.light + t.to_map;
    ++chunks;
    x += 80;
    state.PauseTiming();
    s.map().unload_unused({}, 0);  // keep memory flat; nothing is saved
    state.ResumeTiming();
  }
  auto ms = [&](double sec) {
    return benchmark::Counter(1000.0 * sec / static_cast<double>(chunks));
  };
  state.counters["core_pass_ms"] = ms(hooks);
  state.counters["engine_ms"] = ms(engine_passes);
}
// Chunk heights: overworld bottom, void, Nether floor, upper End.
BENCHMARK(BM_CorePassChunk)
    ->Arg(-100)
    ->Arg(-1000)
    ->Arg(-29050)
    ->Arg(-26900)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

}  // namespace
}  // namespace survival
