/*
 * Plays out a dig against the server's interaction code, so that a test can check its timing as
 * well as its result. The options build a world, a player joins on a laid floor and wields a
 * stack, and the dig then aims, punches, lets the world run and asks to finish. Items lying in the
 * world are entities with a string itemstring field, by which the last two functions find them.
 */
#include "survival/testing/dig_session.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/testing/standin_blocks.h"

namespace survival::testing {

SurvivalWorldOptions with_standins(std::map<std::string, std::string> settings) {
  SurvivalWorldOptions o;
  o.settings = std::move(settings);
  o.insert_before = "vkr_autogroup";
  o.inserted = {standin_package()};
  return o;
}

engine::Player& join_on_floor(SurvivalWorld& w, const std::string& name, const std::string& floor) {
  w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  for (int x = -8; x <= 8; ++x)
    for (int z = -8; z <= 8; ++z) w.server().map().set_block({x, 0, z}, engine::Node{floor, 0, 0});
  // Cells are centred on whole coordinates, so a floor at y = 0 has its top face at 0.5.
  return w.join(name, {0, 0.5, 0});
}

void wield(engine::Player& p, const engine::ItemStack& stack) {
  p.inventory().set_stack(p.wield_list(), p.wield_index(), stack);
}

void look_at(engine::Player& p, engine::v3f target) {
  const engine::v3f d = target - p.eye_pos();
  p.set_yaw(engine::dir_to_yaw(d));
  // Pitch is positive downward: a target one below and one ahead gives -atan2(-1, 1), about
  // +0.785.
  p.set_pitch(-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
}

DigOutcome dig_as_player(SurvivalWorld& w, engine::Player& p, engine::v3i pos) {
  DigOutcome out;
  engine::Interact& interact = w.server().interact();
  look_at(p, engine::v3f(pos));
  engine::PointedThing pointed = interact.pointed_from_player(p);
  // A miss is recorded as a failure but does not stop the dig.
  EXPECT_TRUE(pointed.is_node() && pointed.under == pos)
      << "the player does not point at the block";
  if (!interact.primary(p, pointed) || !p.dig) return out;
  out.started = true;
  out.time = interact.player_dig_params(p, w.server().map().get_block(pos)).params.time;
  // With a time of 0.75 the world runs 0.65 s, a finish is tried, and 0.1 s later it is tried
  // again. Below 0.1 s there is no room for an early try, so nothing is stepped and refused_early
  // is simply set.
  if (out.time >= 0.1) {
    w.step_seconds(out.time - 0.1);
    out.refused_early = !interact.dig_finish(p, pos);
    w.step_seconds(0.1);
  } else {
    out.refused_early = true;
  }
  out.dug = interact.dig_finish(p, pos);
  return out;
}

std::vector<std::string> dropped_items(SurvivalWorld& w, engine::v3i pos, double radius) {
  std::vector<std::string> out;
  for (const engine::ObjectRef& o :
       w.server().entities().objects_in_radius(engine::v3f(pos), radius))
    if (engine::Entity* e = o->entity(); e && o->is_valid())
      if (const engine::Value& item = e->field("itemstring"); item.is_string())
        out.push_back(item.as_string());
  return out;
}

void clear_dropped_items(SurvivalWorld& w) {
  for (const engine::ObjectRef& o : w.server().entities().all_objects())
    if (engine::Entity* e = o->entity(); e && e->field("itemstring").is_string()) o->remove();
}

}  // namespace survival::testing
