#include "survival/testing/ground_scene.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/testing/standin_blocks.h"

namespace survival::testing {

namespace {

void block_if_absent(engine::Registry& reg, engine::NodeDef def) {
  // A leading colon is part of the registration name but not of the registered one, so
  // ":vkr_core:water_source" is looked up as "vkr_core:water_source". A block found there is kept
  // and the new definition is dropped.
  if (!reg.item(def.name.substr(def.name[0] == ':' ? 1 : 0))) reg.register_block(std::move(def));
}

}  // namespace

engine::PackageSpec ground_biome_package(const std::string& biome_type) {
  // The type is captured by value because the loader runs after this function has returned. An
  // empty type still yields a package, which then registers nothing.
  return engine::testing::test_package("test_biome", [biome_type](engine::Server& s) {
    if (biome_type.empty()) return;
    engine::BiomeDef biome;
    biome.name = "Test biome";
    biome.top = biome.filler = biome.stone = "vkr_core:stone";
    vkr_biomes::kBiomeType.set(biome, biome_type);
    s.mapgen().register_biome(biome);
  });
}

engine::PackageSpec ground_standin_package() {
  return engine::testing::test_package("test_ground", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    engine::NodeDef lamp = engine::testing::test_block(kLamp, {{"handy", 1}});
    lamp.light_source = 14;
    // Hardness has to be set before the block is registered, and the package must load before
    // vkr_autogroup, which works out digging times.
    vkr_autogroup::kHardness.set(lamp, 0.3);
    reg.register_block(lamp);

    engine::NodeDef flower =
        engine::testing::test_block(kFlower, {{"handy", 1}, {"non_mycelium_plant", 1}});
    flower.blocks_movement = false;
    flower.carries_light = true;
    flower.sunlight_passes = true;
    vkr_autogroup::kHardness.set(flower, 0.0);
    reg.register_block(flower);

    engine::NodeDef water =
        engine::testing::test_block(":vkr_core:water_source", {{"water", 3}, {"liquid", 3}});
    water.diggable = false;
    water.pointable = false;
    water.blocks_movement = false;
    water.carries_light = true;
    water.liquid.kind = engine::LiquidKind::Source;
    water.liquid.source = "vkr_core:water_source";
    water.liquid.renewable = false;
    water.liquid.range = 0;
    vkr_autogroup::kHardness.set(water, -1.0);
    block_if_absent(reg, water);

    engine::NodeDef farmland =
        engine::testing::test_block(":vkr_farming:soil", {{"handy", 1},
                                                          {"shovely", 1},
                                                          {"soil", 2},
                                                          {"dirtifier", 1},
                                                          {"dirtifies_below_solid", 1}});
    vkr_autogroup::kHardness.set(farmland, 0.6);
    farmland.drop = engine::Drop(std::string("vkr_core:dirt"));
    block_if_absent(reg, farmland);
  });
}

SurvivalWorldOptions ground_world(const std::string& biome_type,
                                  std::map<std::string, std::string> settings) {
  // emplace leaves an existing entry alone, so a caller's own mg_name wins over "flat".
  settings.emplace("mg_name", "flat");
  SurvivalWorldOptions o;
  o.settings = std::move(settings);
  o.insert_before = "vkr_autogroup";
  o.inserted = {standin_package(), ground_standin_package(), ground_biome_package(biome_type)};
  return o;
}

// Both corners are included: from x = 2 to x = 0 sets three cells.
void fill(SurvivalWorld& w, engine::v3i p1, engine::v3i p2, const std::string& name) {
  for (int z = std::min(p1.z, p2.z); z <= std::max(p1.z, p2.z); ++z)
    for (int y = std::min(p1.y, p2.y); y <= std::max(p1.y, p2.y); ++y)
      for (int x = std::min(p1.x, p2.x); x <= std::max(p1.x, p2.x); ++x)
        w.server().map().set_block({x, y, z}, engine::Node{name, 0, 0});
}

void clear_scene(SurvivalWorld& w, engine::v3i centre, int radius) {
  const engine::v3i r{radius, radius, radius};
  // The area is activated before it is written. The default radius of 6 spans 13 cells on each
  // axis, 2197 in all.
  w.world().activate_area(centre - r, centre + r);
  fill(w, centre - r, centre + r, "air");
}

}  // namespace survival::testing
