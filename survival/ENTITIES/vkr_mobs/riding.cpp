// Riding creatures: seating the owner, steering on the ground, in liquids and in the air,
// flying with shots, and unseating riders who get off, leave, die or are there at shutdown.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSeatAnimationSpeed = 30;
constexpr double kSitDelay = 0.2;
constexpr double kGetOffDelay = 0.1;
constexpr double kGetOffLift = 0.2;
constexpr double kFriction = 0.02;
constexpr double kGravity = -9.8;
// In seconds; the counter has to go beyond this, not just reach it.
constexpr double kLavaHurtEvery = 1;
constexpr double kFlyLift = 2;
constexpr double kShotSpeed = 6;

// Gives 0 for 0, which drive() relies on to tell standing from moving either way.
double sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// pi/2 when the model faces sideways (the rider's view and the driving turn with it).
double view_turn(const Mob& m) {
  return m.player_rotation && m.player_rotation->y == 90 ? kPi / 2 : 0;
}

// Null when nobody rides, when the rider's object is gone or no longer valid, or when it is not a
// player.
engine::Player* driver_of(const Mob& m) {
  std::shared_ptr<engine::Object> d = m.driver.lock();
  return d && d->is_valid() ? d->as_player() : nullptr;
}

}  // namespace

// Does nothing for a player without a seat, so hooks and attach() can call it for riders and
// walkers alike.
void Mobs::unseat(engine::Player& player) {
  const std::optional<engine::Attachment>& seat = player.attachment();
  if (!seat) return;
  // The seat is a reference into the player's attachment, so the parent has to be read before
  // detach() below ends it.
  if (std::shared_ptr<engine::Object> parent = seat->parent.lock()) {
    Mob* mount = creature(*parent);
    // The driver is cleared only if it is this player, so that somebody else who drives the mount
    // keeps the reins.
    if (mount && driver_of(*mount) == &player) mount->driver.reset();
  }
  player.detach();
  if (player_model.set_attached) player_model.set_attached(player, false);
  player.set_eye_offset({0, 0, 0}, {0, 0, 0});
  if (player_model.set_animation) player_model.set_animation(player, "stand", kSeatAnimationSpeed);
  player.properties().visual_size = {1, 1, 1};
}

// Missing seat values are filled in and stay on the creature, so later code can read them without
// a check.
void Mobs::attach(Mob& m, engine::Player& player) {
  if (!m.player_rotation) m.player_rotation = engine::v3f{0, 0, 0};
  if (!m.driver_attach_at) m.driver_attach_at = engine::v3f{0, 0, 0};
  if (!m.driver_eye_offset) m.driver_eye_offset = engine::v3f{0, 0, 0};
  if (!m.driver_scale) m.driver_scale = engine::v3f{1, 1, 1};
  const double turn = view_turn(m);

  // Off the old seat first, so that a rider who mounts the creature it sits on stays its
  // driver.
  unseat(player);
  // A weak pointer: the mount does not keep a player alive who has left.
  m.driver = player.weak_from_this();
  player.attach_to(m.object->shared_from_this(), "", *m.driver_attach_at, *m.player_rotation);
  if (player_model.set_attached) player_model.set_attached(player, true);
  player.set_eye_offset(*m.driver_eye_offset, {0, 0, 0});
  player.properties().visual_size = {m.driver_scale->x, m.driver_scale->y, m.driver_scale->x};

  const std::string name = player.name();
  // The player is looked up again by name, because it may have left before the delay is over and a
  // kept pointer would then dangle.
  server().scheduler().defer(kSitDelay, [this, name] {
    engine::Player* p = server().players().player(name);
    if (p && player_model.set_animation) player_model.set_animation(*p, "sit", kSeatAnimationSpeed);
  });
  // The rider starts out looking where the mount is heading; drive() turns the mount after the
  // rider's view from then on.
  player.set_yaw(m.object->yaw() - turn);
}

void Mobs::detach(engine::Player& player, engine::v3f offset) {
  unseat(player);
  // unseat() returns early for a player without a seat, so the standing animation is set here for
  // that case.
  if (player_model.set_animation) player_model.set_animation(player, "stand", kSeatAnimationSpeed);
  // The target is fixed now but reached after the delay: an offset of {1, 0, 1} moves the player
  // one block along x and z and 0.2 up from where it was when it got off.
  const engine::v3f to = player.get_pos() + offset + engine::v3f{0, kGetOffLift, 0};
  const std::string name = player.name();
  server().scheduler().defer(kGetOffDelay, [this, name, to] {
    if (engine::Player* p = server().players().player(name)) p->set_pos(to);
  });
}

void Mobs::drive(Mob& m, const std::string& move_animation, const std::string& stand_animation,
                 bool can_fly, double dtime) {
  const double turn = view_turn(m);
  const engine::v3f velocity = m.object->get_velocity();
  double vy = velocity.y;
  // The size comes from the real velocity, so speed lost in a collision stays lost; the direction
  // comes from the sign of m.v kept from the last call. With m.v at 0 the creature counts as
  // standing, even if something pushes it.
  double v = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z) * sign(m.v);
  const double accel = m.accel.value_or(0);
  double lift = 0;

  if (engine::Player* driver = driver_of(m)) {
    const engine::Controls& c = driver->controls();
    if (c.up) {
      // The gain is per call and not scaled by dtime: an accel of 4 adds 0.4, and friction then
      // leaves 0.38 after the first step.
      v += accel / 10;
    } else if (c.down) {
      // A reverse limit that is 0 or unset forbids backing up from a standstill. The return comes
      // before the yaw, the animation and the speeds are touched.
      if (m.max_speed_reverse.value_or(0) == 0 && v == 0) return;
      v -= accel / 10;
    }
    m.object->set_yaw(driver->yaw() - m.rotate());
    if (can_fly) {
      if (c.jump) {
        // Climbing gains 1 per call up to accel; once the key is released the speed runs down by
        // 0.1 per call and stops at 0. Sneaking mirrors this downwards.
        vy = std::min(vy + 1, accel);
      } else if (vy > 0) {
        vy = std::max(vy - 0.1, 0.0);
      }
      if (c.sneak) {
        vy = std::max(vy - 1, -accel);
      } else if (vy < 0) {
        vy = std::min(vy + 0.1, 0.0);
      }
    } else if (c.jump && vy == 0) {
      // A jump needs a vertical speed of exactly 0, so it cannot be repeated in mid-air while
      // rising or falling. The lift weakens gravity for this call, from -9.8 to -8.8.
      vy = m.def->jump_height;
      lift = 1;
    }
  }

  if (v == 0 && velocity.x == 0 && velocity.z == 0 && vy == 0) {
    m.v = 0;
    set_animation(m, stand_animation);
    return;
  }
  set_animation(m, move_animation);

  // Friction; crossing (or reaching) 0 stops the creature outright.
  const double before = sign(v);
  v -= kFriction * before;
  // With v at 0.01, friction gives -0.01, the sign flips and the mount stops, vertical speed
  // included. With v at 0 both signs are 0, so a mount that is only falling or jumping goes on.
  if (sign(v) != before) {
    m.object->set_velocity({0, 0, 0});
    m.v = 0;
    return;
  }
  const std::optional<double>& limit = v >= 0 ? m.max_speed_forward : m.max_speed_reverse;
  // Takes a whole 1 off instead of clamping: at a limit of 4, a speed of 4.18 drops to 3.18 and
  // builds up again. An unset limit means no limit.
  if (limit && std::abs(v) > *limit) v -= sign(v);

  engine::v3f pos = m.object->get_pos();
  double speed = v;
  engine::v3f acceleration{0, kGravity + lift, 0};
  // The node half a block under the position decides between air, liquid and solid ground.
  const engine::NodeDef& ground = node_ok(engine::cell_of(pos - engine::v3f{0, 0.5, 0}));
  if (ground.name == "air") {
    if (can_fly) acceleration.y = 0;
  } else if (ground.group("lava") != 0 || ground.group("liquid") != 0) {
    if (ground.group("lava") != 0 && m.def->lava_damage != 0) {
      m.lava_counter += dtime;
      if (m.lava_counter > kLavaHurtEvery) {
        engine::SoundParams params;
        params.object = m.object->shared_from_this();
        params.distance = 5;
        server().screens().play_sound({.name = "default_punch"}, params);
        engine::ToolProfile burn;
        burn.full_punch_time = 1.0;
        burn.damage["fleshy"] = static_cast<int>(m.def->lava_damage);
        // This reference keeps the object in memory while it punches itself.
        engine::ObjectRef self = m.object->shared_from_this();
        m.lava_counter = 0;
        self->punch(self, 1.0, burn, {0, 0, 0});
        // The punch may have killed the mount, and nothing below may touch its object then.
        if (!m.valid()) return;
      }
    }
    const int terrain = m.terrain_type.value_or(0);
    if (terrain == 2 || terrain == 3) {
      acceleration.y = 0;
      const engine::NodeDef& body = node_ok(engine::cell_of(pos + engine::v3f{0, 0.5, 0}));
      if (body.group("liquid") != 0 && body.group("lava") == 0) {
        // Under the surface the mount is carried up: sinking is met with a strong push, slow
        // rising with a gentle one, and the speed is held at 5.
        if (vy >= 5)
          vy = 5;
        else if (vy < 0)
          acceleration.y = 20;
        else
          acceleration.y = 5;
      } else if (std::abs(vy) < 1) {
        // With no water above, a slow swimmer is set half a block above a whole number and held
        // there: -0.8 has the floor -1 and becomes -0.5.
        pos.y = std::floor(pos.y) + 0.5;
        m.object->set_pos(pos);
        vy = 0;
      }
    } else {
      // Other mounts wade at a quarter of the speed; the sign kept in m.v is unaffected.
      speed = v / 4;
    }
  }

  m.v = v;
  const double yaw = m.object->yaw() - turn;
  // Yaw 0 points along +Z and pi/2 along -X, hence the minus before the sine.
  m.object->set_velocity({-std::sin(yaw) * speed, vy, std::cos(yaw) * speed});
  m.object->set_acceleration(acceleration);
}

// Sets the velocity outright from the rider's look on each call, with no acceleration or friction
// as in drive(). Without a driver nothing changes.
void Mobs::fly(Mob& m, double, double speed, bool shoots, const std::string& arrow,
               const std::string& move_animation, const std::string& stand_animation) {
  engine::Player* driver = driver_of(m);
  if (!driver) return;
  const engine::Controls& c = driver->controls();
  // Read before the new velocity is set, so the animation chosen at the end reflects the motion
  // the mount came in with.
  const engine::v3f before = m.object->get_velocity();
  const engine::v3f d = driver->look_dir();
  const double h = driver->yaw();

  if (c.up)
    m.object->set_velocity({d.x * speed, d.y * speed + kFlyLift, d.z * speed});
  else if (c.down)
    m.object->set_velocity({-d.x * speed, d.y * speed + kFlyLift, -d.z * speed});
  else
    m.object->set_velocity({0, -kFlyLift, 0});
  // The two constants add up to almost a full turn, 6.2824 against 6.2832, so the mount ends up
  // facing the rider's way, less its own rotation.
  m.object->set_yaw(h + 1.57 + 3 * kPi / 2 - m.rotate());

  // There is no pause between shots here: each call with both keys held fires one.
  if (shoots && c.dig && c.sneak) {
    const engine::v3f at = m.object->get_pos() + engine::v3f{d.x * 2.5, 1.5 + d.y, d.z * 2.5};
    engine::ObjectRef shot = server().entities().spawn_entity(at, arrow);
    if (shot && shot->is_valid()) {
      if (engine::Entity* e = shot->entity()) {
        e->set_field("switch", 1);
        // The shot carries the identity of the mount, not of the rider.
        e->set_field("owner_id", identity(*m.object));
        shot->set_yaw(h + kPi / 2);
        shot->set_velocity(d * kShotSpeed);
      } else {
        // An object without an entity cannot be told its owner, so it is not left in the world.
        shot->remove();
      }
    }
  }

  const bool standing = before.x == 0 && before.y == 0 && before.z == 0;
  set_animation(m, standing ? stand_animation : move_animation);
}

// Players without a seat pass through these hooks unchanged, since unseat() returns at once for
// them.
void Mobs::register_unseat_hooks() {
  engine::Hooks& hooks = server().hooks();
  hooks.leave.push_back([this](engine::Player& p, bool) { unseat(p); });
  hooks.player_death.push_back([this](engine::Player& p, const engine::HpReason&) { unseat(p); });
  hooks.shutdown.push_back([this] {
    for (engine::Player* p : server().players().connected_players()) unseat(*p);
  });
}

}  // namespace survival
