// The attack state, every server step while it lasts: its end, the fuse of exploding
// creatures, the melee chase and punch, shooting projectiles, and the "dogshoot" switch
// between shooting and melee.
#include <cmath>
#include <string>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/queries.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kBlink = "^[brighten";
constexpr double kBlinkTime = 0.2;
constexpr double kCloseToExplode = 1.5;
constexpr size_t kMaxPathPoints = 50;
constexpr double kPathPointReached = 0.6;

}  // namespace

// Advances the dogshoot clock and returns the phase: 1 shoots, 2 closes in, 0 means the creature
// does not alternate. An absent second limit counts as 0, so phase 2 would then end on the next
// call with a positive dtime.
int Mobs::dogswitch(Mob& m, double dtime) {
  if (m.dogshoot_switch == 0) return 0;
  m.dogshoot_count += dtime;
  const double limit =
      m.dogshoot_switch == 1 ? m.def->dogshoot_count_max : m.def->dogshoot_count2_max.value_or(0);
  if (m.dogshoot_count > limit) {
    m.dogshoot_count = 0;
    m.dogshoot_switch = m.dogshoot_switch == 1 ? 2 : 1;
  }
  return m.dogshoot_switch;
}

// The fuse flag, both timers and the stored path are cleared along with the target, so that a
// later attack does not pick up a half-burnt fuse or old way points.
void Mobs::end_attack(Mob& m) {
  m.state = "stand";
  set_velocity(m, 0);
  set_animation(m, "stand");
  m.attack.reset();
  m.v_start = false;
  m.timer = 0;
  m.blinktimer = 0;
  m.path.way.reset();
}

void Mobs::do_attack_state(Mob& m, double dtime) {
  const engine::v3f s = m.object->get_pos();
  std::shared_ptr<engine::Object> target = m.attack.lock();
  if (target && !target->is_valid()) target.reset();
  const engine::v3f p = target ? target->get_pos() : s;
  const double d = get_distance(s, p);
  if (!target || d > m.def->view_range || target->health() <= 0) {
    end_attack(m);
    return;
  }
  const std::string& kind = m.def->attack_type;
  if (kind == "explode") {
    attack_explode(m, s, p, d, dtime);
  } else if (kind == "dogfight") {
    attack_melee(m, s, p, d, dtime, true);
  } else if (kind == "shoot") {
    attack_shoot(m, s, p);
  } else if (kind == "dogshoot") {
    // In phase 1 beyond reach the clock is advanced here and again below, so a dogshoot_count_max
    // of 5 is used up in about 2.5 s; phase 2 advances once per step. The second call's result is
    // not looked at, so the step that flips the phase may still shoot.
    if (m.dogshoot_switch != 0 && dogswitch(m, dtime) == 2) {
      attack_melee(m, s, p, d, dtime, false);
    } else if (d <= m.def->reach) {
      attack_melee(m, s, p, d, dtime, false);
    } else {
      if (m.dogshoot_switch != 0) dogswitch(m, dtime);
      attack_shoot(m, s, p);
    }
  }
}

void Mobs::attack_explode(Mob& m, engine::v3f s, engine::v3f p, double d, double dtime) {
  const MobDef& def = *m.def;
  set_yaw(m, yaw_towards(m, s, p), 0);
  // The cast drops any fraction. The damage radius is fixed here, before water or protection can
  // cut the block radius to 1: a radius of 3 with no separate damage radius gives 6 and keeps it.
  int block_radius = static_cast<int>(def.explosion_radius.value_or(1));
  const double damage_radius = def.explosion_damage_radius.value_or(2.0 * block_radius);

  const bool in_reach = d <= def.reach;
  if (!m.v_start && in_reach && line_of_sight(m, s, p, 2)) {
    m.v_start = true;
    m.timer = 0;
    m.blinktimer = 0;
    mob_sound(m, def.sounds.fuse);
  } else if (def.allow_fuse_reset && m.v_start && (!in_reach || !line_of_sight(m, s, p, 2))) {
    // Losing reach or sight puts the fuse out completely, so the next one burns its full time;
    // without allow_fuse_reset a lit fuse keeps burning.
    m.v_start = false;
    m.timer = 0;
    m.blinktimer = 0;
    m.blinkstatus = false;
    m.object->set_texture_overlay("");
  }

  if (m.v_start && (def.stop_to_explode || d < kCloseToExplode))
    set_velocity(m, 0);
  else
    set_velocity(m, def.run_velocity);
  const bool has_run = def.animation && def.animation->count("run");
  set_animation(m, has_run ? "run" : "walk");

  if (!m.v_start) return;
  // The step loop has counted this step already: the fuse burns at twice the real time.
  m.timer += dtime;
  m.blinktimer += dtime;
  if (m.blinktimer > kBlinkTime) {
    m.blinktimer = 0;
    m.object->set_texture_overlay(m.blinkstatus ? "" : kBlink);
    m.blinkstatus = !m.blinkstatus;
  }
  if (m.timer <= def.explosion_timer) return;

  const engine::v3f pos = m.object->get_pos();
  const engine::v3i cell = engine::cell_of(pos);
  const bool is_protected = server().interact().is_protected(cell, "");
  if (is_protected || server().queries().find_near(cell, 1, {"group:water"})) block_radius = 1;
  // Copy what the blast needs: the creature is gone once removed, without drops.
  const MobSounds sounds = def.sounds;
  m.object->remove();
  if (mobs_griefing && !is_protected && tnt_boom) {
    ExplosionInfo info;
    info.radius = block_radius;
    info.damage_radius = damage_radius;
    info.sound = sounds.explode;
    // A true result ends the work here. Otherwise the code below gives the sound, the entity
    // physics and the smoke, and makes no change to the blocks itself.
    if (tnt_boom(pos, info)) return;
  }
  engine::SoundParams params;
  params.pos = pos;
  params.distance = sounds.distance;
  server().screens().play_sound({.name = sounds.explode, .gain = 1.0}, params);
  entity_physics(pos, damage_radius);
  effect(pos, 32, "tnt_smoke.png", 0.5, 1, block_radius, 1, 0);
}

void Mobs::attack_melee(Mob& m, engine::v3f s, engine::v3f p, double d, double dtime, bool paths) {
  const MobDef& def = *m.def;
  if (def.fly && d > def.reach) {
    // Compares whole heights: from 2.5 to a target at 4.51, a is 2 and b is 5, so it climbs; for a
    // target at -0.49, b is 0 and it sinks. Equal values leave the vertical speed alone.
    const double a = std::floor(s.y);
    const double b = std::floor(p.y + 1);
    engine::v3f v = m.object->get_velocity();
    const bool inside = flight_check(m);
    if (a < b) v.y = inside ? def.walk_velocity : 0.01;
    if (a > b) v.y = inside ? -def.walk_velocity : -0.01;
    m.object->set_velocity(v);
  }

  engine::v3f aim = p;
  if (paths && m.path.following && m.path.way) {
    std::vector<engine::v3i>& way = *m.path.way;
    if (way.size() > kMaxPathPoints || d < def.reach || way.empty()) {
      m.path.following = false;
      return;
    }
    aim = engine::v3f(way.front());
    // The aim is a copy, so dropping the reached point changes the heading only from the next step
    // on.
    if (std::abs(aim.x - s.x) + std::abs(aim.z - s.z) < kPathPointReached) way.erase(way.begin());
  }
  set_yaw(m, yaw_towards(m, s, aim), 0);

  const bool has_run = def.animation && def.animation->count("run");
  if (d > def.reach) {
    if (def.pathfinding != 0) {
      smart_mobs(m, s, aim, d, dtime);
      if (!m.valid()) return;
    }
    if (is_at_cliff(m)) {
      set_velocity(m, 0);
      set_animation(m, "stand");
    } else {
      set_velocity(m, m.path.stuck ? def.walk_velocity : def.run_velocity);
      set_animation(m, has_run ? "run" : "walk");
    }
    return;
  }

  m.path.stuck = false;
  m.path.stuck_timer = 0;
  m.path.following = false;
  set_velocity(m, 0);
  if (m.timer <= 1) return;
  // Reset before the custom attack and the sight check, so a blocked punch also costs the wait of
  // more than one second.
  m.timer = 0;
  if (def.custom_attack) {
    def.custom_attack(m, p);
    return;
  }
  const bool second = def.double_melee_attack && server().random().next_int(1, 2) == 1;
  set_animation(m, second ? "punch2" : "punch");
  const engine::v3f half{0, 0.5, 0};
  if (!line_of_sight(m, p + half, s + half, 1)) return;
  mob_sound(m, def.sounds.attack);
  std::shared_ptr<engine::Object> target = m.attack.lock();
  if (!target) return;
  // A rider is reached through what it rides: the vehicle is the target from now on.
  if (const auto& att = target->attachment()) {
    if (std::shared_ptr<engine::Object> parent = att->parent.lock(); parent && parent->is_valid()) {
      target = parent;
      m.attack = parent;
    }
  }
  engine::ToolProfile hit;
  hit.full_punch_time = 1.0;
  hit.damage["fleshy"] = static_cast<int>(def.damage);
  target->punch(m.object->shared_from_this(), 1.0, hit, {0, 0, 0});
}

void Mobs::attack_shoot(Mob& m, engine::v3f s, engine::v3f p) {
  const MobDef& def = *m.def;
  // Keeps the creature's true position for the spawn point, because s and p are shifted below. The
  // aim ends up one block lower than the difference of the two positions: a target 10 away along x
  // at the same height gives (10, -1, 0).
  const engine::v3f pos = s;
  p.y -= 0.5;
  s.y += 0.5;
  engine::v3f aim = p - s;
  set_yaw(m, yaw_towards(m, s, p), 0);
  set_velocity(m, 0);
  // The roll comes after the interval test and passes 60 times in 100. A miss leaves the timer
  // alone, so the next step rolls again.
  if (!def.shoot_interval || m.timer <= *def.shoot_interval ||
      server().random().next_int(1, 100) > 60)
    return;
  m.timer = 0;
  set_animation(m, "shoot");
  mob_sound(m, def.sounds.shoot_attack);
  if (def.arrow.empty()) return;
  const engine::v3f from{pos.x, pos.y + (m.collisionbox.min.y + m.collisionbox.max.y) / 2, pos.z};
  // A projectile kind that is not registered is skipped.
  if (!server().entities().entity_kind(def.arrow)) return;
  engine::ObjectRef shot = server().entities().spawn_entity(from, def.arrow);
  engine::Entity* e = shot ? shot->entity() : nullptr;
  if (!e || !shot->is_valid()) return;
  // The default arrow_step removes a projectile whose switch is still 0, and it passes over the
  // creature whose identity is in owner_id.
  e->set_field("switch", engine::Value(1));
  e->set_field("owner_id", engine::Value(identity(*m.object)));
  const ArrowDef* arrow = arrow_definition(def.arrow);
  const double speed = arrow ? arrow->velocity : 1;
  // Taken before the offset is added, so the speed matches the projectile's for an offset of 0. A
  // length of 0 gives no direction and would divide by zero, so the velocity is then left alone.
  const double length = aim.length();
  aim.y += def.shoot_offset;
  if (length > 0) shot->set_velocity(aim * (speed / length));
}

}  // namespace survival
