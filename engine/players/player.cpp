/*
 * Keeps a player's look angles, position, health and breath within their limits and works out the
 * eye point and wielded stack from them. The setters ignore NaN, so the old value stays. Health
 * has two ways in: set_health passes a change through filters, hooks and possibly death, while
 * restore_health writes the clamped value directly.
 */
#include "engine/players/player.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/players/hook_run.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// A whole number of points, toward zero, within 0 ... max.
double whole_clamped(double v, double max) {
  v = std::trunc(v);
  if (v < 0) return 0;
  return v > max ? std::trunc(max) : v;
}

}  // namespace

Player::Player(Server& server, uint32_t id, std::string name)
    : Object(server, id), name_(std::move(name)) {
  props_.max_health = 20;
  props_.physical = true;
  props_.collision_box = Box{{-0.3, 0, -0.3}, {0.3, 1.77, 0.3}};
  props_.eye_height = 1.47;
  props_.step_height = 0.6;
  props_.visual = "mesh";
  props_.visual_size = v3f{1, 1, 1};
  props_.makes_footstep_sound = true;
  hp_ = 20;
  breath_ = kMaxBreath;
}

void Player::set_yaw(double y) {
  if (!std::isfinite(y)) return;
  constexpr double kTurn = 2 * std::numbers::pi;
  y = std::fmod(y, kTurn);
  if (y < 0) y += kTurn;
  // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which is outside the
  // half-open range, so it becomes 0.
  if (y >= kTurn) y = 0;
  look_yaw_ = y;
}

void Player::set_pitch(double p) {
  if (!std::isfinite(p)) return;
  constexpr double kHalf = std::numbers::pi / 2;
  look_pitch_ = p < -kHalf ? -kHalf : (p > kHalf ? kHalf : p);
}

v3f Player::look_dir() const { return engine::look_dir(look_yaw_, look_pitch_); }

v3f Player::eye_pos() const { return pos_ + v3f{0, props_.eye_height, 0} + eye_first_ / 10.0; }

void Player::set_pos(v3f p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  Object::set_pos(p);
  fall_start_y = pos_.y;
}

// Order: the filters on the change, the plain hooks, the change itself, the death hooks.
void Player::set_health(double hp, const HpReason& reason) {
  if (!valid_ || std::isnan(hp)) return;
  // Hooks may make the player leave; keep the object alive until the change is done.
  std::shared_ptr<Object> keep = weak_from_this().lock();
  const double max = props_.max_health;
  const double before = hp_;
  double change = whole_clamped(hp, max) - before;
  if (change == 0) return;
  Hooks& hooks = server_.hooks();
  // The count is taken first, so filters added during the run wait for the next change; the second
  // bound covers a list that shrinks.
  const size_t filters = hooks.health_filter.size();
  for (size_t i = 0; i < filters && i < hooks.health_filter.size(); ++i) {
    auto filter = hooks.health_filter[i];
    if (!filter) continue;
    change = filter(*this, change, reason);
    if (std::isnan(change) || change == 0) return;
  }
  run_each(hooks.health_change, *this, change, reason);
  if (!valid_) return;
  // Uses the current hp_, since a hook may have changed it. Asking for 10 from 20 gives -10; a
  // halving filter makes it -5, so the result is 15.
  hp_ = whole_clamped(hp_ + change, max);
  // Requires health above 0 at the start, so a dead player does not die again.
  if (before > 0 && hp_ == 0) run_each(hooks.player_death, *this, reason);
}

void Player::restore_health(double hp) {
  if (!std::isnan(hp)) hp_ = whole_clamped(hp, props_.max_health);
}

ItemStack Player::wielded() const { return inventory_.get_stack(wield_list(), wield_index_); }

bool Player::set_wielded(const ItemStack& s) {
  return inventory_.set_stack(wield_list(), wield_index_, s);
}

void Player::set_breath(double b) {
  if (std::isnan(b)) return;
  breath_ = whole_clamped(b, kMaxBreath);
}

}  // namespace engine
