// A cart's step: the rail check, the punch impulse, and at every cell change the detector
// rails, the track direction, turns, slopes, friction or rail power and the speed limit.
// Between cell changes the platform moves the cart with the last velocity and acceleration.
#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_internal.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/game.h"

namespace survival::minecarts {

namespace {

using namespace vkr_minecarts;

constexpr double kSlope = 1.8;
constexpr double kFriction = 0.4;
constexpr double kStopSpeed = 0.9;
constexpr double kSkip = 1.1;
constexpr double kAchievementDistance = 1000;
constexpr const char* kAchievement = "vkr:onARail";

const engine::v3f kZero{0, 0, 0};

// The rail check: a cart whose cell holds no rail of its type any more is broken.
bool rails_gone(Game& game, engine::Entity& self) {
  std::optional<int> railtype = railtype_of(self);
  if (!railtype) return false;
  engine::Server& s = game.server();
  const engine::NodeDef* def =
      s.registry().block(s.map().get_block(engine::cell_of(self.get_pos())).name);
  return (def ? def->group("connect_to_raillike") : 0) != *railtype;
}

void break_off_rails(Game& game, engine::Entity& self) {
  unseat_driver(game, self);
  engine::Server& s = game.server();
  if (!s.creative_mode())
    for (const std::string& item : drops_of(self.kind_name()))
      s.entities().spawn_item(self.get_pos(), engine::ItemStack(item));
  self.remove();
}

// At a cell change: the detector rail entered switches on, the one left switches off.
void update_detectors(Game& game, engine::v3f pos, engine::v3f old_pos) {
  engine::Map& map = game.server().map();
  const engine::v3i here = engine::cell_of(pos), before = engine::cell_of(old_pos);
  const std::string left_name = map.get_block(before).name;
  if (map.get_block(here).name == kDetectorRail) switch_detector(game, here, true);
  if (here != before && left_name == kDetectorRailOn) switch_detector(game, before, false);
}

double rail_acceleration(Game& game, engine::v3i cell) {
  engine::Server& s = game.server();
  const engine::NodeDef* def = s.registry().block(s.map().get_block(cell).name);
  const double a = def ? kRailAcceleration.get(*def, 0) : 0;
  return a != 0 ? a : -kFriction;
}

bool differs_by_more(engine::v3f a, engine::v3f b, double d) {
  return std::abs(a.x - b.x) > d || std::abs(a.y - b.y) > d || std::abs(a.z - b.z) > d;
}

}  // namespace

void cart_step(Game& game, engine::Entity& self, double dtime) {
  VkrMinecarts& mc = *game.vkr_minecarts;
  engine::Server& s = game.server();

  // The rail check, every check_float_time seconds (at once after a rail near it went).
  const engine::Value& timer = self.field(kLastFloatCheck);
  const double since = timer.is_number() ? timer.as_number() + dtime : 0;
  self.set_field(kLastFloatCheck, since);
  if (since >= VkrMinecarts::check_float_time) {
    if (rails_gone(game, self)) {
      break_off_rails(game, self);
      return;
    }
    self.set_field(kLastFloatCheck, 0.0);
  }

  engine::v3f v = self.get_velocity();
  engine::v3f pos = self.get_pos();
  const bool punched = self.field(kPunched).as_bool(false);
  engine::v3f old_dir = vec_field(self, kOldDir).value_or(kZero);
  if (punched) {
    v = v + vec_field(self, kVelocity).value_or(kZero);
    self.set_velocity(v);
    old_dir.y = 0;
  } else if (v == kZero) {
    return;  // a standing cart does nothing
  }

  const std::optional<engine::v3f> old_pos = vec_field(self, kOldPos);
  if (old_pos && !punched) {
    // Nothing is worked out until the cart enters another cell.
    if (engine::floor(pos) == engine::floor(*old_pos)) return;
    update_detectors(game, pos, *old_pos);
  }

  const std::string driver = self.field(kDriverField).as_string();
  engine::Player* driver_player = driver.empty() ? nullptr : s.players().player(driver);
  const engine::Controls* ctrl = driver_player ? &driver_player->controls() : nullptr;
  const int railtype = railtype_of(self).value_or(0);
  int switch_value = static_cast<int>(self.field(kOldSwitch).as_number(0));

  // Rolling back against the last velocity on level track stops the cart.
  const engine::v3f old_vel = vec_field(self, kOldVel).value_or(kZero);
  if (old_vel.y == 0 && (old_vel.x * v.x < 0 || old_vel.z * v.z < 0)) {
    set_vec_field(self, kOldVel, kZero);
    set_vec_field(self, kOldPos, pos);
    self.set_velocity(kZero);
    self.set_acceleration(kZero);
    return;
  }
  set_vec_field(self, kOldVel, v);

  bool pos_marked = false, vel_marked = false;
  std::optional<engine::v3f> dir;
  // A cart that went more than one cell in a step asks the track from where it is; with no
  // way on there it goes back to one block past its last worked-out position.
  if (old_pos && differs_by_more(pos, *old_pos, kSkip)) {
    auto [d, sw] = mc.get_rail_direction(pos, old_dir, ctrl, switch_value, railtype);
    if (d != kZero) {
      dir = d;
      switch_value = sw;
    } else {
      pos = *old_pos + old_dir;
      pos_marked = true;
    }
  }

  if (v.y == 0) {
    if (v.x != 0 && std::abs(v.x) < kStopSpeed) v.x = 0, vel_marked = true;
    if (v.z != 0 && std::abs(v.z) < kStopSpeed) v.z = 0, vel_marked = true;
  }

  if (!dir) {
    auto [d, sw] =
        mc.get_rail_direction(pos, VkrMinecarts::velocity_to_dir(v), ctrl, switch_value, railtype);
    dir = d;
    switch_value = sw;
  }

  engine::v3f acc = kZero;
  if (*dir == kZero) {
    v = kZero;
    vel_marked = true;
  } else {
    if (dir->x != 0 && old_dir.z != 0) {
      v.x = dir->x * std::abs(v.z);
      v.z = 0;
      pos.z = std::round(pos.z);
      pos_marked = true;
    } else if (dir->z != 0 && old_dir.x != 0) {
      v.z = dir->z * std::abs(v.x);
      v.x = 0;
      pos.x = std::round(pos.x);
      pos_marked = true;
    }
    if (dir->y != old_dir.y) {
      v.y = dir->y * std::abs(v.x + v.z);
      pos = engine::round(pos);
      pos_marked = true;
    }
    const double a = -kSlope * dir->y + rail_acceleration(game, engine::cell_of(pos));
    acc = *dir * a;
  }

  for (double* part : {&v.x, &v.y, &v.z}) {
    if (std::abs(*part) <= VkrMinecarts::speed_max) continue;
    *part = VkrMinecarts::speed_max * VkrMinecarts::get_sign(*part);
    vel_marked = true;
    if (part == &v.x) acc.x = 0;
    if (part == &v.y) acc.y = 0;
    if (part == &v.z) acc.z = 0;
  }

  self.set_acceleration(acc);
  set_vec_field(self, kOldPos, pos);
  set_vec_field(self, kOldDir, *dir);
  self.set_field(kOldSwitch, switch_value);

  if (driver_player)
    if (std::optional<engine::v3f> start = vec_field(self, kStartPos);
        start && engine::distance(pos, *start) >= kAchievementDistance)
      s.screens().unlock_achievement(driver, kAchievement);

  if (pos_marked || punched) self.set_yaw(yaw_of(*dir));
  self.set_field(kPunched, false);
  if (!vel_marked && !pos_marked) return;

  const double frame = dir->y < 0 ? 1 : dir->y > 0 ? 2 : 0;
  self.set_animation({.from = frame, .to = frame, .speed = 1, .blend = 0, .loop = true});
  self.set_velocity(v);
  if (pos_marked) self.set_pos(pos);
}

}  // namespace survival::minecarts
