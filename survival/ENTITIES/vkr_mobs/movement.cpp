// The movement and sense primitives of every creature: sounds, moving and turning,
// animations, the sight, element, cliff and limit tests, the block lookup, particle bursts,
// the name tag and the jump test.
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/particles.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "engine/world/raycast.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

constexpr double kPi = std::numbers::pi;
// Both limits are exclusive: within_limits compares strictly, so a coordinate of exactly -30913 or
// 30928 is already outside.
constexpr double kLimitLow = -30913;
constexpr double kLimitHigh = 30928;
constexpr double kJumpSoundCooloff = 0.5;
constexpr double kDefaultAnimationSpeed = 15;
constexpr double kFacingFenceTurn = 1.35;
constexpr const char* kThinSnow = "vkr_core:snow";

// Unit vector on the ground plane for a yaw: 0 gives +Z and pi/2 gives -X. Callers scale it by a
// speed or a distance.
engine::v3f heading(double yaw) { return {-std::sin(yaw), 0, std::cos(yaw)}; }

}  // namespace

bool Mobs::blocks_movement(const engine::NodeDef& def) const { return def.blocks_movement; }

// Each sound that gets played, opinion or not, sets the opinion cool-off to 1, so a jump sound
// also holds back the opinion sounds that come after it. An empty name does nothing and leaves the
// cool-off alone.
void Mobs::mob_sound(Mob& m, const std::string& sound, bool is_opinion, bool fixed_pitch) {
  if (sound.empty()) return;
  if (is_opinion && m.opinion_sound_cooloff > 0) return;
  engine::SoundSpec spec{.name = sound, .gain = 1.0};
  if (!fixed_pitch) {
    double pitch = m.def->sounds.base_pitch;
    if (m.child()) pitch *= 1.5;
    // The random part shifts the pitch by at most 0.05 either way; a child with base pitch 1 ends
    // up between 1.45 and 1.55.
    spec.pitch = pitch + 0.005 * static_cast<double>(server().random().next_int(-10, 10));
  }
  engine::SoundParams params;
  params.object = m.object->shared_from_this();
  params.distance = m.def->sounds.distance;
  server().screens().play_sound(spec, params);
  m.opinion_sound_cooloff = 1;
}

// A creature already in state "attack" keeps its present target. To force a new one the state must
// be cleared first, as smart_mobs does.
void Mobs::do_attack(Mob& m, const engine::ObjectRef& target) {
  if (m.state == "attack") return;
  m.attack = target;
  m.state = "attack";
}

void Mobs::set_velocity(Mob& m, double speed) {
  // The stand order also stops vertical motion, unlike the normal case below, which keeps the y
  // speed so that a fall or a jump goes on while the creature walks.
  if (m.order() == "stand") {
    m.object->set_velocity({0, 0, 0});
    return;
  }
  const engine::v3f d = heading(m.object->yaw() + m.rotate());
  m.object->set_velocity({d.x * speed, m.object->get_velocity().y, d.z * speed});
}

double Mobs::get_velocity(const Mob& m) {
  const engine::v3f v = m.object->get_velocity();
  return std::sqrt(v.x * v.x + v.z * v.z);
}

// With a positive delay nothing turns here: the target and the number of steps are stored, and
// turn_step does the turning. The return value is the yaw asked for, with 0 in place of NaN or
// infinity, not the yaw reached so far.
double Mobs::set_yaw(Mob& m, double yaw, int delay) {
  if (!std::isfinite(yaw)) yaw = 0;
  if (delay <= 0) {
    m.object->set_yaw(yaw);
    return yaw;
  }
  m.target_yaw = yaw;
  m.delay = delay;
  return yaw;
}

// Covers 1/delay of the angle still left and then lowers the delay, which makes all steps equally
// long: from 1.0 to 2.0 with delay 2 it passes 1.5. Needs a delay of at least 1, since the delay
// is the divisor.
void Mobs::turn_step(Mob& m) {
  double c = m.object->yaw();
  const double t = m.target_yaw;
  // The last step takes the target itself, so rounding in the earlier steps can't leave the
  // creature slightly off.
  if (m.delay == 1) {
    c = t;
  } else {
    const double d = std::abs(c - t);
    // When the two yaws are more than half a turn apart, the short way leads through 0. From 0.1
    // to 6.2 the difference is 6.1, so about 0.183 remains the other way; with delay 2 the yaw
    // goes down by 0.092 to 0.008.
    if (c > t)
      c = d > kPi ? c + (2 * kPi - d) / m.delay : c - d / m.delay;
    else if (c < t)
      c = d > kPi ? c - (2 * kPi - d) / m.delay : c + d / m.delay;
    // Wrapping keeps the next step's comparison with the target valid: going from 6.2 to 0.1 in
    // three steps, the second reaches 6.322 and is stored as 0.039.
    if (c > 2 * kPi) c -= 2 * kPi;
    if (c < 0) c += 2 * kPi;
  }
  m.delay -= 1;
  m.object->set_yaw(c);
}

void Mobs::set_animation(Mob& m, const std::string& name) {
  // Asking again for the current name is ignored, so callers may ask on every step without
  // restarting the animation.
  if (!m.def->animation || name.empty() || name == m.animation_current) return;
  auto it = m.def->animation->find(name);
  if (it == m.def->animation->end()) return;
  m.animation_current = name;
  const MobAnimation& a = it->second;
  double speed = a.speed;
  // The animation's own speed comes first, then the kind's normal speed, then 15; zero or less
  // counts as not set.
  if (speed <= 0) speed = m.def->animation_speed_normal;
  if (speed <= 0) speed = kDefaultAnimationSpeed;
  m.object->set_animation(
      {.from = a.start, .to = a.end, .speed = speed, .blend = 0, .loop = a.loop});
}

double Mobs::get_distance(engine::v3f a, engine::v3f b) {
  const engine::v3f d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The engine's sight test reports the first block in the way, whatever it is. If that block can be
// walked through, the start moves on by one step and the test is repeated from there, until the
// view is clear, a solid block turns up or less than a step is left.
bool Mobs::line_of_sight(Mob&, engine::v3f from, engine::v3f to, double step) {
  engine::SightResult r = engine::line_of_sight(server(), from, to);
  if (r.clear) return true;
  const double dist = get_distance(from, to);
  const engine::v3f dir = dist > 0 ? (to - from) / dist : engine::v3f{0, 0, 0};
  engine::v3f q = from;
  double travelled = 0;
  engine::Registry& reg = server().registry();
  while (r.blocking) {
    const engine::ContentId id = server().map().get_id(*r.blocking);
    const engine::NodeDef& def = reg.content_def(id);
    // Stop at a block that blocks movement, and at a cell that is unknown or not loaded.
    if (id == engine::kIdUnknown || id == engine::kIdIgnore || def.name == "unknown" ||
        def.blocks_movement)
      return false;
    if (dist < travelled + step) return true;
    q = q + dir * step;
    travelled += step;
    // Without a length or with a NaN point the walk would never get nearer to its end, so it is
    // given up as no sight.
    if (dist == 0 || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
      return false;
    r = engine::line_of_sight(server(), q, to);
    if (r.clear) return true;
  }
  return false;
}

bool Mobs::flight_check(Mob& m) {
  const engine::NodeDef* def = server().registry().block(m.standing_in);
  if (!def) return false;
  // Names listed in fly_in are accepted before the drawtype is looked at; this is how a kind that
  // lists water can move in it although liquids are refused below.
  for (const std::string& name : m.def->fly_in)
    if (name == m.standing_in) return true;
  return def->drawtype != "airlike" && def->drawtype != "liquid" &&
         def->drawtype != "flowingliquid";
}

void Mobs::effect(engine::v3f pos, int amount, const std::string& texture, double min_size,
                  double max_size, double radius, double gravity, int glow) {
  engine::ParticleSpawnerDef d;
  d.amount = amount;
  d.time = 0.25;
  d.min_pos = d.max_pos = pos;
  d.min_vel = {-radius, -radius, -radius};
  d.max_vel = {radius, radius, radius};
  d.min_acc = d.max_acc = {0, gravity, 0};
  d.min_exp_time = 0.1;
  d.max_exp_time = 1;
  d.min_size = min_size;
  d.max_size = max_size;
  d.texture = texture;
  d.glow = glow;
  server().screens().add_particle_spawner(d);
}

void Mobs::update_tag(Mob& m) {
  // The tag is kept in both the object's properties and its field, so a change of m.nametag shows
  // up only after this call.
  m.object->properties().nametag = m.nametag;
  // Death messages and other packages read the tag from the entity's fields.
  m.object->set_field("nametag", m.nametag.empty() ? engine::Value() : engine::Value(m.nametag));
}

bool Mobs::within_limits(engine::v3f pos, double radius) {
  // Written as a negated "inside" test so that a NaN coordinate, for which both comparisons fail,
  // counts as outside. With radius 1, 30927 is outside because 30928 is not below the limit.
  for (double c : {pos.x, pos.y, pos.z})
    if (!(c - radius > kLimitLow && c + radius < kLimitHigh)) return false;
  return true;
}

bool Mobs::is_at_cliff(Mob& m) {
  if (m.def->fear_height == 0) return false;
  const engine::v3f pos = m.object->get_pos();
  // Half a block beyond the front of the box: a half width of 0.4 puts the probe 0.9 ahead of the
  // centre.
  const engine::v3f d = heading(m.object->yaw()) * (m.collisionbox.max.x + 0.5);
  const engine::v3f ahead{pos.x + d.x, pos.y + m.collisionbox.min.y, pos.z + d.z};
  const engine::v3f below{ahead.x, ahead.y - m.def->fear_height, ahead.z};
  // The engine's own sight test is used because it stops at water too, so a drop into water within
  // the fear height is no cliff.
  return engine::line_of_sight(server(), ahead, below).clear;
}

// Gives a usable definition for any cell: the real block if it is loaded and known, else the named
// fallback, else air. Callers can therefore read the result without a check.
const engine::NodeDef& Mobs::node_ok(engine::v3i pos, const std::string& fallback) {
  engine::Registry& reg = server().registry();
  const engine::ContentId id = cells_.id(pos);
  if (id != engine::kIdIgnore && id != engine::kIdUnknown) {
    const engine::NodeDef& def = reg.content_def(id);
    if (def.name != "unknown") return def;
  }
  const engine::NodeDef* f = reg.block(fallback.empty() ? fallback_node : fallback);
  if (f) return *f;
  return reg.content_def(engine::kIdAir);
}

bool Mobs::in_water(engine::v3i pos) {
  const engine::Registry& reg = server().registry();
  const engine::ContentId id = cells_.id(pos);
  if (id == engine::kIdIgnore || id == engine::kIdUnknown || !reg.is_known_id(id))
    return node_ok(pos).group("water") != 0;
  // water_ holds one flag per content id and is rebuilt when the number of registered blocks
  // changes, which spares a group lookup by name on each call.
  if (water_.size() != reg.block_count()) {
    water_.assign(reg.block_count(), 0);
    for (size_t i = 0; i < water_.size(); ++i)
      water_[i] = reg.content_def(static_cast<engine::ContentId>(i)).group("water") != 0;
  }
  return water_[id] != 0;
}

// True means that the creature met something to jump at, not that it jumped: a fence or wall sets
// facing_fence and returns true as well.
bool Mobs::do_jump(Mob& m) {
  const MobDef& def = *m.def;
  if (!def.jump || def.jump_height == 0 || def.fly || (m.child() && def.type != "monster") ||
      m.order() == "stand")
    return false;
  m.facing_fence = false;
  const engine::v3f v = m.object->get_velocity();
  // A creature that moves sideways and has vertical speed is taken to be in the air already; state
  // "stand" is exempt.
  if (m.state != "stand" && get_velocity(m) > 0.5 && v.y != 0) return false;

  const engine::v3f pos = m.object->get_pos();
  // 0.2 below the soles lies in the block underneath: at y -0.49 with a box bottom of -0.01 this
  // is -0.7, in cell -1. The front probe, 0.5 higher, falls in cell 0.
  const engine::v3f feet{pos.x, pos.y + m.collisionbox.min.y - 0.2, pos.z};
  if (!node_ok(engine::cell_of(feet)).blocks_movement) return false;
  const engine::v3f d = heading(m.object->yaw()) * (m.collisionbox.max.x + 0.5);
  const engine::v3f front{feet.x + d.x, feet.y + 0.5, feet.z + d.z};
  const engine::NodeDef& ahead = node_ok(engine::cell_of(front));
  if (ahead.name == kThinSnow) return false;
  // Kinds with a walk chance of 0 jump even with nothing in front of them.
  if (def.walk_chance != 0 && !ahead.blocks_movement) return false;

  if (ahead.name.find("fence") == std::string::npos &&
      ahead.name.find("wall") == std::string::npos) {
    const engine::v3f jumped{v.x, def.jump_height, v.z};
    m.object->set_velocity(jumped);
    set_animation(m, "jump");
    // The creature may be gone 0.3 seconds later, so the deferred push holds a weak pointer and a
    // copy of the velocity, never the Mob reference.
    std::weak_ptr<engine::Object> weak = m.object->weak_from_this();
    server().scheduler().defer(0.3, [weak, jumped] {
      std::shared_ptr<engine::Object> o = weak.lock();
      if (o && o->is_valid()) o->set_acceleration({2 * jumped.x, 0, 2 * jumped.z});
    });
    if (m.jump_sound_cooloff <= 0) {
      mob_sound(m, def.sounds.jump);
      m.jump_sound_cooloff = kJumpSoundCooloff;
    }
  } else {
    m.facing_fence = true;
  }
  // Counts attempts while moving on both axes, using the speed from before the jump. The fourth
  // starts a turn of 1.35 radians spread over 8 steps, to get the creature away from a corner.
  if (v.x != 0 && v.z != 0) {
    if (++m.jump_count == 4) {
      set_yaw(m, m.object->yaw() + kFacingFenceTurn, 8);
      m.jump_count = 0;
    }
  }
  return true;
}

// The creature's rotation is subtracted because set_velocity adds it again. Equal positions give
// 0/0, which is taken as angle 0, and "away" differs from "towards" by half a turn.
double Mobs::yaw_towards(const Mob& m, engine::v3f from, engine::v3f to, bool away) {
  const double q = (to.z - from.z) / (to.x - from.x);
  double yaw = (std::isnan(q) ? 0 : std::atan(q)) + (away ? 3 * kPi / 2 : kPi / 2) - m.rotate();
  // The arctangent spans only half a circle, so targets at larger x need another pi: straight
  // towards +X gives pi/2 + pi, whose heading is +X.
  if (to.x > from.x) yaw += kPi;
  return yaw;
}

}  // namespace survival
