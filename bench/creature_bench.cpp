// One server step with 2,000 active creatures of a walking kind on a flat stone floor: their
// physics, the step loop of each (falling, turning, timers) and the once-a-second passes
// (environment check, wandering states, jump test), spread over the steps as they come due.
#include <benchmark/benchmark.h>

#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

void BM_CreatureStep2000Walkers(benchmark::State& state) {
  MobWorld w;
  if (!w.ok()) {
    state.SkipWithError("the world did not start");
    return;
  }
  // 50 x 40 creatures, 1.2 apart, standing on the floor.
  int n = 0;
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 40; ++j)
      if (w.spawn(kWalker, {-30 + i * 1.2, -0.49, -24 + j * 1.2})) ++n;
  // Let them settle into their wandering, so that the passes are spread over the steps.
  for (int i = 0; i < 40; ++i) w.step();
  for (auto _ : state) w.step();
  state.counters["creatures"] = n;
}
BENCHMARK(BM_CreatureStep2000Walkers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace survival
