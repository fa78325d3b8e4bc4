// Light updates: placing and removing one block in a loaded, lit area (a stone in the open
// sky, a cell of a roof, a torch in a dark cave), and recomputing a box of 3 x 3 x 3 sections.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

// The 3 x 3 x 3 sections around the origin loaded: stone below y 0, air above, lit.
std::unique_ptr<testing::SimWorld> lit_world() {
  auto sw = std::make_unique<testing::SimWorld>();
  sw->relight();
  return sw;
}

// Places and removes one block per iteration; the light follows each change.
void place_and_remove(benchmark::State& state, testing::SimWorld& sw, v3i at, const std::string& block) {
  Map& map = sw.map();
  const Node placed{block, 0, 0};
  const Node air{"air", 0, 0};
  for (auto _ : state) {
    map.set_block(at, placed);
    map.set_block(at, air);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_LightStoneInOpenSky(benchmark::State& state) {
  auto sw = lit_world();
  place_and_remove(state, *sw, {0, 10, 0}, "t:stone");
}
BENCHMARK(BM_LightStoneInOpenSky);

void BM_LightRoofCell(benchmark::State& state) {
  auto sw = lit_world();
  sw->fill({-8, 20, -8}, {8, 20, 8}, "t:stone");
  sw->fill({0, 20, 0}, {0, 20, 0}, "air");  // the cell that opens and closes
  sw->relight();
  place_and_remove(state, *sw, {0, 20, 0}, "t:stone");
}
BENCHMARK(BM_LightRoofCell);

void BM_LightTorchInCave(benchmark::State& state) {
  auto sw = lit_world();
  sw->fill(sw->lo, sw->hi, "t:stone");
  sw->fill({-12, -12, -12}, {12, 12, 12}, "air");  // a dark cave
  sw->relight();
  place_and_remove(state, *sw, {0, 0, 0}, "t:torch");
}
BENCHMARK(BM_LightTorchInCave);

void BM_LightComputeBox(benchmark::State& state) {
  auto sw = lit_world();
  sw->fill({-10, 5, -10}, {10, 5, 10}, "t:leaves");
  sw->fill({3, 0, 3}, {3, 0, 3}, "t:lamp");
  for (auto _ : state) sw->relight();
  state.SetItemsProcessed(state.iterations() * 48 * 48 * 48);
}
BENCHMARK(BM_LightComputeBox)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
