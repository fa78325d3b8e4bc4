// One server step with 2,000 (and 4,000) active creatures of a walking kind on a flat stone
// floor, as densely placed either way: their
// physics, the step loop of each (falling, turning, timers) and the once-a-second passes
// (environment check, wandering states, jump test), spread over the steps as they come due.
// Both sizes run the same steps (a fixed count after the same settling, two periodic saves
// among them): left to choose, the benchmark would run the larger world for fewer and earlier
// steps, where its first save (which asks every new creature for its record) weighs more.
#include <benchmark/benchmark.h>

#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

// Argument: the number of creatures (a multiple of 40).
void BM_CreatureStepWalkers(benchmark::State& state) {
  MobWorld w;
  if (!w.ok()) {
    state.SkipWithError("the world did not start");
    return;
  }
  // Rows of 40 creatures, 1.2 apart, standing on the floor; the floor is active as far as
  // the rows reach.
  const int rows = static_cast<int>(state.range(0)) / 40;
  const double half = rows * 1.2 / 2;
  w.w->world().activate_area({static_cast<int32_t>(-half) - 2, -16, -32},
                             {static_cast<int32_t>(half) + 2, 31, 31});
  int n = 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < 40; ++j)
      if (w.spawn(kWalker, {-half + i * 1.2, -0.49, -24 + j * 1.2})) ++n;
  // Let them settle into their wandering, so that the passes are spread over the steps.
  for (int i = 0; i < 40; ++i) w.step();
  for (auto _ : state) w.step();
  state.counters["creatures"] = n;
}
BENCHMARK(BM_CreatureStepWalkers)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace survival
