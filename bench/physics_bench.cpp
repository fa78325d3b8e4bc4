// Entity physics: one swept move of a falling box and of a box sliding along a floor, and
// the entities' part of a server step with many physical entities.
#include <benchmark/benchmark.h>

#include "engine/map/map.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"

namespace engine {
namespace {

// Each benchmark builds its own FloorWorld from this package, so nothing carries over between
// them. The two move benchmarks call Physics::move on a bare Body, which keeps entity bookkeeping
// out of their time. BM_StepEntities instead spawns balls, whose activation callback gives them
// gravity, and times the whole entity step.
PackageSpec bench_package() {
  return testing::test_package("bench", [](Server& s) {
    s.registry().register_block(testing::test_block("bench:stone"));
    NodeDef slab = testing::test_block("bench:slab");
    // Fills the lower half of the cell: an obstacle 0.5 high, below the ball's step height of 0.6.
    slab.box = NodeBox::fixed_boxes({Box{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}}});
    s.registry().register_block(slab);
    EntityKind ball;
    ball.initial_properties.physical = true;
    ball.initial_properties.collision_box = Box{{-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}};
    ball.initial_properties.step_height = 0.6;
    ball.on_activate = [](Entity& self, const std::string&, double) {
      self.set_acceleration({0, -9.81, 0});
    };
    s.entities().register_entity("bench:ball", ball);
  });
}

// Sections -1 ... 1 on every axis, stone below y 0 and a slab every few cells on the floor.
struct FloorWorld {
  testing::TestWorld world{{bench_package()}};
  FloorWorld() {
    world.activate_area({-16, -16, -16}, {31, 31, 31});
    Map& map = world->map();
    const ContentId stone = world->registry().content_id("bench:stone");
    const ContentId slab = world->registry().content_id("bench:slab");
    const ContentId air = world->registry().content_id("air");
    // Covers exactly the activated box and writes air too, replacing what the generator left.
    // Slabs in row z = 0 lie at x = -7, 0, 7; in row z = 1 at x = -3, 4, 11.
    for (int z = -16; z <= 31; ++z)
      for (int y = -16; y <= 31; ++y)
        for (int x = -16; x <= 31; ++x)
          map.set_raw({x, y, z}, y < 0 ? stone : (y == 0 && (x + 3 * z) % 7 == 0 ? slab : air), 0);
  }
};

void BM_MoveFalling(benchmark::State& state) {
  FloorWorld w;
  Physics& phys = w.world->entities().physics();
  for (auto _ : state) {
    // Rebuilt each pass so that every move starts alike. The bottom sweeps from y 4.7 to 3.7,
    // clear of the slab tops at y 0.
    Body b{{0.2, 5, 0.4}, {0, -20, 0}, Box{{-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}}, 0, false};
    benchmark::DoNotOptimize(phys.move(b, {0, -1.0, 0}));
  }
}
BENCHMARK(BM_MoveFalling);

void BM_MoveSlidingWithSteps(benchmark::State& state) {
  FloorWorld w;
  Physics& phys = w.world->entities().physics();
  for (auto _ : state) {
    Body b{{0.2, -0.2, 0.4}, {4, 0, 3}, Box{{-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}}, 0.6, true};
    benchmark::DoNotOptimize(phys.move(b, {0.2, -0.01, 0.15}));
  }
}
BENCHMARK(BM_MoveSlidingWithSteps);

void BM_StepEntities(benchmark::State& state) {
  FloorWorld w;
  const int n = static_cast<int>(state.range(0));
  w.world.step(1);  // the active area
  for (int i = 0; i < n; ++i) {
    // With 1000 balls the last starts at (29, 6, 14), still inside the activated area.
    ObjectRef e = w.world->entities().spawn_entity(
        {static_cast<double>(i % 40) - 10, 2.0 + i % 5, static_cast<double>(i / 40) - 10},
        "bench:ball");
    if (e) e->set_velocity({1.5, 0, 0.5});
  }
  for (auto _ : state) w.world->entities().step(0.05);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepEntities)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace engine
