// A piston pushing a row of 12 stones on a stone floor: the block mover's search, the move
// with its digging and placement updates of the signal core, the move callbacks and the
// pusher. The time per iteration is the time of one extension; putting the row back is not
// timed.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

void BM_PistonPushesTwelveBlocks(benchmark::State& state) {
  testing::SurvivalWorld w(testing::up_to("vkr_autogroup"));
  if (!w.ok()) {
    state.SkipWithError("the world did not start");
    return;
  }
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  w.world().activate_area({-8, 8, -8}, {24, 40, 40});
  const v3i piston{4, 24, 8}, step{0, 0, 1};
  for (int z = -2; z <= 20; ++z) map.set_block({4, 23, 8 + z}, {"vkr_core:stone", 0, 0});
  Ohmlink& o = *w.game().ohmlink;
  o.queue.elapsed = o.queue.resumetime;
  const Node off{"ohmlinks_pistons:piston_normal_off", 0, 2};
  const ohmlinks::Effector* effector = o.get_effector(off.name);
  auto lay = [&] {
    map.set_block(piston, off);
    map.set_block(piston + step, {"air", 0, 0});
    for (int i = 1; i <= 12; ++i) map.set_block(piston + step * (i + 1), {"air", 0, 0});
    for (int i = 1; i <= 12; ++i) map.set_block(piston + step * i, {"vkr_core:stone", 0, 0});
    o.queue.set_actions({});
  };
  lay();
  bool ok = effector && effector->action_on;
  for (auto _ : state) {
    if (!ok) break;
    effector->action_on(piston, off, engine::Value());
    state.PauseTiming();
    ok = map.get_block(piston).name == "ohmlinks_pistons:piston_normal_on" &&
         map.get_block(piston + step * 13).name == "vkr_core:stone";
    lay();
    s.scheduler().run_deferred();  // the support checks the move left behind
    state.ResumeTiming();
  }
  if (!ok) state.SkipWithError("the piston did not push the row");
}
BENCHMARK(BM_PistonPushesTwelveBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace survival
