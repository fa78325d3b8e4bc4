// Creature damage and death: the drops, the death check, the environment check, falling
// with fall damage, and the punch handler with knock-back, running away and the
// counter-attack.
#include <algorithm>
#include <cmath>

#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kKnockBackPause = 0.25;
constexpr double kDefaultPunchTime = 1.4;
constexpr double kSuffocationDamage = 2;
constexpr const char* kSmoke = "tnt_smoke.png";

bool in_list(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Without a test installed everything counts as indoors, so rain neither hurts a creature nor
// spares it the damage of light.
bool Mobs::is_outdoor(engine::v3f pos) { return outdoor_test && outdoor_test(pos); }

// The flag makes the drops a one-time event however often this is called. Children leave nothing
// unless they are monsters, and that exit comes before the flag is set.
void Mobs::item_drop(Mob& m, bool cooked) {
  if (!mobs_drop_items) return;
  if (m.child() && m.def->type != "monster") return;
  if (m.drops_dropped) return;
  m.drops_dropped = true;
  engine::Server& s = server();
  engine::Pcg32& random = s.random();
  const engine::v3f pos = m.object->get_pos();
  for (const MobDrop& drop : m.def->drops) {
    // A drop with chance 3 falls about one time in three; chance 1 falls every time.
    if (random.next_int(1, *drop.chance) != 1) continue;
    // The upper bound is raised to the lower one if needed, so min 2 and max 1 give 2 rather than
    // an inverted range.
    const int64_t count = random.next_int(drop.min, std::max(drop.min, drop.max));
    std::string item = drop.name;
    if (cooked) {
      auto [result, rest] =
          s.crafting().craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(item)});
      // An item with no cooking result stays raw instead of vanishing.
      if (!result.item.is_empty()) item = result.item.get_name();
    }
    if (count <= 0) continue;
    engine::ObjectRef o =
        s.entities().spawn_item(pos, engine::ItemStack(item, static_cast<int>(count)));
    if (!o) continue;
    if (!o->entity()) {
      o->remove();
      continue;
    }
    const double a = static_cast<double>(random.next_int(-10, 10));
    const double b = static_cast<double>(random.next_int(-10, 10));
    // The sideways speeds run from -10/9 to 10/9, about 1.1 at most, and the upward speed is
    // fixed, so the items scatter around the body.
    o->set_velocity({a / 9, 6, b / 9});
  }
}

// Compares health with the value seen last time. An empty result means nothing changed, false
// means it changed but the creature lives, and true means it is dead and its object may be gone.
// Code that lowers health calls this afterwards with the cause, and must stop using the creature
// on true.
std::optional<bool> Mobs::check_for_death(Mob& m, const std::string& cause) {
  // A creature that has died already stays dead: its death does not repeat.
  if (m.dead) return true;
  // Unchanged health ends the check just while it is above 0; a creature at 0 or below goes on to
  // die even if the old value was the same.
  if (m.health == m.old_health && m.health > 0) return std::nullopt;
  const bool fell = m.health < m.old_health;
  m.old_health = m.health;
  if (m.health > 0) {
    // Clamped health is what the next check compares with, so healing above the maximum
    // does not count as a fall in health then.
    if (m.health > m.def->hp_max) m.health = m.old_health = m.def->hp_max;
    if (fell) mob_sound(m, m.def->sounds.damage);
    return false;
  }

  // Set before the drops and the hook, so a check made from inside on_die returns at the top
  // instead of starting a second death.
  m.dead = true;
  item_drop(m, cause == "lava");
  mob_sound(m, m.def->sounds.death);
  const engine::v3f pos = m.object->get_pos();
  if (m.def->on_die) {
    m.def->on_die(m, pos);
    // The hook may already have removed the object.
    if (m.valid()) m.object->remove();
    return true;
  }
  const MobAnimation* die = nullptr;
  if (m.def->animation) {
    auto it = m.def->animation->find("die");
    if (it != m.def->animation->end()) die = &it->second;
  }
  if (die) {
    // Frames 0 to 30 at speed 15 take 2 s. A missing speed counts as 15, and an end before the
    // start gives no delay rather than a negative one.
    const double speed = die->speed > 0 ? die->speed : 15;
    const double length = std::max((die->end - die->start) / speed, 0.0);
    // The body stays in the world while the animation plays, so its target and timers are cleared
    // and it is made passive.
    m.attack.reset();
    m.v_start = false;
    m.timer = 0;
    m.blinktimer = 0;
    m.passive_own = true;
    m.state = "die";
    set_velocity(m, 0);
    set_animation(m, "die");
    std::weak_ptr<engine::Object> weak = m.object->weak_from_this();
    server().scheduler().defer(length, [weak] {
      std::shared_ptr<engine::Object> o = weak.lock();
      if (o && o->is_valid()) o->remove();
    });
  } else {
    m.object->remove();
  }
  effect(pos, 20, kSmoke);
  return true;
}

// Applies each source of harm in turn and returns true as soon as the creature has died or was
// removed, so the caller must not go on with it. Light comes first, then rain, the block at the
// feet and suffocation; each has its own death check so that the cause is right, as lava cooks the
// drops.
bool Mobs::do_env_damage(Mob& m) {
  engine::Server& s = server();
  const MobDef& def = *m.def;
  const engine::v3f pos = m.object->get_pos();
  m.time_of_day = s.clock().time_of_day();
  if (!within_limits(pos, 0)) {
    m.object->remove();
    return true;
  }
  // An unknown light value counts as darkness and does no harm.
  const int light = s.light().light_at(engine::cell_of(pos)).value_or(0);
  const bool raining = is_raining && is_raining();
  const bool snowing = is_snowing && is_snowing();
  // Rain and snow falling on a creature spare it the damage of light.
  const bool spared = (raining || snowing) && is_outdoor(pos);

  // The two light damages add up: at light 13 just this one applies, while at 14 in the overworld
  // a creature with light damage 1 and sunlight damage 2 loses 3.
  if (def.light_damage != 0 && light > 12 && !spared) {
    m.health -= def.light_damage;
    effect(pos, 5, kSmoke);
    if (check_for_death(m, "light").value_or(false)) return true;
  }
  const bool overworld =
      !game_.vkr_worlds || game_.vkr_worlds->y_to_layer(pos.y).second == "overworld";
  if (def.sunlight_damage != 0 && light >= 14 && overworld && !spared) {
    m.health -= def.sunlight_damage;
    effect(pos, 5, kSmoke);
    if (check_for_death(m, "light").value_or(false)) return true;
  }

  // The stored box has the adult's size, so a child's is halved here. A lower edge of -0.5 puts
  // the probe at -0.25 for an adult and at 0 for a child.
  const double foot = (m.child() ? m.collisionbox.min.y / 2 : m.collisionbox.min.y) + 0.25;
  engine::v3f f{pos.x, pos.y + foot, pos.z};
  const engine::NodeDef& at = node_ok(engine::cell_of(f), "air");
  m.standing_in = at.name;
  if (m.standing_in == "ignore") m.object->set_velocity({0, 0, 0});

  if (raining && is_outdoor(f) && def.rain_damage != 0) {
    m.health -= def.rain_damage;
    if (check_for_death(m, "rain").value_or(false)) return true;
  }

  // From here the point serves just to place the particles; the block examined is still the one at
  // the feet.
  f.y += 1;
  // The branches exclude each other, so a water or lava block's own damage per second is not
  // added, not even when the creature takes no harm from that liquid.
  if (at.group("water") != 0) {
    if (def.water_damage != 0) {
      m.health -= def.water_damage;
      effect(f, 5, "bubble.png", 0.5, 1, 1);
      if (check_for_death(m, "water").value_or(false)) return true;
    }
  } else if (at.group("lava") != 0 || at.name == "vkr_fire:fire" ||
             at.name == "vkr_fire:eternal_fire") {
    if (def.lava_damage != 0) {
      m.health -= def.lava_damage;
      effect(f, 5, "fire_basic_flame.png", 0.5, 1, 1);
      if (check_for_death(m, "lava").value_or(false)) return true;
    }
  } else if (at.damage_per_second != 0) {
    m.health -= at.damage_per_second;
    effect(f, 5, kSmoke);
    if (check_for_death(m, "dps").value_or(false)) return true;
  }

  // A block that defines no box counts as a full cube; a slab-like shape must not suffocate what
  // stands in it.
  const bool regular =
      (!at.collision_box || at.collision_box->type == engine::NodeBox::Type::Regular) &&
      (!at.box || at.box->type == engine::NodeBox::Type::Regular);
  if (def.suffocation && at.blocks_movement && regular && at.group("disable_suffocation") != 1 &&
      at.group("opaque") == 1) {
    m.health -= kSuffocationDamage;
    if (check_for_death(m, "suffocation").value_or(false)) return true;
  }
  // A last check with no cause picks up health changed elsewhere, including healing above the
  // maximum.
  return check_for_death(m, "").value_or(false);
}

// Sets the vertical acceleration and charges fall damage on landing; true means the fall was
// fatal. The fall speed is a negative number: with -10, a creature sinking at -3 is still
// accelerated, and one at -12 is not.
bool Mobs::falling(Mob& m, engine::v3f pos) {
  const MobDef& def = *m.def;
  if (def.fly) return false;
  const engine::v3f v = m.object->get_velocity();
  if (v.y > 0)
    m.object->set_acceleration({0, -10, 0});
  else if (v.y > def.fall_speed)
    m.object->set_acceleration({0, def.fall_speed, 0});
  else
    m.object->set_acceleration({0, 0, 0});

  if (in_water(engine::cell_of(pos))) {
    if (def.floats == 1) {
      // Lift weakens as the creature rises: with a fall speed of -10 it is 10 at rest, but 10 / 4
      // = 2.5 at an upward speed of 2.
      const double lift = std::max(1.0, v.y);
      m.object->set_acceleration({0, -def.fall_speed / (lift * lift), 0});
    }
    return false;
  }
  // Zero vertical speed is taken as standing, and old_y is the height where it last stood. A drop
  // of 9.7 costs floor(4.7) = 4 health, and one of 5.5 costs nothing.
  if (def.fall_damage == 1 && m.object->get_velocity().y == 0) {
    const double y = m.object->get_pos().y;
    const double d = m.old_y - y;
    if (d > 5) {
      m.health -= std::floor(d - 5);
      effect(m.object->get_pos(), 5, kSmoke, 1, 2, 2);
      if (check_for_death(m, "fall").value_or(false)) return true;
    }
    m.old_y = y;
  }
  return false;
}

// Handles a punch in a fixed order: the kind's veto, damage, tool wear, knock-back, flight, then
// the counter-attack and the call for helpers. The later steps test whether the creature survived,
// since the death check may have removed its object.
void Mobs::mob_punch(Mob& m, const engine::ObjectRef& hitter, double t,
                     const engine::ToolProfile& profile, engine::v3f dir) {
  const MobDef& def = *m.def;
  if (def.do_punch && !def.do_punch(m, hitter, t, profile, dir)) return;
  engine::Player* player = hitter ? hitter->as_player() : nullptr;
  if (player)
    for (const std::function<void(engine::Player&)>& hook : punched_by_player_) hook(*player);

  // Damage: the fleshy hit damage scaled by the punch time and the armor.
  if (t == 0) t = 0.2;
  // A profile without a positive punch time gets the default, which also keeps the division below
  // from dividing by zero.
  const double full = profile.full_punch_time > 0 ? profile.full_punch_time : kDefaultPunchTime;
  double damage = 0;
  const double strength = std::clamp(t / full, 0.0, 1.0);
  for (const auto& [group, amount] : profile.damage) {
    // Armor works as a percentage: 6 fleshy at half the punch time against armor 50 gives 6 × 0.5
    // × 50 / 100 = 1.5. Other groups, knockback among them, add no damage.
    const double rating = group == "fleshy" ? def.armor : group == "immortal" ? 1 : 0;
    damage += amount * strength * rating / 100;
  }
  engine::ItemStack wielded = player ? player->wielded() : engine::ItemStack();
  for (const auto& [item, value] : def.immune_to)
    if (!wielded.is_empty() && item == wielded.get_name()) {
      // The listed value replaces the computed damage altogether; an entry without a value means
      // no damage.
      damage = value.value_or(0);
      break;
    }
  // Negative damage heals: -3.5 is floored to -4 and adds 4 health. The return skips wear,
  // knock-back and any answer, and the maximum is enforced by the next death check.
  if (damage <= -1) {
    m.health -= std::floor(damage);
    return;
  }

  const engine::ItemDef* wdef =
      wielded.is_empty() ? nullptr : server().registry().item(wielded.get_name());
  if (player && !creative_mode && wdef && wdef->tool) {
    // Slower tools wear more per punch: a full punch time of 1.0 costs about 120. The stack is a
    // local copy, so it has to be put back into the hand.
    wielded.add_wear(std::floor(full / 75 * 9000));
    player->set_wielded(wielded);
  }

  bool died = false;
  // Damage below 1 has no sound, blood or health loss, but the creature may still flee or fight
  // back.
  if (damage >= 1) {
    if (!wdef || wdef->sounds.empty()) {
      engine::SoundParams params;
      params.object = m.object->shared_from_this();
      params.distance = 5;
      server().screens().play_sound({.name = "default_punch"}, params);
    }
    if (def.blood_amount > 0 && !mobs_disable_blood && !def.blood_texture.empty()) {
      const auto n = static_cast<int64_t>(def.blood_texture.size());
      const std::string& texture = def.blood_texture[server().random().next_int(0, n - 1)];
      engine::v3f at = m.object->get_pos();
      at.y += (m.collisionbox.max.y - m.collisionbox.min.y) / 2;
      effect(at, def.blood_amount, texture, 0.5, 1, 1);
    }
    m.health -= std::floor(damage);
    died = check_for_death(m, "hit").value_or(false);
    if (!died && def.knock_back && t >= full) {
      auto kb = profile.damage.find("knockback");
      // Without a knockback entry, faster tools push harder: a punch time of 1.0 gives (1.4 - 1.0)
      // × 3 = 1.2, and 1.4 or more gives 0.
      const double k = kb != profile.damage.end()
                           ? kb->second
                           : (kDefaultPunchTime - std::min(full, kDefaultPunchTime)) * 3;
      // A creature already rising gets no further lift, so repeated punches do not carry it higher
      // and higher.
      const double up = (m.object->get_velocity().y > 0 || def.fly) ? 0 : 2;
      m.object->set_velocity({dir.x * k, up, dir.z * k});
      m.pause_timer = kKnockBackPause;
    }
  }

  if (!died && def.runaway && hitter) {
    set_yaw(m, yaw_towards(m, m.object->get_pos(), hitter->get_pos(), true), 6);
    m.state = "runaway";
    m.runaway_timer = 0;
    m.following.reset();
  }

  // Blasts punch a creature with itself as the puncher: there is nobody to answer.
  if (hitter && hitter.get() == m.object) return;
  const std::string name = player ? player->name() : "";
  // Returning here also skips the call for helpers below, so a passive creature's group does not
  // come to its aid.
  if (m.passive() || m.state == "flop" || (m.child() && def.type != "monster") ||
      name == m.owner() || invis.count(name))
    return;
  if (!died && m.valid()) {
    m.state = "";
    do_attack(m, hitter);
  }
  if (!hitter) return;
  const std::string own_kind = m.object->kind_name();
  for (const engine::ObjectRef& o :
       server().entities().objects_in_radius(hitter->get_pos(), def.view_range)) {
    // Two groups join in: those of the same kind, or that list this kind, turn on the puncher
    // unless they belong to the same player; loyal creatures of the puncher turn on the one that
    // was punched, if it still exists.
    Mob* other = creature(*o);
    if (!other || other == &m) continue;
    const MobDef& od = *other->def;
    if ((od.group_attack || !od.group_attack_kinds.empty()) && other->state != "attack" &&
        other->owner() != name &&
        (o->kind_name() == own_kind || in_list(od.group_attack_kinds, own_kind)))
      do_attack(*other, hitter);
    if (other->owner() == name && od.owner_loyal && m.valid())
      do_attack(*other, m.object->shared_from_this());
  }
}

}  // namespace survival
