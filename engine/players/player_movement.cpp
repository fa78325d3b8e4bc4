/*
 * Advances one player by one time step, from controls to velocity, collision, fall damage and harm
 * from the surroundings. The cells around the player are read before the move to choose walking,
 * climbing, swimming or jumping, and again after it for landing, damage and breath. Timers, ground
 * contact and the fall height live on the player and carry over between steps. Health hooks can
 * run in the middle of a step, so validity and death are checked again before each later stage.
 */
#include "engine/players/player_movement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/physics.h"

namespace engine {

namespace {

// Must agree with Player::kMaxBreath, the limit to which set_breath clamps.
constexpr double kMaxBreath = 11;
constexpr double kDamageInterval = 1.0;
constexpr double kBreathInterval = 0.5;
constexpr double kDrownInterval = 2.0;
constexpr double kLiquidGravity = 0.1;
constexpr double kLiquidSpeed = 2.0;  // sinking limit and swimming-up speed
constexpr double kSafeFall = 3.0;

// Adds dtime to a per-player timer; true once per step when the interval has passed
// (a long step does not make a burst).
bool tick(double& timer, double dtime, double interval) {
  timer += dtime;
  if (timer < interval) return false;
  // Keeps the excess: 0.9 plus a step of 0.3 against an interval of 1 leaves 0.2. After a very
  // long step at most one interval is kept, so the next step fires once more.
  timer = std::min(timer - interval, interval);
  return true;
}

struct Surroundings {
  v3i feet, body, eye;
  const NodeTraits *at_feet, *at_body, *at_eye, *below_feet;
};

Surroundings look_around(Physics& phys, const Player& player) {
  Surroundings s;
  const v3f p = player.get_pos();
  s.feet = cell_of(p);
  s.body = cell_of(p + v3f{0, 1, 0});
  s.eye = cell_of(player.eye_pos());
  s.at_feet = &phys.traits_at(s.feet);
  s.at_body = &phys.traits_at(s.body);
  s.at_eye = &phys.traits_at(s.eye);
  s.below_feet = &phys.traits_at(s.feet - v3i{0, 1, 0});
  return s;
}

bool climbing(const Surroundings& s) { return s.at_feet->climbable || s.at_body->climbable; }

// Health changes from the surroundings: the worst damage_per_second of the feet, body and
// eye cells, once a second.
void node_damage(Server& server, Physics& phys, Player& player, const Surroundings& s,
                 double dtime) {
  // The timer is advanced before the damage setting is looked at, so it keeps running while damage
  // is off.
  if (!tick(player.env_damage_timer, dtime, kDamageInterval) || !server.damage_enabled()) return;
  const std::array<v3i, 3> cells = {s.feet, s.body, s.eye};
  int worst = 0;
  v3i where;
  for (const v3i& c : cells) {
    const int dps = phys.traits_at(c).damage_per_second;
    // The strict comparison keeps the earlier cell on a tie, in the order feet, body, eye; that
    // cell becomes the reported cause.
    if (dps > worst) {
      worst = dps;
      where = c;
    }
  }
  if (worst <= 0) return;
  HpReason reason;
  reason.type = "node_damage";
  reason.node = server.registry().content_name(phys.id_at(where));
  reason.node_pos = where;
  player.set_health(player.health() - worst, reason);
}

void breathe(Server& server, Player& player, const Surroundings& s, double dtime) {
  const int drowning = s.at_eye->drowning;
  if (tick(player.breath_timer, dtime, kBreathInterval)) {
    if (!server.damage_enabled())
      player.set_breath(kMaxBreath);
    else if (drowning > 0)
      player.set_breath(std::max(0.0, player.breath() - 1));
    else if (player.breath() < kMaxBreath)
      player.set_breath(player.breath() + 1);
  }
  // Air, remaining breath or disabled damage restarts the drowning clock, so the first loss of
  // health comes only after a full interval without breath.
  if (!server.damage_enabled() || drowning <= 0 || player.breath() > 0) {
    player.drown_timer = 0;
    return;
  }
  player.drown_timer += dtime;
  if (player.drown_timer < kDrownInterval) return;
  player.drown_timer = std::min(player.drown_timer - kDrownInterval, kDrownInterval);
  HpReason reason;
  reason.type = "drown";
  player.set_health(player.health() - drowning, reason);
}

}  // namespace

// Height 10.5 with 50 percent extra: 7.5 beyond the free fall is floored to 7, times 1.5 is 10.5,
// floored to 10. The negated comparison also gives 0 for NaN. A percentage below -100 gives a
// negative result, which the caller ignores.
int fall_damage(double height, double pct) {
  if (!(height > kSafeFall)) return 0;
  return static_cast<int>(std::floor(std::floor(height - kSafeFall) * (100 + pct) / 100));
}

void step_player_movement(Server& server, Player& player, double dtime) {
  if (!player.is_valid() || player.is_dead() || player.attachment()) return;
  if (!(dtime > 0) || !std::isfinite(dtime)) return;
  Physics& phys = server.entities().physics();
  Settings& settings = server.settings();
  const MovementMultipliers mult = player.movement_multipliers();
  const Controls& c = player.controls();
  const Surroundings before = look_around(phys, player);
  // A divisor of at least 1, taken from the more resistant of the feet and body cells. A
  // resistance of 3 gives 4, so a walking speed of 4 becomes 1.
  const double resist =
      1 + std::max(0, std::max(before.at_feet->move_resistance, before.at_body->move_resistance));

  // Walking: the wish direction along the yaw (up/down) and across it (left/right).
  const double yaw = player.yaw();
  // Yaw 0 faces +z with +x to the right; a quarter turn faces -x.
  const v3f forward{-std::sin(yaw), 0, std::cos(yaw)};
  const v3f right{std::cos(yaw), 0, std::sin(yaw)};
  // Opposite keys cancel out, and normalizing keeps a diagonal walk from being faster than a
  // straight one.
  const v3f wish = (forward * ((c.up ? 1 : 0) - (c.down ? 1 : 0)) +
                    right * ((c.right ? 1 : 0) - (c.left ? 1 : 0)))
                       .normalize();
  const double speed = (c.sneak ? settings.get_number("movement_speed_crouch", 1.35)
                                : settings.get_number("movement_speed_walk", 4.0)) *
                       mult.speed / resist;
  v3f v = player.get_velocity();
  v.x = wish.x * speed;
  v.z = wish.z * speed;

  const double g = settings.get_number("movement_gravity", 9.81) * mult.gravity;
  const bool climb = climbing(before);
  const bool in_liquid = before.at_feet->liquid;
  double ay = -g;
  // Climbing takes precedence over liquid, and liquid over a jump from the ground. While climbing,
  // gravity is off and the vertical speed is set outright, so a player pressing neither key hangs
  // still.
  if (climb) {
    const double climb_speed = settings.get_number("climb_speed", 3.0) / resist;
    ay = 0;
    v.y = c.jump ? climb_speed : (c.sneak ? -climb_speed : 0);
  } else if (in_liquid) {
    ay = -g * kLiquidGravity;
    if (c.jump) v.y = kLiquidSpeed / resist;
  } else if (c.jump && player.touching_ground && !before.at_feet->disable_jump &&
             !before.below_feet->disable_jump) {
    v.y = settings.get_number("jump_speed", 5.0) * mult.jump / resist;
  }
  v3f v_new = v;
  v_new.y = v.y + ay * dtime;
  if (in_liquid && !climb) {
    // Both the starting and the ending speed are limited, because the displacement below averages
    // them.
    v.y = std::max(v.y, -kLiquidSpeed / resist);
    v_new.y = std::max(v_new.y, -kLiquidSpeed / resist);
  }
  // The mean of the two vertical speeds is exact under constant acceleration: 5 and 4.019 over 0.1
  // s rise by 0.45095.
  const v3f d{v.x * dtime, (v.y + v_new.y) / 2 * dtime, v.z * dtime};

  const ObjectProperties& props = player.get_properties();
  // Saved before the move overwrites the flag, so a landing can be told from standing on the
  // ground.
  const bool was_on_ground = player.touching_ground;
  Body body{player.get_pos(), v_new, props.collision_box, props.step_height, was_on_ground};
  const MoveResult r = phys.move(body, d);
  player.touching_ground = r.touching_ground;
  player.set_velocity(body.velocity);
  // set_pos is a teleport that resets the fall height; this move is not.
  const double fall_start = player.fall_start_y;
  player.set_pos(body.pos);
  player.fall_start_y = fall_start;

  const Surroundings after = look_around(phys, player);
  const bool safe_zone = after.at_feet->liquid || climbing(after);
  if (r.touching_ground && !was_on_ground && !safe_zone && server.damage_enabled() &&
      player.armor_group("immortal") == 0) {
    // Starts with the cell just under the feet and prefers the block of the first downward
    // collision, whose traits then adjust the damage.
    v3i landed_on = cell_of(body.pos - v3f{0, 0.05, 0});
    for (const Collision& col : r.collisions)
      if (col.axis == Collision::Axis::Y && col.old_velocity.y < 0) {
        landed_on = col.node_pos;
        break;
      }
    const double pct = phys.traits_at(landed_on).fall_damage_add_percent +
                       player.armor_group("fall_damage_add_percent");
    // Relies on fall_start_y still holding the height from before this landing; it is updated
    // further down.
    const int damage = fall_damage(player.fall_start_y - body.pos.y, pct);
    if (damage > 0) {
      HpReason reason;
      reason.type = "fall";
      player.set_health(player.health() - damage, reason);
    }
  }
  // Ground, liquid and climbable cells restart the fall here. In the air the highest point is
  // kept, so a jump is measured from its peak.
  if (r.touching_ground || safe_zone)
    player.fall_start_y = body.pos.y;
  else
    player.fall_start_y = std::max(player.fall_start_y, body.pos.y);

  // Fall damage may have killed the player, or a hook may have made them leave.
  if (!player.is_valid() || player.is_dead()) return;
  node_damage(server, phys, player, after, dtime);
  if (!player.is_valid() || player.is_dead()) return;
  breathe(server, player, after, dtime);
}

}  // namespace engine
