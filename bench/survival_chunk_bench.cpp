// New chunks of the whole survival game on one core: an overworld surface chunk and an
// underground chunk, each through the engine's passes and every generation hook the game
// registers, beside the naive reference of the same run: a two-octave 3D gradient noise
// sampled at every cell of one chunk. Counters per chunk in milliseconds, and the ratio of a
// chunk to the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/generation_bench.h"
#include "engine/core/noise.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The reference: noise3d{spread (48, 24, 48), 2 octaves, persistence 0.5} at every cell of
// one chunk of edge n, one value at a time. The sum keeps the loop from being dropped.
double naive_chunk(int32_t n, engine::v3i minp) {
  engine::NoiseSpec spec;
  spec.spread_x = spec.spread_z = 48;
  spec.spread_y = 24;
  spec.octaves = 2;
  spec.persistence = 0.5;
  spec.seed = 7121;
  static const engine::Noise3D noise(spec, engine::SeedMode::WorldService, 1);
  double sum = 0;
  for (int32_t z = minp.z; z < minp.z + n; ++z)
    for (int32_t y = minp.y; y < minp.y + n; ++y)
      for (int32_t x = minp.x; x < minp.x + n; ++x) sum += noise.get(x, y, z);
  return sum;
}

// The fastest of a few runs of the reference, in seconds.
double naive_seconds(int32_t n) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(naive_chunk(n, {k * n, -32, 1000}));
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

void BM_NaiveNoiseChunk(benchmark::State& state) {
  int32_t x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(naive_chunk(80, {x, -32, 1000}));
    x += 80;
  }
}
BENCHMARK(BM_NaiveNoiseChunk)->Unit(benchmark::kMillisecond)->Iterations(10);

// Chunks of the whole game in a row along +x at the height of the section y (range(0)),
// each new, in a world of the default generator (range(1) = 0) or of "v7" (range(1) = 1).
void BM_SurvivalChunk(benchmark::State& state) {
  testing::SurvivalWorldOptions options;
  options.settings = {{"section_unload_timeout", "0"}};
  if (state.range(1) == 1) options.settings["mg_name"] = "v7";
  testing::SurvivalWorld w(options);
  engine::Server& s = w.server();
  engine::Mapgen& m = s.mapgen();
  const int32_t n = m.params().chunk_cells();
  const int32_t y = static_cast<int32_t>(state.range(0));
  int32_t x = -32;
  engine::PassTimes sum;
  double total = 0;
  int64_t chunks = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    m.generate_section(engine::section_of({x, y, 1000}));
    total += seconds_since(t0);
    engine::bench::add_pass_times(sum, m.last_pass_times());
    ++chunks;
    x += n;
    state.PauseTiming();
    s.map().unload_unused({}, 0);  // keep memory flat; nothing is saved
    state.ResumeTiming();
  }
  const double naive = naive_seconds(n);
  engine::bench::set_pass_counters(state, sum, chunks);
  state.counters["hooks_ms"] = engine::bench::per_chunk_ms(sum.hooks, chunks);
  state.counters["chunk_ms"] = engine::bench::per_chunk_ms(total, chunks);
  state.counters["naive_ms"] = benchmark::Counter(1000.0 * naive);
  state.counters["ratio"] = benchmark::Counter(total / static_cast<double>(chunks) / naive);
}
// A surface chunk (the chunk of heights -32 ... 47) and an underground one (-112 ... -33),
// and the surface chunk of a "v7" world.
BENCHMARK(BM_SurvivalChunk)
    ->ArgNames({"section_y", "v7"})
    ->Args({0, 0})
    ->Args({-100, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// A batch of 64 new surface chunks asked for at once, with the given number of worker
// threads (0: all on the server thread): an 8 x 8 block of neighbouring chunks (range(1) =
// 1), or 64 chunks each one chunk apart from the next (range(1) = 2). Counter: chunks per
// second.
void BM_SurvivalBatch(benchmark::State& state) {
  testing::SurvivalWorldOptions options;
  options.settings = {{"section_unload_timeout", "0"},
                      {"mapgen_threads", std::to_string(state.range(0))}};
  testing::SurvivalWorld w(options);
  engine::Server& s = w.server();
  engine::Mapgen& m = s.mapgen();
  const int32_t n = m.params().chunk_cells();
  const int32_t spacing = static_cast<int32_t>(state.range(1));
  int32_t x0 = 0;
  double total = 0;
  int64_t chunks = 0;
  const engine::GenerationTotals before = m.totals();
  for (auto _ : state) {
    const std::vector<engine::v3i> sections = engine::bench::next_batch(x0, n, spacing);
    const auto t0 = Clock::now();
    m.generate_sections(sections);
    total += seconds_since(t0);
    chunks += 64;
    state.PauseTiming();
    s.map().unload_unused({}, 0);
    state.ResumeTiming();
  }
  state.counters["chunks_per_s"] = benchmark::Counter(static_cast<double>(chunks) / total);
  engine::bench::set_totals_counters(state, before, m.totals(), chunks);
}
BENCHMARK(BM_SurvivalBatch)->Apply(engine::bench::batch_runs);

// A player joins a new world and is moved 1000 blocks along +x five times; after each move
// the server steps (dtime 0.05) until the keep range is in (the player's own moves are
// not held back: they may fall where the ground is still missing). The worker threads (range(0))
// and the keep range made at once (range(1) = 0) or in the background, at most range(1)
// chunks put into the map per step. Counters: the longest step in milliseconds, the chunks
// made, the steps taken, the seconds until the last keep range was in, and the longest time
// a step spent on generation on the server thread (map reads, map writes, hooks and waits
// for the worker threads; the rest of a step, such as a periodic save, is not generation).
void BM_SurvivalTravel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    testing::SurvivalWorldOptions options;
    options.settings = {{"mg_name", "terrain"},
                        {"mapgen_threads", std::to_string(state.range(0))},
                        {"mapgen_chunks_per_step", std::to_string(state.range(1))}};
    auto w = std::make_unique<testing::SurvivalWorld>(options);
    engine::Server& s = w->server();
    int64_t made = 0;
    s.hooks().generated.push_back([&](engine::v3i, engine::v3i, uint32_t) { ++made; });
    state.ResumeTiming();
    double longest = 0, longest_generation = 0;
    int64_t steps = 0;
    const auto t0 = Clock::now();
    auto step = [&] {
      const auto t = Clock::now();
      const engine::GenerationTotals g0 = s.mapgen().totals();
      s.step(0.05);
      const engine::GenerationTotals& g1 = s.mapgen().totals();
      longest_generation = std::max(
          longest_generation, g1.reads + g1.commits + g1.waits - g0.reads - g0.commits - g0.waits);
      longest = std::max(longest, seconds_since(t));
      ++steps;
    };
    engine::Player& p = w->join("traveller", {0, 10, 0});
    for (int i = 0; i <= 5; ++i) {
      p.set_pos({1000.0f * static_cast<float>(i), 10.0f, 0.0f});
      // The first step sees the player in the new section, the second walks its keep range.
      step();
      step();
      for (int k = 0; k < 100000 && s.mapgen().queued_chunks() > 0; ++k) step();
    }
    const double total = seconds_since(t0);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
    state.counters["longest_step_ms"] = benchmark::Counter(1000.0 * longest);
    state.counters["longest_generation_ms"] = benchmark::Counter(1000.0 * longest_generation);
    state.counters["chunks"] = benchmark::Counter(static_cast<double>(made));
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
    state.counters["seconds"] = benchmark::Counter(total);
  }
}
BENCHMARK(BM_SurvivalTravel)
    ->ArgNames({"threads", "per_step"})
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({8, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace survival
