// Saving 10,000 changed sections against a plain baseline measured in the same run: each
// section's cells compressed at zlib level 1 and inserted into an SQLite database in
// write-ahead-log mode, all in one transaction; the map's records at zlib level 1 and at
// zlib's default level. Counters: both times in milliseconds,
// their ratio, and the memory a loaded section holds (KiB, counted from its arrays).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/compress.h"
#include "engine/core/sqlite_db.h"
#include "engine/map/map.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The bytes a loaded section holds: the record, its arrays and its hash table entry.
double section_bytes(const Section& s) {
  return static_cast<double>(sizeof(Section) + s.ids.capacity() * sizeof(ContentId) +
                             s.light.capacity() + s.state.capacity() + 2 * sizeof(void*) +
                             sizeof(v3i) + sizeof(std::unique_ptr<Section>));
}

void BM_SaveChangedSections(benchmark::State& state) {
  // The zlib level of the map's records: 1 (the default) or -1 (zlib's own default).
  testing::TestWorld w({}, {{"map_save_interval", "1000000"},
                            {"sqlite_synchronous", "normal"},
                            {"map_compression_level", std::to_string(state.range(0))}});
  Map& map = w->map();
  for (int32_t z = 0; z < 25; ++z)
    for (int32_t y = -8; y < 8; ++y)
      for (int32_t x = 0; x < 25; ++x) map.prepare_section({x, y, z});
  std::vector<Section*> sections;
  for (int32_t z = 0; z < 25; ++z)
    for (int32_t y = -8; y < 8; ++y)
      for (int32_t x = 0; x < 25; ++x)
        if (Section* s = map.loaded_section({x, y, z})) sections.push_back(s);
  map.save(false);
  double bytes = 0;
  for (const Section* s : sections) bytes += section_bytes(*s);

  SqliteDb base(w->log());
  base.open(w.path() / "baseline.sqlite", SqliteSync::Normal);
  base.exec(
      "CREATE TABLE IF NOT EXISTS sections (x INTEGER, y INTEGER, z INTEGER, data BLOB, "
      "PRIMARY KEY (x, y, z))");
  SqliteStatement insert =
      base.prepare("INSERT OR REPLACE INTO sections (x, y, z, data) VALUES (?1, ?2, ?3, ?4)");

  double save_ms = 0, base_ms = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    for (Section* s : sections) s->modified = true;
    auto t0 = Clock::now();
    map.save(false);
    save_ms += ms_since(t0);

    t0 = Clock::now();
    base.begin();
    std::string payload;
    for (const Section* s : sections) {
      payload.assign(reinterpret_cast<const char*>(s->ids.data()),
                     s->ids.size() * sizeof(ContentId));
      payload.append(reinterpret_cast<const char*>(s->light.data()), s->light.size());
      payload.append(reinterpret_cast<const char*>(s->state.data()), s->state.size());
      insert.bind(1, int64_t{s->pos.x}).bind(2, int64_t{s->pos.y}).bind(3, int64_t{s->pos.z});
      insert.bind_blob(4, compress(payload, 1));
      insert.run();
      insert.reset();
    }
    base.commit();
    base_ms += ms_since(t0);
    ++runs;
  }
  state.counters["sections"] = static_cast<double>(sections.size());
  state.counters["save_ms"] = save_ms / static_cast<double>(runs);
  state.counters["baseline_ms"] = base_ms / static_cast<double>(runs);
  state.counters["save_over_baseline"] = save_ms / base_ms;
  state.counters["KiB_per_section"] = bytes / static_cast<double>(sections.size()) / 1024.0;
}
BENCHMARK(BM_SaveChangedSections)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace engine
