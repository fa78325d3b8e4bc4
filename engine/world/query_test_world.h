// Test support for the search, path, schematic and area loading tests: a package of blocks
// (groups, an alias, a facing and a wall-mounted block, a liquid, one with a handler) and a world
// whose never-generated sections come out as plain air (pending writes applied).
#pragma once

#include <memory>
#include <string>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/area_loader.h"

namespace engine::testing {

inline PackageSpec query_blocks() {
  return test_package("q", [](Server& s) {
    Registry& r = s.registry();
    r.register_block(test_block("q:stone", {{"stone", 1}}));
    r.register_block(test_block("q:dirt", {{"soil", 1}}));
    r.register_block(test_block("q:sand", {{"soil", 2}, {"falling_node", 1}}));
    NodeDef chest = test_block("q:chest");
    chest.state_mode = StateMode::Facing;
    r.register_block(chest);
    NodeDef torch = test_block("q:torch");
    torch.blocks_movement = false;
    torch.state_mode = StateMode::Wallmount;
    r.register_block(torch);
    NodeDef grass = test_block("q:grass", {{"plant", 1}});
    grass.blocks_movement = false;
    r.register_block(grass);
    NodeDef water = test_block("q:water");
    water.blocks_movement = false;
    water.liquid.kind = LiquidKind::Source;
    water.liquid.source = "q:water";
    water.liquid.flowing = "q:water";
    r.register_block(water);
    // Marks its cell when its construct handler runs.
    NodeDef marker = test_block("q:marker");
    marker.on_construct = [&s](v3i p) {
      if (BlockMeta* m = s.map().meta(p)) m->set_string("constructed", "yes");
    };
    r.register_block(marker);
    r.register_alias("q:rock", "q:stone");
  });
}

// Never-generated sections are generated as air; `generated` counts the calls.
inline void use_air_generator(Server& s, int* generated = nullptr) {
  Map& map = s.map();
  map.set_generator([&map, generated](v3i section) {
    auto sec = std::make_unique<Section>();
    for (const auto& [cell, write] : map.pending_writes(section)) {
      sec->ids[static_cast<size_t>(cell)] = map.registry().content_id_for_stored(write.first);
      sec->state[static_cast<size_t>(cell)] = write.second;
    }
    map.clear_pending_writes(section);
    map.install_section(section, std::move(sec));
    if (generated) ++*generated;
    return true;
  });
}

// A world of the query blocks, generated as air.
struct QueryWorld {
  TestWorld world{{query_blocks()}};
  QueryWorld() { use_air_generator(world.server()); }
  Server& server() { return world.server(); }
  Map& map() { return world->map(); }
  // Loads or generates every section of the cell box.
  void prepare(v3i p1, v3i p2) { world->area_loader().prepare_area_now(p1, p2); }
  void put(v3i p, const std::string& name, uint8_t state = 0) {
    map().set_raw(p, world->registry().content_id(name), state);
  }
  void fill(v3i a, v3i b, const std::string& name, uint8_t state = 0) {
    for (int32_t z = a.z; z <= b.z; ++z)
      for (int32_t y = a.y; y <= b.y; ++y)
        for (int32_t x = a.x; x <= b.x; ++x) put({x, y, z}, name, state);
  }
  std::string name_at(v3i p) { return map().get_block(p).name; }
};

}  // namespace engine::testing
