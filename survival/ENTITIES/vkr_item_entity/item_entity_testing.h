// Test helpers of the dropped-item package: a world of air with the game, its stand-ins
// and test blocks (liquids, burning blocks, a tree trunk, drop-rule blocks, the pickup
// achievements), and readers of the dropped items in it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/game.h"
#include "survival/testing/dig_session.h"

namespace survival::item_entity_testing {

inline engine::NodeDef block(const char* name, engine::Groups groups, bool walkable = true) {
  engine::NodeDef d = engine::testing::test_block(name, std::move(groups));
  vkr_autogroup::kHardness.set(d, 0.5);
  d.blocks_movement = walkable;
  return d;
}

inline void craft_item_if_absent(engine::Registry& reg, const std::string& name) {
  if (reg.item(name)) return;
  engine::ItemDef def;
  def.name = ":" + name;
  def.description = name;
  reg.register_craft_item(def);
}

// Loaded before the digging-time pass, so the blocks get their generated groups.
inline engine::PackageSpec test_blocks() {
  return engine::testing::test_package("itemtest", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    reg.register_block(block("itemtest:lava", {{"lava", 3}, {"destroys_items", 1}}, false));
    reg.register_block(block("itemtest:fire", {{"fire", 1}}, false));
    reg.register_block(block("itemtest:quiet_lava", {{"lava", 1}, {"destroys_items", 2}}, false));
    reg.register_block(block("itemtest:harmless", {{"destroys_items", 2}}, false));
    engine::NodeDef glass = block("itemtest:glass", {{"handy", 1}});
    glass.carries_light = true;
    glass.sunlight_passes = true;
    reg.register_block(glass);
    for (const char* n : {"itemtest:water_source", "itemtest:water_flowing"}) {
      engine::NodeDef w = block(n, {{"water", 3}, {"liquid", 3}}, false);
      w.diggable = false;
      w.pointable = false;
      w.carries_light = true;
      w.liquid.kind = std::string(n).ends_with("source") ? engine::LiquidKind::Source
                                                         : engine::LiquidKind::Flowing;
      w.liquid.source = "itemtest:water_source";
      w.liquid.flowing = "itemtest:water_flowing";
      if (w.liquid.kind == engine::LiquidKind::Flowing)
        w.state_mode = engine::StateMode::LiquidLevel;
      reg.register_block(w);
    }
    reg.register_block(block("itemtest:tree", {{"tree", 1}, {"handy", 1}, {"axey", 1}}));
    engine::NodeDef soft = block("itemtest:soft", {{"handy", 1}});
    soft.drop = engine::Drop(std::string("vkr_core:stick 3"));
    reg.register_block(soft);
    reg.register_block(block("itemtest:immediate2", {{"dig_immediate", 2}}));
    reg.register_block(block("itemtest:immediate3", {{"dig_immediate", 3}}));
    reg.register_block(block("itemtest:pick3", {{"pickaxey", 3}}));
    engine::NodeDef shear = block("itemtest:shear_self", {{"shearsy", 1}});
    shear.drop = engine::Drop(std::string("vkr_core:stick"));
    vkr_item_entity::kShearsDrop.set(shear, true);
    reg.register_block(shear);
    craft_item_if_absent(reg, "vkr_mobitems:blaze_rod");
    craft_item_if_absent(reg, "vkr_mobitems:leather");
    // The pickup achievements, as the achievement list registers them.
    for (const char* id : {"vkr:mineWood", "vkr:blazeRod", "vkr:killCow", "vkr:diamonds"})
      if (!s.screens().achievement(id)) s.screens().register_achievement(id, {id, "", "", {}});
  });
}

// Every package of the game, the shared stand-ins and the test blocks, in a world of air.
inline testing::SurvivalWorldOptions options(std::map<std::string, std::string> settings = {}) {
  settings.emplace("mg_name", "singlenode");
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(test_blocks());
  return o;
}

inline VkrItemEntity& items(testing::SurvivalWorld& w) { return *w.game().vkr_item_entity; }

inline engine::ObjectRef spawn(testing::SurvivalWorld& w, engine::v3f pos,
                               const std::string& item) {
  return w.server().entities().spawn_item(pos, w.server().registry().make_stack(item));
}

// The live dropped items of the world, in object order.
inline std::vector<engine::ObjectRef> all_items(testing::SurvivalWorld& w) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : w.server().entities().all_objects())
    if (VkrItemEntity::is_dropped_item(*o)) out.push_back(o);
  return out;
}

inline std::string itemstring(const engine::ObjectRef& o) {
  return o->entity()->field("itemstring").as_string();
}
inline bool physical_state(const engine::ObjectRef& o) {
  return o->entity()->field("physical_state").truthy();
}

// Fills the box with one block.
inline void fill(testing::SurvivalWorld& w, engine::v3i a, engine::v3i b, const std::string& name) {
  for (int x = a.x; x <= b.x; ++x)
    for (int y = a.y; y <= b.y; ++y)
      for (int z = a.z; z <= b.z; ++z)
        w.server().map().set_block({x, y, z}, engine::Node{name, 0, 0});
}

// Steps one step at a time, at most `seconds`, until the condition holds; true when it did.
template <class Done>
bool step_until(testing::SurvivalWorld& w, double seconds, Done done, double dtime = 0.05) {
  for (double t = 0; t < seconds; t += dtime) {
    if (done()) return true;
    w.world().step(1, dtime);
  }
  return done();
}

}  // namespace survival::item_entity_testing
