// The world rules of fire: water puts fire out; with fire enabled flammable blocks next to
// fire burn away, with it disabled loose fires are cleared and lava lights the air above
// it; and the lava source's own ignition timer.
#include <optional>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "engine/world/support.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_fire/fire_internal.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/game.h"

namespace survival {

namespace {

// Draws a whole number of seconds from 5 to 10 for each round, so lava sources placed together
// don't stay in step.
void start_lava_timer(engine::Server& s, engine::v3i pos) {
  s.map().timer(pos).start(static_cast<double>(s.random().next(5, 10)));
}

// The lava source gains a timer that lights the air above it; earlier handlers still run.
void add_lava_timer(engine::Server& s, VkrFire& fire) {
  // The lava source has to be registered before this runs. Without it only the timer is skipped,
  // with a warning; the timed rules are already in place.
  if (!s.registry().block(kLavaSource)) {
    s.log().warning("[vkr_fire] no " + std::string(kLavaSource) + " to light fires from");
    return;
  }
  s.registry().override_item(kLavaSource, [&s, &fire](engine::ItemDef& item) {
    // The cast holds because the check above found a block under this name, so the item is a
    // NodeDef.
    auto& def = static_cast<engine::NodeDef&>(item);
    // The earlier handler is copied out before the field is overwritten and kept by value in the
    // new one. It may be empty, hence the test before the call.
    auto construct = def.on_construct;
    def.on_construct = [&s, construct](engine::v3i pos) {
      if (construct) construct(pos);
      start_lava_timer(s, pos);
    };
    def.on_timer = [&s, &fire](engine::v3i pos, double) {
      fire.lava_ignite(pos);
      start_lava_timer(s, pos);
      return false;
    };
  });
}

}  // namespace

void register_fire_rules(Game& game, VkrFire& fire) {
  engine::Server& s = game.server();
  engine::Rules& rules = s.rules();

  // Registered under either fire setting, and for both fires, since eternal fire never removes
  // itself on its timer.
  engine::TimedRule extinguish;
  extinguish.label = "Extinguish flame";
  extinguish.nodes = {vkr_fire::kFire, vkr_fire::kEternalFire};
  extinguish.neighbors = {"group:puts_out_fire"};
  extinguish.interval = 3;
  extinguish.chance = 1;
  extinguish.catch_up = false;
  extinguish.action = [&s](engine::v3i pos, const engine::Node&, int, int) {
    s.map().remove_block(pos);
    engine::SoundParams at;
    at.pos = engine::v3f(pos);
    at.distance = 16;
    s.screens().play_sound(engine::SoundSpec{"fire_extinguish_flame", 0.15, 1.0}, at);
  };
  rules.register_timed_rule(extinguish);

  if (!fire.fire_enabled) {
    engine::TimedRule remove;
    remove.label = "Remove disabled fire";
    // Only ordinary fire is listed, so eternal fires stay even when fire is disabled.
    remove.nodes = {vkr_fire::kFire};
    remove.interval = 7;
    remove.chance = 3;
    remove.catch_up = false;
    remove.action = [&s](engine::v3i pos, const engine::Node&, int, int) {
      s.map().remove_block(pos);
    };
    rules.register_timed_rule(remove);

    engine::TimedRule lava;
    lava.label = "Ignite fire by lava";
    lava.nodes = {kLavaSource};
    lava.interval = 7;
    lava.chance = 2;
    lava.catch_up = false;
    lava.action = [&fire](engine::v3i pos, const engine::Node&, int, int) {
      fire.lava_ignite(pos);
    };
    rules.register_timed_rule(lava);
  } else {
    // Matches both fire blocks through their group, so an eternal fire also uses up flammable
    // blocks beside it.
    engine::TimedRule burn;
    burn.label = "Remove flammable nodes";
    burn.nodes = {"group:fire"};
    burn.neighbors = {"group:flammable"};
    burn.interval = 5;
    burn.chance = 18;
    burn.catch_up = false;
    burn.action = [&s](engine::v3i pos, const engine::Node&, int, int) {
      const std::optional<engine::v3i> fuel = s.queries().find_near(pos, 1, {"group:flammable"});
      // The search can come back empty, and then there is nothing to burn this time.
      if (!fuel) return;
      // The fuel turns into ordinary fire and not air, so the burning moves on from there.
      s.map().set_block(*fuel, engine::Node{vkr_fire::kFire, 0, 0});
      // Runs after the replacement, because it is the changed block that may no longer hold up
      // what rested on it.
      s.support().check_single_support(*fuel);
    };
    rules.register_timed_rule(burn);
  }

  // Stands outside the branches, so lava sources get the timer whether fire is enabled or not;
  // with fire disabled it works beside the lava rule above.
  add_lava_timer(s, fire);
}

}  // namespace survival
