// Punching and right-clicking objects: the damage, the punch-player hooks for players and
// the kind's reactions for entities.
#include <algorithm>
#include <cmath>

#include "engine/objects/object.h"
#include "engine/objects/punch_damage.h"
#include "engine/server/server.h"

namespace engine {

// Groups missing from the armor map count as 0, so damage of such a kind adds nothing. With 8
// fleshy damage, armor fleshy 50, a full punch time of 1 and t = 0.5, the sum is 8 * 0.5 * 50 /
// 100 = 2.
double punch_damage(const ToolProfile& profile, double t,
                    const std::map<std::string, double>& armor) {
  auto group = [&](const std::string& g) {
    auto it = armor.find(g);
    return it == armor.end() ? 0.0 : it->second;
  };
  if (group("immortal") != 0) return 0;
  double scale = 1;
  // NaN is replaced before the clamp because the clamp would let it through. A full punch time of
  // zero or less leaves the scale at 1.
  if (profile.full_punch_time > 0)
    scale = std::clamp(std::isnan(t) ? 0.0 : t / profile.full_punch_time, 0.0, 1.0);
  double sum = 0;
  for (const auto& [g, amount] : profile.damage) sum += amount * scale * group(g) / 100.0;
  return std::isfinite(sum) ? std::round(sum) : 0;
}

void Object::punch(const ObjectRef& puncher, double time_from_last_punch,
                   const ToolProfile& profile, v3f dir) {
  if (!valid_) return;
  // Handlers may remove this object; keep it alive until the punch is done.
  std::shared_ptr<Object> keep = weak_from_this().lock();
  // Worked out before any handler runs, so armor changed by a handler does not alter this punch.
  const double damage = punch_damage(profile, time_from_last_punch, armor_);
  if (Player* victim = as_player()) {
    bool cancelled = false;
    const auto& hooks = server_.hooks().punch_player;
    // Hooks added during the loop wait for the next punch; the second bound covers a list that
    // shrinks meanwhile.
    const size_t n = hooks.size();
    for (size_t i = 0; i < n && i < hooks.size(); ++i) {
      // A copy, so the running hook survives a change to the list.
      auto hook = hooks[i];
      if (hook && hook(*victim, puncher, time_from_last_punch, profile, dir, damage))
        cancelled = true;
    }
    if (cancelled || !valid_ || !server_.damage_enabled() || damage <= 0) return;
    HpReason reason;
    reason.type = "punch";
    reason.object = puncher;
    set_health(health() - damage, reason);  // the player's own override
    return;
  }
  if (on_punched(puncher, time_from_last_punch, profile, dir, damage) || !valid_) return;
  if (damage <= 0) return;
  HpReason reason;
  reason.type = "punch";
  reason.object = puncher;
  set_health(hp_ - damage, reason);
  if (valid_ && hp_ <= 0) {
    on_killed(puncher);
    // on_killed may have removed the object already.
    if (valid_) remove();
  }
}

void Object::right_click(const ObjectRef& clicker) {
  if (!valid_) return;
  std::shared_ptr<Object> keep = weak_from_this().lock();
  on_right_clicked(clicker);
}

}  // namespace engine
