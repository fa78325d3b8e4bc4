// The thrown-items package's loader and the throw that launches a projectile.
#include "survival/ITEMS/vkr_throwing/vkr_throwing.h"

#include <memory>

#include "engine/core/settings.h"
#include "engine/objects/object.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/vkr_throwing/throwing_internal.h"
#include "survival/game.h"

namespace survival {

VkrThrowing::VkrThrowing(Game& game) : game_(game) {
  gravity = game.server().settings().get_number("movement_gravity", 9.81);
}

std::string VkrThrowing::projectile_of(const std::string& item) {
  if (item == vkr_throwing::kSnowball) return vkr_throwing::kSnowballEntity;
  if (item == vkr_throwing::kEgg) return vkr_throwing::kEggEntity;
  if (item == vkr_throwing::kEnderPearl) return vkr_throwing::kEnderPearlEntity;
  return "";
}

// Both the velocity and the braking scale with `dir`, so a unit vector gives exactly the wanted
// speed. Along {1, 0, 0} the default is velocity {22, 0, 0} and acceleration {-3, -9.81, 0}. The
// braking does not fade with speed: after 22 / 3, about 7.3 seconds, the projectile would start to
// drift back.
engine::ObjectRef VkrThrowing::throw_item(const std::string& item, engine::v3f pos, engine::v3f dir,
                                          std::optional<double> speed) {
  const std::string kind = projectile_of(item);
  if (kind.empty()) return nullptr;
  engine::ObjectRef o = game_.server().entities().spawn_entity(pos, kind);
  if (!o) return nullptr;
  o->set_velocity(dir * speed.value_or(kSpeed));
  o->set_acceleration({-kBrake * dir.x, -gravity, -kBrake * dir.z});
  return o;
}

void load_vkr_throwing(Game& game) {
  // The object must exist before the two registrations, because their handlers keep a reference to
  // it.
  game.vkr_throwing = std::make_unique<VkrThrowing>(game);
  register_throwing_items(game, *game.vkr_throwing);
  register_projectiles(game, *game.vkr_throwing);
}

}  // namespace survival
