// Test support for the light, liquid and support-check tests: a package of blocks with the
// light, liquid and support traits those read, and a world of loaded sections with stone
// below y 0 and air above.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/light.h"
#include "engine/world/liquids.h"
#include "engine/world/support.h"

namespace engine::testing {

// What the test blocks' flood handlers saw: "pos old new state".
using FloodLog = std::vector<std::string>;

inline NodeDef light_block(std::string name, bool carries, bool passes, int source = 0) {
  NodeDef d = test_block(std::move(name));
  d.carries_light = carries;
  d.sunlight_passes = passes;
  d.light_source = source;
  if (carries) d.blocks_movement = false;
  return d;
}

inline NodeDef liquid_block(const std::string& base, LiquidKind kind, int range, bool renewable,
                            int viscosity) {
  NodeDef d = test_block(kind == LiquidKind::Source ? base : base + "_flowing");
  d.blocks_movement = false;
  d.pointable = false;
  d.carries_light = true;
  d.liquid.kind = kind;
  d.liquid.source = base;
  d.liquid.flowing = base + "_flowing";
  d.liquid.range = range;
  d.liquid.renewable = renewable;
  d.liquid.viscosity = viscosity;
  if (kind == LiquidKind::Flowing) d.state_mode = StateMode::LiquidLevel;
  return d;
}

struct LiquidRow {
  const char* name;
  int range;
  bool renewable;
  int viscosity;
};
// water: the common liquid; oil: not renewable; lava: slow; tar: range 0; mud: range 3.
constexpr LiquidRow kTestLiquids[] = {
    {"t:water", 8, true, 0}, {"t:oil", 8, false, 0}, {"t:lava", 8, false, 7},
    {"t:tar", 0, true, 0},   {"t:mud", 3, true, 1},
};

inline PackageSpec sim_blocks(std::shared_ptr<FloodLog> floods) {
  return test_package("t", [floods](Server& s) {
    Registry& r = s.registry();
    r.register_block(test_block("t:stone"));
    r.register_alias("mapgen_stone", "t:stone");
    r.register_block(light_block("t:glass", true, true));
    r.register_block(light_block("t:leaves", true, false));
    r.register_block(light_block("t:lamp", false, false, 14));  // a solid light source
    NodeDef torch = light_block("t:torch", true, true, 14);
    torch.groups = {{"attached_node", 1}};
    torch.drop = std::string("t:torch_item");
    r.register_block(torch);
    NodeDef sign = light_block("t:sign", true, true);
    sign.groups = {{"attached_node", 1}};
    sign.state_mode = StateMode::Wallmount;
    r.register_block(sign);
    r.register_block(test_block("t:sand", {{"falling_node", 1}}));
    NodeDef grass = light_block("t:grass", true, true);
    grass.replaceable = true;
    r.register_block(grass);
    // Floodable: the flower lets liquids in, the dam keeps them out.
    for (const auto& [name, keep] : {std::pair{"t:flower", false}, std::pair{"t:dam", true}}) {
      NodeDef d = light_block(name, true, true);
      d.floodable = true;
      d.on_flood = [floods, keep = keep](v3i p, const Node& old, const Node& incoming) {
        floods->push_back(std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                          std::to_string(p.z) + " " + old.name + " " + incoming.name + " " +
                          std::to_string(incoming.state));
        return keep;
      };
      r.register_block(d);
    }
    for (const LiquidRow& l : kTestLiquids)
      for (LiquidKind kind : {LiquidKind::Source, LiquidKind::Flowing})
        r.register_block(liquid_block(l.name, kind, l.range, l.renewable, l.viscosity));
    r.register_item([] {
      ItemDef item;
      item.name = "t:torch_item";
      return item;
    }());
  });
}

// A world whose sections from smin to smax (section keys) are loaded and kept active.
class SimWorld {
 public:
  explicit SimWorld(v3i smin = {-1, -1, -1}, v3i smax = {1, 1, 1},
                    std::map<std::string, std::string> settings = {},
                    std::vector<PackageSpec> more_packages = {})
      : floods(std::make_shared<FloodLog>()),
        lo(section_origin(smin)),
        hi(section_origin(smax) + v3i{15, 15, 15}) {
    TestWorldOptions o;
    o.packages = {sim_blocks(floods)};
    for (PackageSpec& p : more_packages) o.packages.push_back(std::move(p));
    o.settings = std::move(settings);
    w = std::make_unique<TestWorld>(std::move(o));
    w->activate_area(lo, hi);
  }
  Server& server() { return w->server(); }
  Map& map() { return w->server().map(); }
  Light& light() { return w->server().light(); }
  Liquids& liquids() { return w->server().liquids(); }
  Support& support() { return w->server().support(); }
  ContentId id(const std::string& name) { return server().registry().content_id(name); }

  // Writes without handlers or updates (scenery), then the light of the whole area.
  void fill(v3i a, v3i b, const std::string& name, uint8_t state = 0) {
    const ContentId cid = id(name);
    for (int32_t z = a.z; z <= b.z; ++z)
      for (int32_t y = a.y; y <= b.y; ++y)
        for (int32_t x = a.x; x <= b.x; ++x) map().set_raw({x, y, z}, cid, state);
  }
  void relight() { light().compute_light(lo, hi); }
  bool set(v3i p, const std::string& name, uint8_t state = 0) {
    return map().set_block(p, Node{name, 0, state});
  }
  std::string name(v3i p) { return map().get_block(p).name; }
  uint8_t state(v3i p) { return map().get_state(p); }
  int sun(v3i p) { return Light::sun_bank(map().get_light_byte(p)); }
  int block(v3i p) { return Light::block_bank(map().get_light_byte(p)); }
  // Every light byte of the area, in (z, y, x) order.
  std::vector<uint8_t> light_bytes() {
    std::vector<uint8_t> out;
    for (int32_t z = lo.z; z <= hi.z; ++z)
      for (int32_t y = lo.y; y <= hi.y; ++y)
        for (int32_t x = lo.x; x <= hi.x; ++x) out.push_back(map().get_light_byte({x, y, z}));
    return out;
  }
  // n liquid ticks.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) liquids().tick();
  }

  std::shared_ptr<FloodLog> floods;
  std::unique_ptr<TestWorld> w;
  v3i lo, hi;  // the loaded cells
};

}  // namespace engine::testing
