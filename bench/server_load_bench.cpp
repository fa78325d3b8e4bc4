// Server steps of a busy survival world: 50 joined players 12 blocks apart with 2,000
// dropped items around them (and twice that: 100 players, 4,000 items), periodic saves and
// the game's timed rules on, over 600 steps; a player joining an existing world with its
// first step; a player teleporting 1,000 blocks twenty times; and the save at shutdown after
// a player travelled 5,000 blocks. Counters in milliseconds: the median, 99th percentile and
// worst step, the join with its first step, the saves; the resident memory after the first
// and the last move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The keep ranges are generated at once in the setting-up steps, so that the measured steps
// run on a settled world with every item on its ground.
testing::SurvivalWorldOptions load_world() {
  testing::SurvivalWorldOptions o;
  o.settings = {{"mg_name", "flat"},
                {"map_save_interval", "10"},
                {"map_save_in_background", "true"},
                {"mapgen_chunks_per_step", "0"}};
  return o;
}

// The height above the highest non-air cell of the column at (x, z), searched downward.
double ground_above(engine::Server& s, int32_t x, int32_t z) {
  const engine::ContentId air = s.registry().content_id("air");
  for (int32_t y = 40; y > -40; --y) {
    const engine::ContentId id = s.map().get_id({x, y, z});
    if (id != air && id != engine::kIdIgnore) return y + 1.0;
  }
  return 1.0;
}

constexpr int kSteps = 600;
const char* const kItemNames[] = {"vkr_core:cobble", "vkr_core:dirt", "vkr_core:sand",
                                  "vkr_core:gravel", "vkr_core:stick"};

// Arguments: players, items.
void BM_ServerLoad(benchmark::State& state) {
  const int player_count = static_cast<int>(state.range(0));
  const int item_count = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    testing::SurvivalWorld w(load_world());
    engine::Server& s = w.server();
    std::vector<engine::Player*> players;
    for (int i = 0; i < player_count; ++i) {
      const engine::v3f pos{static_cast<double>((i % 10) * 12), 40.0,
                            static_cast<double>((i / 10) * 12)};
      players.push_back(&w.join("p" + std::to_string(i), pos));
    }
    w.world().step(1);  // loads (generates) the keep ranges
    for (int i = 0; i < player_count; ++i) {
      const engine::v3f p = players[i]->get_pos();
      players[i]->set_pos(
          {p.x, ground_above(s, static_cast<int32_t>(p.x), static_cast<int32_t>(p.z)), p.z});
    }
    w.world().step(1);  // loads the keep ranges around the players' new sections
    // The items lie 3 to 5.5 blocks from their player (outside the pickup magnet), each
    // at its own cell so that none merge.
    int spawned = 0;
    for (int i = 0; i < item_count; ++i) {
      const engine::v3f c = players[i % player_count]->get_pos();
      const int k = i / player_count;  // 0..39 around each player
      const double dx = 3 + (k % 6) * 0.5, dz = -5 + (k / 6) * 1.5;
      const double x = c.x + ((k & 1) ? dx : -dx), z = c.z + dz;
      const double y = ground_above(s, static_cast<int32_t>(x), static_cast<int32_t>(z)) + 0.5;
      if (s.entities().spawn_item({x, y, z}, s.registry().make_stack(kItemNames[i % 5]))) ++spawned;
    }
    std::vector<double> times;
    times.reserve(kSteps);
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      const auto t0 = Clock::now();
      s.step(0.05);
      times.push_back(ms_since(t0));
    }
    state.PauseTiming();
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[sorted.size() * 99 / 100];
    const double worst = sorted.back();
    const size_t worst_step =
        static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["worst_ms"] = worst;
    state.counters["items_spawned"] = spawned;
    state.counters["entities_end"] = static_cast<double>(s.entities().active_count());
    state.counters["loaded_sections"] = static_cast<double>(s.map().loaded_sections().size());
    std::printf("server load: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (step %zu)\n",
                median, p99, worst, worst_step);
    // The slowest steps, in the order they ran: what the 99th percentile and the worst are.
    std::vector<size_t> slow(times.size());
    for (size_t i = 0; i < slow.size(); ++i) slow[i] = i;
    const size_t shown = std::min<size_t>(10, slow.size());
    std::partial_sort(slow.begin(), slow.begin() + static_cast<std::ptrdiff_t>(shown), slow.end(),
                      [&](size_t a, size_t b) { return times[a] > times[b]; });
    slow.resize(shown);
    std::sort(slow.begin(), slow.end());
    for (size_t i : slow) std::printf("  step %zu: %.1f ms\n", i, times[i]);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ServerLoad)
    ->Args({50, 2000})
    ->Args({100, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A world with one player's surroundings saved; then a player joins it again and takes the
// first step.
void BM_JoinExistingWorld(benchmark::State& state) {
  testing::SurvivalWorld w(load_world());
  w.join("first", {0, 10, 0});
  w.world().step(5);
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.restart();
    engine::Server& s = w.server();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    w.join("first", {0, 10, 0});
    s.step(0.05);
    total += ms_since(t0);
    ++n;
  }
  state.counters["join_first_step_ms"] = total / static_cast<double>(n);
}
BENCHMARK(BM_JoinExistingWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's resident memory in KiB (VmRSS), 0 where /proc cannot tell.
double resident_kib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// One player moves 1,000 blocks along x twenty times; between moves the world runs long
// enough for the sections left behind to pass their unload time. What the process holds
// after the last move against what it held after the first tells whether memory is
// released as the player travels (the goal: at most 1.5 times).
void BM_TeleportMemory(benchmark::State& state) {
  for (auto _ : state) {
    testing::SurvivalWorldOptions o = load_world();
    o.settings["section_unload_timeout"] = "2";
    testing::SurvivalWorld w(o);
    engine::Player& p = w.join("traveller", {0, 10, 0});
    w.world().step(1);
    double after_first = 0, longest = 0;
    constexpr int kMoves = 20;
    for (int i = 1; i <= kMoves; ++i) {
      p.set_pos({1000.0 * i, 10, 0});
      // 3 s: the move's keep range loads, the old one unloads
      for (int k = 0; k < 60; ++k) {
        const auto t = Clock::now();
        w.world().step(1, 0.05);
        longest = std::max(longest, ms_since(t));
      }
      if (i == 1) after_first = resident_kib();
    }
    const double after_last = resident_kib();
    state.counters["rss_first_mib"] = after_first / 1024;
    state.counters["rss_last_mib"] = after_last / 1024;
    state.counters["rss_ratio"] = after_first > 0 ? after_last / after_first : 0;
    state.counters["longest_step_ms"] = longest;
    state.counters["loaded_sections"] =
        static_cast<double>(w.server().map().loaded_sections().size());
  }
}
BENCHMARK(BM_TeleportMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One player travels 5,000 blocks along x in hops of 100 blocks, a second on each hop, in a
// world with its periodic saves; then the world is saved at shutdown. For comparison the
// same journey in a second world ends with a periodic save of what changed since the last
// one: the work that the save at shutdown should not exceed. The journeys differ a little
// (generation runs on worker threads), so each world counts the sections that changed.
void BM_SaveAtShutdownAfterTravel(benchmark::State& state) {
  auto travel = [](testing::SurvivalWorld& w) {
    engine::Player& p = w.join("traveller", {0, 10, 0});
    w.world().step(20);
    for (int i = 1; i <= 50; ++i) {
      p.set_pos({100.0 * i, 10, 0});
      w.world().step(20);
    }
    // A background save still writing is not part of what is measured.
    while (w.server().map().background_save_running()) w.world().step(1, 0.001);
  };
  for (auto _ : state) {
    state.PauseTiming();
    double changed_ms = 0, final_ms = 0, loaded = 0, changed_saved = 0, changed_shut = 0;
    auto changed_sections = [](engine::Server& s) {
      double n = 0;
      for (const engine::v3i& sp : s.map().loaded_sections())
        if (const engine::Section* sec = s.map().loaded_section(sp); sec && sec->modified) ++n;
      return n;
    };
    {
      testing::SurvivalWorld w(load_world());
      travel(w);
      changed_saved = changed_sections(w.server());
      const auto t0 = Clock::now();
      w.server().save();
      changed_ms = ms_since(t0);
    }
    {
      testing::SurvivalWorld w(load_world());
      travel(w);
      loaded = static_cast<double>(w.server().map().loaded_sections().size());
      changed_shut = changed_sections(w.server());
      const auto t0 = Clock::now();
      w.server().shutdown();
      final_ms = ms_since(t0);
    }
    state.counters["save_at_shutdown_ms"] = final_ms;
    state.counters["save_of_changes_ms"] = changed_ms;
    state.counters["loaded_sections"] = loaded;
    state.counters["changed_sections_save"] = changed_saved;
    state.counters["changed_sections_shutdown"] = changed_shut;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveAtShutdownAfterTravel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace survival
