// What the generation benchmarks share: the pass times of single chunks as counters, and
// the batches of 64 chunks with their arguments and counters.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/mapgen/mapgen.h"

namespace engine::bench {

// seconds over all chunks as a counter in milliseconds per chunk.
inline benchmark::Counter per_chunk_ms(double seconds, int64_t chunks) {
  return benchmark::Counter(1000.0 * seconds / static_cast<double>(chunks));
}

inline void add_pass_times(PassTimes& sum, const PassTimes& t) {
  sum.read += t.read;
  sum.terrain += t.terrain;
  sum.caves += t.caves;
  sum.biomes += t.biomes;
  sum.ores += t.ores;
  sum.decorations += t.decorations;
  sum.local_hooks += t.local_hooks;
  sum.light += t.light;
  sum.to_map += t.to_map;
  sum.hooks += t.hooks;
  sum.finish += t.finish;
}

inline double total_of(const PassTimes& t) {
  return t.read + t.terrain + t.caves + t.biomes + t.ores + t.decorations + t.local_hooks +
         t.light + t.to_map + t.hooks + t.finish;
}

// Every step of a chunk per chunk, which add up to the whole chunk: the map reads, the
// engine's passes, the chunk-local hooks, the map writes, the generation hooks and the end.
inline void set_pass_counters(benchmark::State& state, const PassTimes& sum, int64_t chunks) {
  state.counters["read_ms"] = per_chunk_ms(sum.read, chunks);
  state.counters["terrain_ms"] = per_chunk_ms(sum.terrain, chunks);
  state.counters["caves_ms"] = per_chunk_ms(sum.caves, chunks);
  state.counters["biomes_ms"] = per_chunk_ms(sum.biomes, chunks);
  state.counters["ores_ms"] = per_chunk_ms(sum.ores, chunks);
  state.counters["decorations_ms"] = per_chunk_ms(sum.decorations, chunks);
  state.counters["local_hooks_ms"] = per_chunk_ms(sum.local_hooks, chunks);
  state.counters["light_ms"] = per_chunk_ms(sum.light, chunks);
  state.counters["to_map_ms"] = per_chunk_ms(sum.to_map, chunks);
  state.counters["hooks_ms"] = per_chunk_ms(sum.hooks, chunks);
  state.counters["finish_ms"] = per_chunk_ms(sum.finish, chunks);
  state.counters["steps_ms"] = per_chunk_ms(total_of(sum), chunks);
}

// The surface sections of the next batch of 64 new chunks of edge n: an 8 x 8 block from
// (x0, 2000) in x and z, the chunks `spacing` chunks apart (1: neighbours). x0 moves on
// past the block and a gap of four chunks, so that every batch is new.
inline std::vector<v3i> next_batch(int32_t& x0, int32_t n, int32_t spacing) {
  std::vector<v3i> sections;
  for (int32_t k = 0; k < 8; ++k)
    for (int32_t i = 0; i < 8; ++i)
      sections.push_back(section_of({x0 + i * spacing * n, 0, 2000 + k * spacing * n}));
  x0 += 8 * spacing * n + 4 * n;
  return sections;
}

// Per chunk, between the generator's totals before the batches and after them: the
// engine's passes (on the worker threads, or on the calling thread without them), and on the
// calling thread the map reads, the rest (map, hooks, end), their sum (the calling thread's
// share of a chunk, the passes aside) and the waits for the workers.
inline void set_totals_counters(benchmark::State& state, const GenerationTotals& before,
                                const GenerationTotals& after, int64_t chunks) {
  state.counters["passes_ms"] = per_chunk_ms(after.passes - before.passes, chunks);
  state.counters["reads_ms"] = per_chunk_ms(after.reads - before.reads, chunks);
  state.counters["commits_ms"] = per_chunk_ms(after.commits - before.commits, chunks);
  state.counters["server_ms"] =
      per_chunk_ms(after.reads - before.reads + after.commits - before.commits, chunks);
  state.counters["waits_ms"] = per_chunk_ms(after.waits - before.waits, chunks);
}

// The runs of a batch benchmark: range(0) worker threads (0: all on the calling thread) and
// range(1) the spacing of the chunks, two batches each, in real time (the work is on other
// threads).
inline void batch_runs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "spacing"})
      ->Args({0, 1})
      ->Args({1, 1})
      ->Args({8, 1})
      ->Args({1, 2})
      ->Args({8, 2})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2)
      ->UseRealTime();
}

}  // namespace engine::bench
