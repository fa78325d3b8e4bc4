// The bow package's loader and the shot that launches an arrow.
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/settings.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/vkr_bows/bows_internal.h"
#include "survival/ITEMS/vkr_bows/vkr_bows.h"
#include "survival/game.h"

namespace survival {

VkrBows::VkrBows(Game& game) : game_(game) {
  const engine::Settings& settings = game.server().settings();
  const double walk = settings.get_number("movement_speed_walk", 4.0);
  const double crouch = settings.get_number("movement_speed_crouch", 1.35);
  // A walking speed of zero or less would make the quotient meaningless, so the member's default
  // of 0.3375 stays in place.
  if (walk > 0) bow_walking_factor = crouch / walk;
}

engine::ObjectRef VkrBows::shoot_arrow(const std::string& arrow_item, engine::v3f pos,
                                       engine::v3f dir, double yaw,
                                       const engine::ObjectRef& shooter, double power,
                                       double damage) {
  engine::Server& s = game_.server();
  auto kind = arrow_kinds.find(arrow_item);
  if (kind == arrow_kinds.end()) return nullptr;
  // Nothing has been written or played up to here, so a failed spawn leaves no trace and the
  // caller only sees null.
  engine::ObjectRef o = s.entities().spawn_entity(pos, kind->second);
  if (!o || !o->entity()) return nullptr;
  engine::Entity& arrow = *o->entity();
  // The direction is not normalised here, so `power` is the real speed only when dir has length 1.
  arrow.set_velocity(dir * power);
  arrow.set_acceleration({0, -kGravity, 0});
  arrow.set_yaw(yaw - std::numbers::pi / 2);
  // The id is stored in place of a reference; without a shooter the field is not set at all, so
  // readers must expect it to be missing.
  if (shooter) vkr_bows::kShooter.set(arrow, engine::Value(static_cast<double>(shooter->id())));
  arrow.set_field(vkr_bows::kDamage, damage);
  engine::Value start = engine::Value::table();
  start.set("x", pos.x);
  start.set("y", pos.y);
  start.set("z", pos.z);
  arrow.set_field(vkr_bows::kStartPos, start);
  engine::SoundParams params;
  params.pos = pos;
  s.screens().play_sound({"vkr_bows_bow_shoot"}, params);
  return o;
}

void load_vkr_bows(Game& game) {
  // The object has to exist before the registrations, which take a reference to it. It keeps a
  // reference to the game in turn, so it must not outlive it.
  game.vkr_bows = std::make_unique<VkrBows>(game);
  register_arrow_items(game, *game.vkr_bows);
  register_arrow_entity(game, *game.vkr_bows);
  register_bow(game, *game.vkr_bows);
}

}  // namespace survival
