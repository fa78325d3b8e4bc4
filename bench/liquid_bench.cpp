// Liquid flow: one water source on a flat floor spreading to its full range (about 145
// cells in 9 ticks); the draining after it is not timed.
#include <benchmark/benchmark.h>

#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

void BM_LiquidSpreadOfOneSource(benchmark::State& state) {
  testing::SimWorld sw;
  Map& map = sw.map();
  const v3i at{0, 0, 0};
  for (auto _ : state) {
    map.set_block(at, Node{"t:water", 0, 0});
    sw.ticks(10);
    state.PauseTiming();
    map.remove_block(at);
    sw.ticks(40);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LiquidSpreadOfOneSource)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
