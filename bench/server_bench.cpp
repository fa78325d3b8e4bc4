// One server step of an idle world: without players, and with one player standing still
// (its keep range loaded, its active area stepped: timers and a timed rule with no match).
#include <benchmark/benchmark.h>

#include "engine/map/map.h"
#include "engine/server/active_area.h"
#include "engine/server/rules.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

PackageSpec idle_package() {
  return testing::test_package("bench", [](Server& s) {
    s.registry().register_block(testing::test_block("bench:rare"));
    TimedRule r;
    r.label = "idle rule";
    r.nodes = {"bench:rare"};
    r.interval = 1;
    r.action = [](v3i, const Node&, int, int) {};
    s.rules().register_timed_rule(r);
  });
}

void BM_IdleStepNoPlayers(benchmark::State& state) {
  testing::TestWorld w({idle_package()}, {{"map_save_interval", "1000000"}});
  for (auto _ : state) w->step(0.05);
}
BENCHMARK(BM_IdleStepNoPlayers);

void BM_IdleStepOnePlayer(benchmark::State& state) {
  testing::TestWorld w({idle_package()}, {{"map_save_interval", "1000000"}});
  w->active_area().set_player_positions([] { return std::vector<v3f>{{8, 8, 8}}; });
  w->step(0.05);  // loads the keep range
  for (auto _ : state) w->step(0.05);
  state.counters["loaded sections"] = static_cast<double>(w->map().loaded_sections().size());
}
BENCHMARK(BM_IdleStepOnePlayer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
