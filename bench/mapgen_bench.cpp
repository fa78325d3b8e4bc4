// One overworld chunk of the default generator with a biome table, ores and decorations:
// the engine's passes (terrain, caves, biomes, ores, decorations, light) per chunk, each
// reported as a counter in milliseconds, and the whole generation including the map work.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/generation_bench.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

NodeDef liquid(const std::string& name) {
  NodeDef d = testing::test_block(name);
  d.blocks_movement = false;
  d.carries_light = true;
  d.sunlight_passes = true;
  d.liquid.kind = LiquidKind::Source;
  d.liquid.source = name;
  d.liquid.flowing = name;
  return d;
}

NodeDef plant(const std::string& name) {
  NodeDef d = testing::test_block(name);
  d.blocks_movement = false;
  d.carries_light = true;
  d.sunlight_passes = true;
  d.floodable = true;
  return d;
}

// Blocks for every role the generator uses, eight biomes in the manner of a survival game,
// three ores and three decorations.
PackageSpec overworld() {
  return testing::test_package("b", [](Server& s) {
    Registry& r = s.registry();
    const char* solid[] = {"b:stone", "b:dirt", "b:grass",     "b:sand", "b:gravel", "b:snow_block",
                           "b:coal",  "b:iron", "b:sandstone", "b:clay", "b:tree",   "b:leaves"};
    for (const char* n : solid) r.register_block(testing::test_block(n, {{"cracky", 1}}));
    r.register_block(liquid("b:water"));
    r.register_block(liquid("b:river_water"));
    r.register_block(plant("b:tallgrass"));
    r.register_block(plant("b:flower"));
    const std::pair<const char*, const char*> roles[] = {
        {"mapgen_stone", "b:stone"},
        {"mapgen_water_source", "b:water"},
        {"mapgen_river_water_source", "b:river_water"},
        {"mapgen_dirt", "b:dirt"},
        {"mapgen_dirt_with_grass", "b:grass"},
        {"mapgen_sand", "b:sand"}};
    for (const auto& [alias, name] : roles) r.register_alias(alias, name);
    Mapgen& m = s.mapgen();
    struct B {
      const char* name;
      const char* top;
      const char* filler;
      int y_min, y_max;
      double heat, humidity;
    };
    const B biomes[] = {
        {"plains", "b:grass", "b:dirt", 3, 200, 50, 50},
        {"plains_beach", "b:sand", "b:sand", 0, 2, 50, 50},
        {"plains_ocean", "b:sand", "b:sand", -200, -1, 50, 50},
        {"desert", "b:sand", "b:sandstone", -200, 200, 90, 10},
        {"taiga", "b:snow_block", "b:dirt", 3, 200, 10, 60},
        {"taiga_ocean", "b:gravel", "b:gravel", -200, 2, 10, 60},
        {"jungle", "b:grass", "b:clay", 1, 200, 80, 90},
        {"underground", "", "", -31000, -201, 50, 50},
    };
    for (const B& b : biomes) {
      BiomeDef d;
      d.name = b.name;
      d.top = b.top;
      d.filler = b.filler;
      d.y_min = b.y_min;
      d.y_max = b.y_max;
      d.heat_point = b.heat;
      d.humidity_point = b.humidity;
      d.vertical_blend = 2;
      m.register_biome(d);
    }
    auto ore = [&](OreType type, const char* block, int rarity, int per, int size, int y0, int y1) {
      OreDef o;
      o.type = type;
      o.ore = block;
      o.hosts = {"b:stone"};
      o.rarity = rarity;
      o.per_cluster = per;
      o.cluster_size = size;
      o.y_min = y0;
      o.y_max = y1;
      m.register_ore(o);
    };
    ore(OreType::Scatter, "b:coal", 8 * 8 * 8, 8, 3, -31000, 64);
    ore(OreType::Scatter, "b:iron", 9 * 9 * 9, 5, 3, -31000, 0);
    ore(OreType::Blob, "b:gravel", 16 * 16 * 16, 1, 6, -31000, 64);
    auto deco = [&](const char* block, double fill, const char* on) {
      DecorationDef d;
      d.place_on = {on};
      d.blocks = {block};
      d.fill_ratio = fill;
      m.register_decoration(d);
    };
    deco("b:tallgrass", 0.3, "b:grass");
    deco("b:flower", 0.02, "b:grass");
    DecorationDef tree;
    tree.type = DecorationType::Schematic;
    tree.place_on = {"b:grass"};
    tree.fill_ratio = 0.004;
    Schematic sch = Schematic::filled({5, 6, 5}, SchematicEntry{"air", 0, 0});
    sch.palette.push_back({"b:leaves", 0, 255});
    sch.palette.push_back({"b:tree", 0, 255, true});
    for (int y = 0; y < 6; ++y)
      for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x) {
          if (x == 2 && z == 2 && y < 5)
            sch.cells[sch.index(x, y, z)] = 2;
          else if (y >= 3)
            sch.cells[sch.index(x, y, z)] = 1;
        }
    tree.schematic = std::make_shared<Schematic>(sch);
    tree.flags.centre_x = tree.flags.centre_z = true;
    tree.offset_y = 1;
    m.register_decoration(tree);
  });
}

// Chunks at the surface (minp.y = -32) in a row along +x, each new.
void BM_OverworldChunk(benchmark::State& state) {
  testing::TestWorldOptions o;
  o.packages = {overworld()};
  o.settings = {{"section_unload_timeout", "0"}};
  o.simple_terrain = false;
  testing::TestWorld w(o);
  Mapgen& m = w->mapgen();
  int32_t x = -32;
  PassTimes sum;
  double engine = 0;
  int64_t chunks = 0;
  for (auto _ : state) {
    m.generate_section(section_of({x, 0, 1000}));
    const PassTimes& t = m.last_pass_times();
    bench::add_pass_times(sum, t);
    engine += t.terrain + t.caves + t.biomes + t.ores + t.decorations + t.light;
    ++chunks;
    x += 80;
    state.PauseTiming();
    // Keep memory flat: the sections of earlier chunks go (nothing is saved).
    w->map().unload_unused({}, 0);
    state.ResumeTiming();
  }
  bench::set_pass_counters(state, sum, chunks);
  state.counters["engine_ms"] = bench::per_chunk_ms(engine, chunks);
}
BENCHMARK(BM_OverworldChunk)->Unit(benchmark::kMillisecond)->Iterations(40);

// A batch of 64 new surface chunks of the same world (no game hooks: the engine's passes on
// the worker threads, the map reads and writes on the calling thread) asked for at once with
// range(0) worker threads (0: all on the calling thread): an 8 x 8 block of neighbouring
// chunks (range(1) = 1) or 64 chunks each one chunk apart (range(1) = 2). Counters: chunks
// per second; per chunk the passes and the calling thread's reads, writes and waits.
void BM_OverworldBatch(benchmark::State& state) {
  testing::TestWorldOptions o;
  o.packages = {overworld()};
  o.settings = {{"section_unload_timeout", "0"},
                {"mapgen_threads", std::to_string(state.range(0))}};
  o.simple_terrain = false;
  testing::TestWorld w(o);
  Mapgen& m = w->mapgen();
  const int32_t n = m.params().chunk_cells();
  const int32_t spacing = static_cast<int32_t>(state.range(1));
  int32_t x0 = 0;
  int64_t chunks = 0;
  const GenerationTotals before = m.totals();
  for (auto _ : state) {
    m.generate_sections(bench::next_batch(x0, n, spacing));
    chunks += 64;
    state.PauseTiming();
    w->map().unload_unused({}, 0);
    state.ResumeTiming();
  }
  state.counters["chunks_per_s"] =
      benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kIsRate);
  bench::set_totals_counters(state, before, m.totals(), chunks);
}
BENCHMARK(BM_OverworldBatch)->Apply(bench::batch_runs);

}  // namespace
}  // namespace engine
