// Path finding over a distance of 16 on a stone floor, around a wall across the direct way.
#include <benchmark/benchmark.h>

#include "engine/map/map.h"
#include "engine/testing/fixtures.h"
#include "engine/world/area_loader.h"
#include "engine/world/queries.h"

namespace engine {
namespace {

PackageSpec bench_package() {
  return testing::test_package("bench", [](Server& s) {
    s.registry().register_block(testing::test_block("bench:stone"));
    s.registry().register_alias("mapgen_stone", "bench:stone");
  });
}

// Cells -32 ... 47 loaded; stone below y 0 (the built-in generator), a wall at x 8.
struct PathWorld {
  testing::TestWorld world{{bench_package()}};
  PathWorld() {
    Map& map = world->map();
    map.set_generator({});
    world->area_loader().prepare_area_now({-32, -16, -32}, {47, 15, 47});
    const ContentId stone = world->registry().content_id("bench:stone");
    for (int32_t z = -6; z <= 6; ++z)
      for (int32_t y = 0; y <= 1; ++y) map.set_raw({8, y, z}, stone, 0);
  }
};

void BM_FindPathAroundWall(benchmark::State& state) {
  PathWorld w;
  Queries& q = w.world->queries();
  for (auto _ : state) {
    auto path = q.find_path(v3f{0, 0, 0}, v3f{16, 0, 0}, 16, 1, 1);
    if (!path) state.SkipWithError("no path");
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_FindPathAroundWall);

void BM_FindPathOpenFloor(benchmark::State& state) {
  PathWorld w;
  Queries& q = w.world->queries();
  for (auto _ : state)
    benchmark::DoNotOptimize(q.find_path(v3f{0, 0, -10}, v3f{16, 0, -10}, 16, 1, 1));
}
BENCHMARK(BM_FindPathOpenFloor);

}  // namespace
}  // namespace engine
