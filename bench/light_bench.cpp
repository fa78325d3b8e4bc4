// Light updates: placing and removing one block in a loaded, lit area (a stone in the open
// sky, a cell of a roof, a torch in a dark cave), recomputing a box of 3 x 3 x 3 sections, and
// recomputing one 80^3 chunk inside its 112^3 generation buffer (the box pass and the flood).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/map/voxel_buffer.h"
#include "engine/world/light_box.h"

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
void place_and_remove(benchmark::State& state, testing::SimWorld& sw, v3i at,
                      const std::string& block) {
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

// A generation buffer of 7 x 7 x 7 sections: hilly stone with caves and some torches under
// the open sky, lit as a whole; the chunk of 5 x 5 x 5 sections in its middle is recomputed.
std::unique_ptr<VoxelBuffer> generation_buffer(testing::SimWorld& sw) {
  auto vb = std::make_unique<VoxelBuffer>(sw.map());
  vb->create_box({1024, -48, 1024}, {1024 + 111, 63, 1024 + 111}, kIdAir);
  const ContentId stone = sw.id("t:stone"), torch = sw.id("t:torch"), leaves = sw.id("t:leaves");
  for (size_t i = 0; i < vb->volume(); ++i) {
    const v3i p = vb->position(i);
    const int h = static_cast<int>(10 * std::sin(p.x * 0.05) + 8 * std::cos(p.z * 0.07));
    const bool cave = std::sin(p.x * 0.2) * std::cos(p.y * 0.25) * std::sin(p.z * 0.15) > 0.35;
    ContentId id = p.y <= h && !cave ? stone : kIdAir;
    if (id == kIdAir && (p.x * 31 + p.y * 17 + p.z * 7) % 1499 == 0) id = torch;
    if (id == kIdAir && p.y > h + 3 && p.y < h + 6 && (p.x / 5 + p.z / 5) % 4 == 0)
      id = leaves;  // tree tops
    vb->ids()[i] = id;
  }
  sw.light().compute_buffer_light_flood(*vb, vb->emin(), vb->emax());
  return vb;
}

void buffer_box(benchmark::State& state, bool flood) {
  testing::SimWorld sw;
  auto vb = generation_buffer(sw);
  const v3i lo = vb->emin() + v3i{16, 16, 16}, hi = lo + v3i{79, 79, 79};
  for (auto _ : state) {
    if (flood)
      sw.light().compute_buffer_light_flood(*vb, lo, hi);
    else
      sw.light().compute_buffer_light(*vb, lo, hi);
  }
  state.SetItemsProcessed(state.iterations() * 80 * 80 * 80);
}
void BM_LightBufferChunkBoxPass(benchmark::State& state) { buffer_box(state, false); }
BENCHMARK(BM_LightBufferChunkBoxPass)->Unit(benchmark::kMillisecond);
void BM_LightBufferChunkFlood(benchmark::State& state) { buffer_box(state, true); }
BENCHMARK(BM_LightBufferChunkFlood)->Unit(benchmark::kMillisecond);

// Small boxes (edge length the argument) of the same buffer: the box pass against the flood.
void small_box(benchmark::State& state, bool flood) {
  testing::SimWorld sw;
  auto vb = generation_buffer(sw);
  const int32_t n = static_cast<int32_t>(state.range(0));
  const v3i lo = vb->emin() + v3i{50, 40, 50}, hi = lo + v3i{n - 1, n - 1, n - 1};
  LightTable table;
  table.build(sw.server().registry());
  LightBoxQueues queues;
  for (auto _ : state) {
    if (flood)
      sw.light().compute_buffer_light_flood(*vb, lo, hi);
    else
      light_buffer_box(*vb, table, sw.light().water_level(), lo, hi, false, queues);
  }
}
void BM_LightBufferSmallBoxPass(benchmark::State& state) { small_box(state, false); }
BENCHMARK(BM_LightBufferSmallBoxPass)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Arg(8)->Arg(16);
void BM_LightBufferSmallFlood(benchmark::State& state) { small_box(state, true); }
BENCHMARK(BM_LightBufferSmallFlood)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Arg(8)->Arg(16);

}  // namespace
}  // namespace engine
