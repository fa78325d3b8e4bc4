// Toggling a lever that drives 1,000 cells of redstone wire lying on stone: the flip and
// the queue run that switches every cell (the turn-on or turn-off search with its
// voxel-buffer transaction). The time per iteration is the time of one toggle.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;

void BM_LeverDrivesThousandWires(benchmark::State& state) {
  testing::SurvivalWorld w(testing::up_to("ohmlinks_walllever"));
  if (!w.ok()) {
    state.SkipWithError("the world did not start");
    return;
  }
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  w.world().activate_area({-8, 8, -8}, {40, 40, 72});
  // A snake of wire: rows of 32 cells along x, joined at alternate ends.
  int cells = 0;
  auto lay = [&](v3i p) {
    if (cells >= 1000) return;
    map.set_block(p - v3i{0, 1, 0}, {"vkr_core:stone", 0, 0});
    map.set_block(p, {"ohmlinks:wire_00000000_off", 0, 0});
    ++cells;
  };
  for (int row = 0; cells < 1000; ++row) {
    for (int i = 0; i < 32; ++i) lay({row % 2 == 0 ? i : 31 - i, 24, 2 * row});
    lay({row % 2 == 0 ? 31 : 0, 24, 2 * row + 1});
  }
  const v3i lever{-1, 24, 0};
  map.set_block({-2, 24, 0}, {"vkr_core:stone", 0, 0});
  map.set_block(lever, {"ohmlinks_walllever:wall_lever_off", 0, 3});
  Ohmlink& o = *w.game().ohmlink;
  o.queue.elapsed = o.queue.resumetime;  // past the pause at the start
  const engine::NodeDef* off = s.registry().block("ohmlinks_walllever:wall_lever_off");
  bool ok = true;
  for (auto _ : state) {
    engine::Node node = map.get_block(lever);
    off->on_right_click(lever, node, nullptr, engine::ItemStack(), engine::PointedThing{});
    o.queue.step(0.05);
    state.PauseTiming();
    const bool on = map.get_block({31, 24, 0}).name == "ohmlinks:wire_00000000_on";
    ok = ok && on == (map.get_block(lever).name == "ohmlinks_walllever:wall_lever_on");
    o.queue.set_actions({});  // the lamps' notices: none here, but keep each toggle alone
    state.ResumeTiming();
  }
  if (!ok) state.SkipWithError("a toggle did not switch the wire");
  state.counters["wire_cells"] = cells;
}
BENCHMARK(BM_LeverDrivesThousandWires)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace survival
