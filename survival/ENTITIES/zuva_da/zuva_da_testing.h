// Test scenes of the creature pack: the whole game on the flat stone world (stone below
// y 0, air above) with an active area, and helpers to add creatures and projectiles.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/testing/survival_world.h"

namespace survival::zuva_da_testing {

class PackWorld {
 public:
  explicit PackWorld(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(std::move(settings));
    if (w->ok()) w->world().activate_area({-32, -16, -32}, {31, 31, 31});
  }
  bool ok() const { return w->ok(); }
  engine::Server& s() { return w->server(); }
  Game& game() { return w->game(); }
  Mobs& mobs() { return *w->game().mobs; }

  engine::ObjectRef spawn(const std::string& name, engine::v3f pos) {
    return s().entities().spawn_entity(pos, name);
  }
  Mob& mob(const engine::ObjectRef& o) {
    Mob* m = o ? mobs().creature(*o) : nullptr;
    if (!m) throw std::runtime_error("not a live creature");
    return *m;
  }
  // A launched projectile: its switch on and its velocity given.
  engine::ObjectRef launch(const std::string& name, engine::v3f pos, engine::v3f velocity) {
    engine::ObjectRef o = spawn(name, pos);
    if (!o || !o->entity()) throw std::runtime_error("no projectile " + name);
    o->entity()->set_field("switch", 1);
    o->set_velocity(velocity);
    return o;
  }
  std::vector<engine::ObjectRef> all_of(const std::string& name) {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == name) out.push_back(o);
    return out;
  }
  void set(engine::v3i p, const std::string& name) { s().map().set_block(p, {name, 0, 0}); }
  std::string at(engine::v3i p) { return s().map().get_block(p).name; }
  void step(int n = 1, double dtime = 0.05) { w->world().step(n, dtime); }

  std::unique_ptr<testing::SurvivalWorld> w;
};

}  // namespace survival::zuva_da_testing
