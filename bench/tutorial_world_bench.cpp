// The tutorial's whole stored castle world on one core: all 24 sectors generated in a
// fresh world, each placed with its metadata and the grass floor laid, as a new tutorial
// world loads them. The goal: the whole world in at most 2 s.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/world/area_loader.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

void BM_TutorialWorldLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    testing::TutorialWorldOptions options;
    options.generate = true;
    options.settings = {{"mapgen_threads", "0"}};
    auto w = std::make_unique<testing::TutorialWorld>(options);
    if (!w->ok()) {
      state.SkipWithError("the tutorial world did not start");
      return;
    }
    state.ResumeTiming();
    // The world: x -32 to 287, y -32 to 127, z -32 to 207.
    const bool ready = w->server().area_loader().prepare_area_now({-32, -32, -32}, {287, 127, 207});
    state.PauseTiming();
    size_t placed = 0;
    if (const auto& loaded = w->game().tutorial->state.loaded)
      for (int k = 1; k <= 24; ++k) placed += loaded->get(engine::Key(k)).truthy();
    if (!ready || placed != 24) state.SkipWithError("not every sector was placed");
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TutorialWorldLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tutorial
