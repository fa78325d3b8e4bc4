// Thrown items: the snowball, the egg and the ender pearl, their projectiles and how they
// stop, and throwing an item as its projectile.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "survival/ITEMS/vkr_throwing/vkr_throwing_fields.h"

namespace engine {
class Entity;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_throwing {
// The projectile entity kinds.
inline constexpr const char* kSnowballEntity = "vkr_throwing:snowball_entity";
inline constexpr const char* kEggEntity = "vkr_throwing:egg_entity";
inline constexpr const char* kEnderPearlEntity = "vkr_throwing:ender_pearl_entity";
// The projectile's own fields: its position at the end of the previous step and the name
// of the player who threw it (absent for a dispenser).
inline constexpr const char* kLastPos = "_lastpos";
inline constexpr const char* kThrower = "_thrower";
// The creatures that a broken egg and a pearl teleport may add.
inline constexpr const char* kChicken = "zuva_da:chicken";
inline constexpr const char* kEndermite = "zuva_da:endermite";
}  // namespace vkr_throwing

class VkrThrowing {
 public:
  // The speed of a throw when the caller gives none.
  static constexpr double kSpeed = 22;
  // The constant horizontal acceleration against the throw direction, per unit of it.
  static constexpr double kBrake = 3;
  // Health that one ender pearl teleport costs.
  static constexpr double kPearlDamage = 5;

  explicit VkrThrowing(Game& game);

  // Gravity of the projectiles: the setting `movement_gravity`, read once at start.
  double gravity = 9.81;

  // `throw` (a keyword in C++): adds the projectile of the item at pos, flying along dir at
  // the speed (22 when not given), braked by -3 x the direction's x and z and pulled by
  // gravity. Null for an item without a projectile or when no entity could be added.
  engine::ObjectRef throw_item(const std::string& item, engine::v3f pos, engine::v3f dir,
                               std::optional<double> speed = std::nullopt);
  engine::ObjectRef throw_item(const engine::ItemStack& stack, engine::v3f pos, engine::v3f dir,
                               std::optional<double> speed = std::nullopt) {
    return throw_item(stack.get_name(), pos, dir, speed);
  }
  // The projectile kind of a throwable item; "" for any other item.
  static std::string projectile_of(const std::string& item);

  // What a stopped projectile does, by kind (projectiles.cpp).
  void hatch(engine::v3f pos);
  void teleport(engine::Entity& pearl, engine::v3f at, const engine::NodeDef* def);
  // Adds a creature of a kind that may not be registered; a missing kind is logged once.
  engine::ObjectRef add_creature(const std::string& kind, engine::v3f pos);

 private:
  Game& game_;
  std::set<std::string> missing_logged_;
};

// Creates `game.vkr_throwing` and registers the three items, their projectiles and their
// dispenser hooks.
void load_vkr_throwing(Game& game);

}  // namespace survival
