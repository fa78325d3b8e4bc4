// The bow and its arrows: charging the bow while the place key is held, shooting on
// release, and the arrow entities that fly, hit, stick, press buttons and are picked up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "engine/objects/object.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"

namespace engine {
class Entity;
class Player;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_bows {
// The arrow entity's own fields besides `_shooter`.
inline constexpr const char* kLastPos = "_lastpos";
inline constexpr const char* kStartPos = "_startpos";
inline constexpr const char* kDamage = "_damage";
inline constexpr const char* kStuck = "_stuck";
inline constexpr const char* kStuckTimer = "_stucktimer";
inline constexpr const char* kStuckRecheckTimer = "_stuckrechecktimer";
inline constexpr const char* kStuckIn = "_stuckin";
inline constexpr const char* kDeflectionCooloff = "_deflection_cooloff";
// The achievement of a long shot at a skeleton.
inline constexpr const char* kSnipeAchievement = "vkr:snipeSkeleton";
}  // namespace vkr_bows

class VkrBows {
 public:
  // Uses of a bow; each shot adds 65535 / 385 wear.
  static constexpr int kDurability = 385;
  static constexpr double kWearPerShot = 65535.0 / kDurability;
  // Microseconds from the start of the charge to stage 1, and to stage 2 and a full shot.
  static constexpr uint64_t kHalfCharge = 500000;
  static constexpr uint64_t kFullCharge = 1000000;
  // Arrow speed of a full shot, blocks per second.
  static constexpr double kMaxSpeed = 26;
  // Arrow constants.
  static constexpr double kStuckLifetime = 60;
  static constexpr double kStuckRecheckTime = 5;
  static constexpr double kGravity = 9.81;
  static constexpr double kHitRadius = 3;
  static constexpr double kPickupRadius = 1;
  static constexpr double kSnipeDistance = 20;

  explicit VkrBows(Game& game);

  // The walking factor while charging: `movement_speed_crouch` / `movement_speed_walk`,
  // read once at start.
  double bow_walking_factor = 1.35 / 4.0;
  // Arrow item name -> entity kind.
  std::map<std::string, std::string> arrow_kinds{{vkr_bows::kArrow, vkr_bows::kArrowEntity}};

  // Launches the entity kind of the arrow item at pos along dir at `power` blocks per
  // second, with the given yaw (the arrow's own yaw is yaw - pi/2), shooter (null for
  // none) and hit damage. Null for an item without an arrow kind or when no entity could
  // be added.
  engine::ObjectRef shoot_arrow(const std::string& arrow_item, engine::v3f pos, engine::v3f dir,
                                double yaw, const engine::ObjectRef& shooter, double power = 19,
                                double damage = 3);

  // ---- The charge (bow.cpp).
  // Per player, in memory only: the clock at the start of the charge and the hotbar index
  // that held the bow then.
  struct Charge {
    std::optional<uint64_t> start;
    std::optional<int> slot;
  };
  const Charge* charge(const std::string& player) const;
  // Clears the player's charge and removes the walking factor; with bows, every charging
  // bow of the main list becomes the plain bow again.
  void reset(engine::Player& player, bool with_bows);
  void hold(engine::Player& player);
  void release(engine::Player& player);
  // Ends the charge of a player whose wield changed.
  void check_charges();
  static bool is_charging_bow(const std::string& item);

 private:
  // The player shoots the first ammunition of the main list; false when none was shot.
  bool shoot_from(engine::Player& player, double speed, double damage);

  Game& game_;
  std::map<std::string, Charge> charges_;
};

// Creates `game.vkr_bows` and registers the arrow (item, model block, entity) and then the
// bow (items, recipes, key handlers and hooks).
void load_vkr_bows(Game& game);

}  // namespace survival
