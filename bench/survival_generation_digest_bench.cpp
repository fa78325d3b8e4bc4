// A digest of what the survival game's generators make: two dozen chunks of each generator
// (neighbouring chunks and chunks far apart, at several heights) are generated in a fixed
// order, then the blocks, light and param2 of every section they reached are hashed. The
// digest is printed to stderr; the same tree gives the same digest, so comparing it before
// and after a change to generation shows whether the worlds it makes stayed the same. The
// time of the whole run is the benchmark's figure.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/testing/fixtures.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// FNV-1a over bytes.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

const char* const kGenerators[] = {"terrain", "", "flat", "v6", "singlenode"};

void BM_GenerationDigest(benchmark::State& state) {
  const std::string name = kGenerators[state.range(0)];
  Digest d;
  for (auto _ : state) {
    testing::SurvivalWorldOptions options;
    options.settings = {{"section_unload_timeout", "100000"}};
    if (!name.empty()) options.settings["mg_name"] = name;
    // The cave mushrooms draw from a generator seeded by the wall clock at load: a fixed
    // clock makes them the same from run to run.
    options.insert_before = "vkr_mapgen_core";
    options.inserted = {engine::testing::test_package(
        "fixed_clock", [](engine::Server& s) { s.clock().set_wall_clock([] { return 1000; }); })};
    testing::SurvivalWorld w(options);
    engine::Server& s = w.server();
    engine::Mapgen& m = s.mapgen();
    const int32_t n = m.params().chunk_cells();
    std::vector<engine::v3i> cells;
    // Three neighbouring chunks in a row and three far apart, at four heights.
    const int32_t heights[] = {-960, -112, -32, 48};
    const int32_t xs[] = {0, 1, 2, 40, -75, 130};
    for (int32_t y : heights)
      for (int32_t k : xs) cells.push_back({k * n - 32, y, 1000 + (k > 2 ? 37 * k * n : 0)});
    for (const engine::v3i& p : cells) m.generate_section(engine::section_of(p));
    d = Digest{};
    for (const engine::v3i& sp : s.map().loaded_sections()) {
      engine::Section* sec = s.map().loaded_section(sp);
      if (!sec) continue;
      d.add(&sp, sizeof sp);
      d.add(sec->ids.data(), sec->ids.size() * sizeof(sec->ids[0]));
      d.add(sec->light.data(), sec->light.size());
      d.add(sec->state.data(), sec->state.size());
      if (std::getenv("DIGEST_SECTIONS")) {
        Digest a, b, c;
        a.add(sec->ids.data(), sec->ids.size() * sizeof(sec->ids[0]));
        b.add(sec->light.data(), sec->light.size());
        c.add(sec->state.data(), sec->state.size());
        if (const char* f = std::getenv("DIGEST_DUMP")) {
          const auto names = s.registry().content_names();
          std::FILE* out = std::fopen(f, "a");
          for (size_t i = 0; i < sec->ids.size(); ++i)
            std::fprintf(out, "%d %d %d %zu %s %d %d\n", sp.x, sp.y, sp.z, i,
                         names.name(sec->ids[i]).c_str(), sec->light[i], sec->state[i]);
          std::fclose(out);
        }
        std::fprintf(stderr, "section %d %d %d %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n",
                     sp.x, sp.y, sp.z, a.h, b.h, c.h);
      }
    }
  }
  std::fprintf(stderr, "digest %s %016" PRIx64 "\n", name.empty() ? "(unnamed)" : name.c_str(),
               d.h);
}
BENCHMARK(BM_GenerationDigest)
    ->DenseRange(0, 4)
    ->ArgName("generator")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace survival
