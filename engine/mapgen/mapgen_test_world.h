// Test support for the map generator tests: a package with blocks for the generator roles
// ("g:stone", "g:water", ...), worlds that use the real generator, and readers of chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/hash.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"

namespace engine::testing {

inline NodeDef gen_liquid(const std::string& name) {
  NodeDef d = test_block(name);
  d.blocks_movement = false;
  d.carries_light = true;
  d.liquid.kind = LiquidKind::Source;
  d.liquid.source = name;
  d.liquid.flowing = name;
  return d;
}

inline NodeDef gen_plant(const std::string& name, int light_source = 0) {
  NodeDef d = test_block(name);
  d.blocks_movement = false;
  d.carries_light = true;
  d.sunlight_passes = true;
  d.floodable = true;
  d.light_source = light_source;
  return d;
}

// Solid blocks g:stone, g:dirt, g:grass, g:sand, g:gravel, g:snow, g:ore, g:ore2, g:clay,
// g:tree, g:leaves, g:marker (group "marker"); liquids g:water, g:river_water; plants
// g:plant, g:flower, g:lamp (light 10). The roles stone, water source, river water source,
// dirt, dirt with grass, sand, tree trunk and leaves name them. `extra` runs after.
inline PackageSpec gen_package(std::function<void(Server&)> extra = {}) {
  return test_package("g", [extra](Server& s) {
    Registry& r = s.registry();
    for (const char* n : {"g:stone", "g:dirt", "g:grass", "g:sand", "g:gravel", "g:snow", "g:ore",
                          "g:ore2", "g:clay", "g:tree", "g:leaves"})
      r.register_block(test_block(n, {{"cracky", 1}}));
    r.register_block(test_block("g:marker", {{"marker", 1}}));
    r.register_block(gen_liquid("g:water"));
    r.register_block(gen_liquid("g:river_water"));
    r.register_block(gen_plant("g:plant"));
    r.register_block(gen_plant("g:flower"));
    r.register_block(gen_plant("g:lamp", 10));
    const std::pair<const char*, const char*> roles[] = {
        {"mapgen_stone", "g:stone"},
        {"mapgen_water_source", "g:water"},
        {"mapgen_river_water_source", "g:river_water"},
        {"mapgen_dirt", "g:dirt"},
        {"mapgen_dirt_with_grass", "g:grass"},
        {"mapgen_sand", "g:sand"},
        {"mapgen_tree", "g:tree"},
        {"mapgen_leaves", "g:leaves"}};
    for (const auto& [alias, name] : roles) r.register_alias(alias, name);
    if (extra) extra(s);
  });
}

// A world with the real generator, the given generator settings and seed.
inline std::unique_ptr<TestWorld> gen_world(
    std::map<std::string, std::string> settings = {}, std::string seed = "1",
    std::function<void(Server&)> extra = {},
    std::optional<std::filesystem::path> folder = std::nullopt) {
  TestWorldOptions o;
  o.packages = {gen_package(std::move(extra))};
  o.settings = std::move(settings);
  o.seed = std::move(seed);
  o.simple_terrain = false;
  o.folder = std::move(folder);
  return std::make_unique<TestWorld>(std::move(o));
}

// Generates the chunk holding the cell and returns its lowest cell.
inline v3i generate_at(Server& s, v3i cell) {
  s.map().prepare_section(section_of(cell));
  return s.mapgen().chunk_min(cell);
}

// The block name at a cell ("ignore" when not loaded).
inline std::string name_at(Server& s, v3i p) { return s.map().get_block(p).name; }

// Every cell of a loaded chunk: its block name per cell, in (z, y, x) order.
inline std::vector<std::string> chunk_names(Server& s, v3i minp) {
  const int32_t n = s.mapgen().params().chunk_cells();
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n) * n * n);
  for (int32_t z = minp.z; z < minp.z + n; ++z)
    for (int32_t y = minp.y; y < minp.y + n; ++y)
      for (int32_t x = minp.x; x < minp.x + n; ++x)
        out.push_back(s.map().get_block({x, y, z}).name);
  return out;
}

// A digest of a loaded chunk's content ids, light and state bytes.
inline uint64_t chunk_digest(Server& s, v3i minp) {
  const int32_t n = s.mapgen().params().chunk_cells();
  uint64_t h = 0;
  for (int32_t z = minp.z; z < minp.z + n; z += 16)
    for (int32_t y = minp.y; y < minp.y + n; y += 16)
      for (int32_t x = minp.x; x < minp.x + n; x += 16) {
        const Section* sec = s.map().loaded_section(section_of({x, y, z}));
        if (!sec) return 0;
        for (int32_t i = 0; i < kSectionVolume; ++i)
          h = mix64(h ^ (uint64_t{sec->ids[static_cast<size_t>(i)]} << 16 |
                         uint64_t{sec->light[static_cast<size_t>(i)]} << 8 |
                         sec->state[static_cast<size_t>(i)]));
      }
  return h;
}

}  // namespace engine::testing
