// Test support for rails and carts: the whole game with a stone floor high in the air,
// tracks laid on it, carts placed and punched as players do, and readers of cart state.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/testing/signal_scene.h"

namespace survival::testing {

class RailScene : public SignalScene {
 protected:
  // The floor lies at kBase.y - 1; tracks run along it from x = kBase.x - kReach.
  static constexpr int kReach = 20;

  void SetUp() override { open_rails(); }
  void open_rails(SurvivalWorldOptions o = {}) {
    open(std::move(o));
    w->world().activate_area(kBase - engine::v3i{kReach + 8, 8, kReach + 8},
                             kBase + engine::v3i{kReach + 8, 8, kReach + 8});
    for (int x = -kReach; x <= kReach; ++x)
      for (int z = -kReach; z <= kReach; ++z) set(kBase + engine::v3i{x, -1, z}, "vkr_core:stone");
  }
  VkrMinecarts& mc() { return *w->game().vkr_minecarts; }

  // Rails of one name from `from` for `n` cells along `step`.
  void track(engine::v3i from, engine::v3i step, int n,
             const std::string& rail = vkr_minecarts::kRail) {
    for (int i = 0; i < n; ++i) set(from + step * i, rail);
  }

  // A player who stands beside the scene (placing a cart moves it beside the cart).
  engine::Player& player(const std::string& name = "ana") {
    if (engine::Player* p = s().players().player(name)) return *p;
    return w->join(name, engine::v3f(kBase + engine::v3i{0, 0, -3}));
  }

  // A cart of `kind` placed on the rail at `at` by a player's placement; null when none.
  engine::Entity* place_cart(engine::v3i at, const std::string& kind = vkr_minecarts::kMinecart) {
    engine::Player& p = player();
    p.set_pos(engine::v3f(at + engine::v3i{0, 0, -3}));
    p.set_wielded(engine::ItemStack(kind));
    const size_t before = carts().size();
    s().interact().secondary(p, engine::PointedThing::node(at, at + kY));
    const std::vector<engine::Entity*> now = carts();
    return now.size() > before ? now.back() : nullptr;
  }

  std::vector<engine::Entity*> carts() {
    std::vector<engine::Entity*> out;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (engine::Entity* e = o->entity();
          e && e->kind_name().rfind(vkr_minecarts::kPrefix, 0) == 0)
        out.push_back(e);
    return out;
  }

  engine::ObjectRef ref(engine::Entity* e) { return s().entities().entity_by_id(e->id()); }

  // A non-player punch of the cart (impulse 3 along the track from +x).
  void shove(engine::Entity* cart) { cart->punch(nullptr, 1, {}, {1, 0, 0}); }

  // A player's punch, looking along `look` (a horizontal unit vector).
  void punch_as(engine::Player& p, engine::Entity* cart, engine::v3f look, bool sneak = false) {
    p.set_yaw(std::atan2(-look.x, look.z));
    p.set_pitch(0);
    engine::Controls c;
    c.sneak = sneak;
    p.set_controls(c);
    s().interact().punch_object(p, ref(cart));
  }

  std::vector<std::string> dropped_items() {
    std::vector<std::string> out;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (engine::Entity* e = o->entity(); e && e->kind_name() == "platform:item")
        out.push_back(e->field("itemstring").as_string());
    return out;
  }

  void step(int n = 1, double dt = 0.05) { w->world().step(n, dt); }

  // The player digs the rail at `at` by hand, pointing at its top (a rail is too thin to
  // be aimed at through its cell's middle); true when it was dug.
  bool dig_rail(engine::Player& p, engine::v3i at) {
    p.set_pos(engine::v3f(at + engine::v3i{0, 0, -3}));
    p.set_wielded(engine::ItemStack());
    if (!s().interact().primary(p, engine::PointedThing::node(at, at + kY)) || !p.dig) return false;
    w->step_seconds(s().interact().player_dig_params(p, s().map().get_block(at)).params.time +
                    0.05);
    return s().interact().dig_finish(p, at);
  }
};

}  // namespace survival::testing
