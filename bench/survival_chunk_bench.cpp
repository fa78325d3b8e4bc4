// New chunks of the whole survival game: an overworld surface chunk and an underground chunk
// on one core, each through the engine's passes and every generation hook the game
// registers, beside the naive reference of the same run (bench/naive_noise.h); batches of 64
// chunks on worker threads; a player travelling; chunks made while a large save is written.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/generation_bench.h"
#include "bench/naive_noise.h"
#include "engine/core/cpu_count.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The fastest of a few chunks of the naive reference, in seconds.
double naive_seconds(int32_t n) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(naive::chunk_sum(n, k * n, -32, 1000));
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

// The naive reference alone (bench/naive_noise.h): compare it with naive_noise_alone.
void BM_NaiveNoiseChunk(benchmark::State& state) {
  int32_t x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(naive::chunk_sum(80, x, -32, 1000));
    x += 80;
  }
}
BENCHMARK(BM_NaiveNoiseChunk)->Unit(benchmark::kMillisecond)->Iterations(10);

// The processor time of the calling thread, in seconds.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Chunks of the whole game in a row along +x at the height of the section y (range(0)),
// each new, in a world whose generator is named "terrain" (range(1) = 0) or is not named, as
// in a new world of the game (range(1) = 1; "v7" and any other name run the same generator,
// with the game's decorations). Counters per chunk: every step (they add up to steps_ms),
// the whole chunk (chunk_ms, and chunk_cpu_ms of processor time, which a loaded machine
// disturbs less), the naive reference of the same run and the ratio of the chunk to it.
void BM_SurvivalChunk(benchmark::State& state) {
  testing::SurvivalWorldOptions options;
  options.settings = {{"section_unload_timeout", "0"}};
  if (state.range(1) == 0) options.settings["mg_name"] = "terrain";
  testing::SurvivalWorld w(options);
  engine::Server& s = w.server();
  engine::Mapgen& m = s.mapgen();
  const int32_t n = m.params().chunk_cells();
  const int32_t y = static_cast<int32_t>(state.range(0));
  int32_t x = -32;
  engine::PassTimes sum;
  double total = 0, cpu = 0;
  int64_t chunks = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = thread_seconds();
    m.generate_section(engine::section_of({x, y, 1000}));
    cpu += thread_seconds() - c0;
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
  state.counters["chunk_ms"] = engine::bench::per_chunk_ms(total, chunks);
  state.counters["chunk_cpu_ms"] = engine::bench::per_chunk_ms(cpu, chunks);
  // What the steps do not cover (the generator's own bookkeeping around them).
  state.counters["other_ms"] =
      engine::bench::per_chunk_ms(total - engine::bench::total_of(sum), chunks);
  state.counters["naive_ms"] = benchmark::Counter(1000.0 * naive);
  state.counters["ratio"] = benchmark::Counter(total / static_cast<double>(chunks) / naive);
}
// A surface chunk (the chunk of heights -32 ... 47) and an underground one (-112 ... -33),
// and the surface chunk of the generator a new world runs.
BENCHMARK(BM_SurvivalChunk)
    ->ArgNames({"section_y", "unnamed"})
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
  // One batch first, not counted: the buffers of the chunks and the workers' memory are
  // made then, once for the game's life, as in a game that has generated a while.
  m.generate_sections(engine::bench::next_batch(x0, n, spacing));
  s.map().unload_unused({}, 0);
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
// not held back: they may fall where the ground is still missing). The world saves as the
// game does (every 10 s of game time, written in the background; commits that wait for the
// disk as by default). The worker threads (range(0)) and the keep range made at once
// (range(1) = 0) or in the background, at most range(1) chunks put into the map per step;
// -1 leaves the setting at its default. Counters: the longest step in milliseconds, the
// chunks made, the steps taken, the seconds until the last keep range was in, the longest
// time a step spent on generation on the server thread (map reads, map writes, hooks, the
// passes it ran itself and the waits for the worker threads; the rest of a step, such as a
// periodic save, is not generation), and the longest step that started a periodic save (its
// copy of the changed sections) beside the longest of the other steps.
void BM_SurvivalTravel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    testing::SurvivalWorldOptions options;
    options.settings = {{"mg_name", "terrain"},
                        {"map_save_in_background", "true"},
                        {"sqlite_synchronous", "normal"}};
    if (state.range(0) >= 0) options.settings["mapgen_threads"] = std::to_string(state.range(0));
    if (state.range(1) >= 0)
      options.settings["mapgen_chunks_per_step"] = std::to_string(state.range(1));
    auto w = std::make_unique<testing::SurvivalWorld>(options);
    engine::Server& s = w->server();
    int64_t made = 0;
    s.hooks().generated.push_back([&](engine::v3i, engine::v3i, uint32_t) { ++made; });
    state.ResumeTiming();
    double longest = 0, longest_generation = 0, longest_saving = 0, longest_other = 0;
    int64_t steps = 0;
    const auto t0 = Clock::now();
    auto step = [&] {
      const auto t = Clock::now();
      const engine::GenerationTotals g0 = s.mapgen().totals();
      const bool writing = s.map().background_save_running();
      s.step(0.05);
      const double took = seconds_since(t);
      const engine::GenerationTotals& g1 = s.mapgen().totals();
      longest_generation =
          std::max(longest_generation, g1.reads + g1.commits + g1.waits + g1.passes_here -
                                           g0.reads - g0.commits - g0.waits - g0.passes_here);
      longest = std::max(longest, took);
      // A step that started the periodic save copied the sections it writes.
      double& longest_kind =
          !writing && s.map().background_save_running() ? longest_saving : longest_other;
      longest_kind = std::max(longest_kind, took);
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
    state.counters["threads"] = benchmark::Counter(
        static_cast<double>(state.range(0) >= 0 ? state.range(0) : engine::usable_cores() - 1));
    state.counters["longest_step_ms"] = benchmark::Counter(1000.0 * longest);
    state.counters["longest_generation_ms"] = benchmark::Counter(1000.0 * longest_generation);
    state.counters["longest_save_start_ms"] = benchmark::Counter(1000.0 * longest_saving);
    state.counters["longest_other_ms"] = benchmark::Counter(1000.0 * longest_other);
    state.counters["chunks"] = benchmark::Counter(static_cast<double>(made));
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
    state.counters["seconds"] = benchmark::Counter(total);
  }
}
BENCHMARK(BM_SurvivalTravel)
    ->ArgNames({"threads", "per_step"})
    ->Args({-1, -1})
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({8, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Chunks generated one at a time on the server thread while the periodic save's writer
// thread commits 10,000 changed sections, and as many chunks after it. Counters: the
// longest chunk during the save and after it, their ratio, the chunks made during the save
// and the save's seconds.
void BM_GenerationDuringSave(benchmark::State& state) {
  testing::SurvivalWorldOptions options;
  options.settings = {{"mg_name", "terrain"},
                      {"section_unload_timeout", "1e6"},
                      {"map_save_interval", "1e6"},
                      {"sqlite_synchronous", "normal"}};
  testing::SurvivalWorld w(options);
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  const int32_t n = s.mapgen().params().chunk_cells();
  // 80 chunks of 125 sections: 10,000 sections to save.
  std::vector<engine::v3i> made;
  for (int32_t i = 0; i < 80; ++i)
    made.push_back(engine::section_of({(i % 10) * n, 0, (i / 10) * n}));
  map.prepare_sections(made);
  std::vector<engine::Section*> saved;
  for (const engine::v3i& sp : map.loaded_sections()) saved.push_back(map.loaded_section(sp));
  int32_t x = 2000;
  double during = 0, after = 0, save_seconds = 0;
  int64_t chunks = 0;
  for (auto _ : state) {
    for (engine::Section* sec : saved) sec->modified = true;
    const auto t0 = Clock::now();
    map.start_background_save();
    int64_t k = 0;
    for (; !map.poll_background_save(); ++k, x += n) {
      const auto t = Clock::now();
      s.mapgen().generate_section(engine::section_of({x, 0, 0}));
      during = std::max(during, seconds_since(t));
    }
    save_seconds = seconds_since(t0);
    for (int64_t j = 0; j < std::max<int64_t>(k, 3); ++j, x += n) {
      const auto t = Clock::now();
      s.mapgen().generate_section(engine::section_of({x, 0, 0}));
      after = std::max(after, seconds_since(t));
    }
    chunks += k;
  }
  state.counters["sections_saved"] = benchmark::Counter(static_cast<double>(saved.size()));
  state.counters["longest_during_save_ms"] = benchmark::Counter(1000.0 * during);
  state.counters["longest_after_ms"] = benchmark::Counter(1000.0 * after);
  state.counters["ratio"] = benchmark::Counter(during / after);
  state.counters["chunks_during_save"] = benchmark::Counter(static_cast<double>(chunks));
  state.counters["save_s"] = benchmark::Counter(save_seconds);
}
BENCHMARK(BM_GenerationDuringSave)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace survival
