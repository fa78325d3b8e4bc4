// Placing a 10 x 10 x 10 schematic on the loaded map and into a voxel buffer.
#include <benchmark/benchmark.h>

#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/testing/fixtures.h"
#include "engine/world/area_loader.h"
#include "engine/world/schematics.h"

namespace engine {
namespace {

// Both benchmarks place the same cube at (3, 3, 3) in a freshly prepared world, building the world
// and the cube before the timed loop. One places it on the map through four rotations in turn, the
// other into a voxel buffer at one fixed rotation.
PackageSpec bench_package() {
  return testing::test_package("bench", [](Server& s) {
    s.registry().register_block(testing::test_block("bench:a"));
    s.registry().register_block(testing::test_block("bench:b"));
    s.registry().register_alias("mapgen_stone", "bench:a");
  });
}

// Three kinds of cells in a pattern, half of the b cells placed by chance.
Schematic cube() {
  Schematic s;
  s.size = {10, 10, 10};
  s.palette = {{"air", 0, 255, false}, {"bench:a", 0, 255, false}, {"bench:b", 0, 128, false}};
  // The size must be set first, as it gives the volume of 1000 cells. Each cell holds a palette
  // index, so cell 7 gets 7 % 3 = 1, bench:a.
  s.cells.resize(s.volume());
  for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = static_cast<uint16_t>(i % 3);
  return s;
}

struct SchematicWorld {
  testing::TestWorld world{{bench_package()}};
  // The cube covers 3 to 12 on each axis, well within these bounds at any quarter turn.
  SchematicWorld() { world->area_loader().prepare_area_now({0, 0, 0}, {31, 31, 31}); }
};

void BM_PlaceSchematic(benchmark::State& state) {
  SchematicWorld w;
  const Schematic s = cube();
  Schematics& schematics = w.world->schematics();
  const char* rotations[] = {"0", "90", "180", "270"};
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        schematics.place_schematic({3, 3, 3}, s, rotations[i++ % 4], {}, true));
}
BENCHMARK(BM_PlaceSchematic);

void BM_PlaceSchematicOnBuffer(benchmark::State& state) {
  SchematicWorld w;
  const Schematic s = cube();
  Schematics& schematics = w.world->schematics();
  VoxelBuffer buffer(w.world->map());
  // Read once before the loop, so copying from the map is not timed.
  buffer.read_box({0, 0, 0}, {31, 31, 31});
  for (auto _ : state)
    benchmark::DoNotOptimize(
        schematics.place_schematic_on_buffer(buffer, {3, 3, 3}, s, "90", {}, true));
}
BENCHMARK(BM_PlaceSchematicOnBuffer);

}  // namespace
}  // namespace engine
