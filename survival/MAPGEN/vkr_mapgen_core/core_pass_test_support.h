// Test support for the core pass tests: worlds loaded up to the map-generation core with
// stand-ins for the Nether and End blocks, chunk generation and cell counts over layers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/testing/fixtures.h"
#include "survival/testing/survival_world.h"

namespace survival::core_pass_testing {

// The Nether and End blocks the core pass writes, each registered only when its package
// has not registered it.
inline engine::PackageSpec dimension_standins() {
  return engine::testing::test_package("test_dimensions", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    for (const char* name : {"vkr_nether:netherrack", "vkr_nether:soul_sand", "vkr_end:end_stone"})
      if (!reg.item(name)) reg.register_block(engine::testing::test_block(std::string(":") + name));
    if (!reg.item("vkr_nether:nether_lava_source")) {
      engine::NodeDef lava = engine::testing::gen_liquid(":vkr_nether:nether_lava_source");
      lava.liquid.source = lava.liquid.flowing = "vkr_nether:nether_lava_source";
      lava.light_source = 14;
      reg.register_block(lava);
    }
  });
}

// A world with the game loaded up to the map-generation core, the stand-ins before it.
inline testing::SurvivalWorldOptions core_world(std::map<std::string, std::string> settings) {
  testing::SurvivalWorldOptions o;
  o.stop_after = "vkr_mapgen_core";
  o.settings = std::move(settings);
  o.insert_before = "vkr_mapgen_core";
  o.inserted = {dimension_standins()};
  return o;
}

inline int32_t chunk_size(engine::Server& s) { return s.mapgen().params().chunk_cells(); }

// The cells of the chunk at minp with height y0..y1 (whole chunk in x and z) that hold the
// block, and those that do not.
struct LayerCount {
  int64_t holding = 0, other = 0;
};

inline LayerCount count_layers(engine::Server& s, engine::v3i minp, int32_t y0, int32_t y1,
                               const std::string& block) {
  const int32_t n = chunk_size(s);
  const engine::ContentId id = s.registry().content_id(block);
  LayerCount c;
  for (int32_t z = minp.z; z < minp.z + n; ++z)
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = minp.x; x < minp.x + n; ++x)
        (s.map().get_id({x, y, z}) == id ? c.holding : c.other) += 1;
  return c;
}

// How many cells of the whole chunk hold the block.
inline int64_t count_in_chunk(engine::Server& s, engine::v3i minp, const std::string& block) {
  return count_layers(s, minp, minp.y, minp.y + chunk_size(s) - 1, block).holding;
}

}  // namespace survival::core_pass_testing
