// Test support for the entity, physics and movement tests: a package of blocks with the
// traits movement reads, and a world with a flat stone floor (top face at y = -0.5) in an
// active box around the origin.
#pragma once

#include <string>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"

namespace engine::testing {

inline NodeDef walkthrough_block(std::string name, Groups groups = {}) {
  NodeDef d = test_block(std::move(name), std::move(groups));
  d.blocks_movement = false;
  d.pointable = false;
  return d;
}

inline PackageSpec movement_blocks() {
  return test_package("t", [](Server& s) {
    Registry& r = s.registry();
    r.register_block(test_block("t:stone"));
    NodeDef slab = test_block("t:slab");
    slab.box = NodeBox::fixed_boxes({Box{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}}});
    r.register_block(slab);
    // The back half of the cell (z < 0) for facing 0, turned with the facing.
    NodeDef half = test_block("t:half");
    half.state_mode = StateMode::Facing;
    half.box = NodeBox::fixed_boxes({Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0}}});
    r.register_block(half);
    r.register_block(test_block("t:bouncy", {{"bouncy", 50}}));
    r.register_block(test_block("t:hay", {{"fall_damage_add_percent", -50}}));
    r.register_block(test_block("t:nojump", {{"disable_jump", 1}}));
    NodeDef fire = walkthrough_block("t:fire", {{"fire", 1}});
    fire.damage_per_second = 4;
    r.register_block(fire);
    NodeDef water = walkthrough_block("t:water");
    water.liquid.kind = LiquidKind::Source;
    water.liquid.source = "t:water";
    water.liquid.flowing = "t:water";
    water.liquid.viscosity = 1;
    water.drowning = 1;
    r.register_block(water);
    NodeDef ladder = walkthrough_block("t:ladder");
    ladder.climbable = true;
    r.register_block(ladder);
    NodeDef torch = walkthrough_block("t:torch");
    torch.drop = std::string("t:stone 2");
    r.register_block(torch);
    NodeDef grass = walkthrough_block("t:grass");
    grass.replaceable = true;
    r.register_block(grass);
    r.register_block(test_block("t:sand", {{"falling_node", 1}}));
    r.register_alias("mapgen_stone", "t:stone");
  });
}

// Writes a block into every cell of the box without handlers.
inline void fill(Server& s, v3i a, v3i b, const std::string& name) {
  const ContentId id = s.registry().content_id(name);
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = a.y; y <= b.y; ++y)
      for (int32_t x = a.x; x <= b.x; ++x) s.map().set_raw({x, y, z}, id, 0);
}

inline void put(Server& s, v3i p, const std::string& name, uint8_t state = 0) {
  s.map().set_raw(p, s.registry().content_id(name), state);
}

// The active box: cells -16 ... 31 on every axis; stone below y 0, air above.
constexpr v3i kBoxMin{-16, -16, -16}, kBoxMax{31, 31, 31};

inline void flat_floor(TestWorld& w) {
  w.activate_area(kBoxMin, kBoxMax);
  fill(w.server(), {kBoxMin.x, 0, kBoxMin.z}, kBoxMax, "air");
  fill(w.server(), kBoxMin, {kBoxMax.x, -1, kBoxMax.z}, "t:stone");
}

inline TestWorldOptions movement_world_options(std::map<std::string, std::string> settings = {}) {
  TestWorldOptions o;
  o.packages = {movement_blocks()};
  settings.emplace("static_spawnpoint", "(0,-0.5,0)");
  o.settings = std::move(settings);
  return o;
}

}  // namespace engine::testing
