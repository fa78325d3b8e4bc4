// Whom a creature attacks, follows and flees: the monster and npc target searches, the
// flee search, following players who hold a follow item, and flopping out of the element.
#include <algorithm>
#include <string>

#include "engine/core/item_stack.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

bool in_list(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Added to both ends of a sight line, so that it runs one block above the two positions.
constexpr engine::v3f kEyes{0, 1, 0};
constexpr double kSightStep = 2;

}  // namespace

// An empty list means opposite things in the two helpers: here the creature attacks any name,
// while in specific_runaway it flees from none.
bool Mobs::specific_attack(const std::vector<std::string>& list, const std::string& name) {
  return list.empty() || in_list(list, name);
}

bool Mobs::specific_runaway(const std::vector<std::string>& list, const std::string& name) {
  return !list.empty() && in_list(list, name);
}

// Looks at the item in hand at this moment, so a player who puts it away loses the creature on the
// next follow_flop call.
bool Mobs::follow_holding(const Mob& m, engine::Player& player) const {
  if (m.def->follow.empty()) return false;
  return in_list(m.def->follow, player.wielded().get_name());
}

bool Mobs::day_docile(const Mob& m) const {
  // Reads the time stored in the creature, as a fraction of the day. Both bounds are exclusive, so
  // 0.5 is docile and exactly 0.2 is not.
  return m.def->docile_by_day && m.time_of_day > 0.2 && m.time_of_day < 0.8;
}

// Picks the nearest target in sight. A monster that is already attacking returns early and so
// keeps its target.
void Mobs::monster_attack(Mob& m) {
  const MobDef& def = *m.def;
  if (def.type != "monster" || !enable_damage || creative_mode || m.state == "attack" ||
      day_docile(m))
    return;
  const engine::v3f s = m.object->get_pos();
  // Starts one past the range so that a target at the very edge still passes the distance
  // comparison: a range of 10 starts at 11.
  double min_dist = def.view_range + 1;
  engine::ObjectRef best;
  for (const engine::ObjectRef& o : server().entities().objects_in_radius(s, def.view_range)) {
    if (o.get() == m.object || !o->is_valid()) continue;
    // The kind decides whether the object may be attacked at all; the name is matched against the
    // creature's own list. Entities that aren't creatures supply the kind through their type
    // field, and an empty kind is skipped.
    std::string kind, name;
    if (engine::Player* p = o->as_player()) {
      if (invis.count(p->name())) continue;
      kind = name = "player";
    } else if (engine::Entity* e = o->entity()) {
      const Mob* other = creature(*o);
      kind = other ? other->def->type : e->field("type").as_string();
      name = e->kind_name();
    }
    if (kind.empty() || !specific_attack(def.specific_attack, name)) continue;
    if (kind != "player" && kind != "npc" && !(kind == "animal" && def.attack_animals)) continue;
    const double d = get_distance(s, o->get_pos());
    // The distance is compared first, so a sight line is traced only for objects nearer than the
    // best so far.
    if (d < min_dist && line_of_sight(m, s + kEyes, o->get_pos() + kEyes, kSightStep)) {
      min_dist = d;
      best = o;
    }
  }
  if (best) do_attack(m, best);
}

// Works like the monster search but accepts only creatures of type monster. Damage settings,
// creative mode and daylight don't hold it back.
void Mobs::npc_attack(Mob& m) {
  const MobDef& def = *m.def;
  if (def.type != "npc" || !def.attacks_monsters || m.state == "attack") return;
  const engine::v3f s = m.object->get_pos();
  double min_dist = def.view_range + 1;
  engine::ObjectRef best;
  for (const engine::ObjectRef& o : server().entities().objects_in_radius(s, def.view_range)) {
    // The creature itself is turned into null here and is skipped along with objects that aren't
    // creatures.
    const Mob* other = o.get() == m.object ? nullptr : creature(*o);
    if (!other || other->def->type != "monster") continue;
    const double d = get_distance(s, o->get_pos());
    if (d < min_dist && line_of_sight(m, s + kEyes, o->get_pos() + kEyes, kSightStep)) {
      min_dist = d;
      best = o;
    }
  }
  if (best) do_attack(m, best);
}

void Mobs::runaway_from(Mob& m) {
  const MobDef& def = *m.def;
  if (def.runaway_from.empty() || !m.valid()) return;
  const engine::v3f s = m.object->get_pos();
  const std::string own_kind = m.object->kind_name();
  double min_dist = def.view_range + 1;
  engine::ObjectRef best;
  for (const engine::ObjectRef& o : server().entities().objects_in_radius(s, def.view_range)) {
    if (o.get() == m.object || !o->is_valid()) continue;
    std::string name;
    if (engine::Player* p = o->as_player()) {
      // The owner and invisible players don't frighten the creature, even when its list names
      // players.
      if (p->name() == m.owner() || invis.count(p->name())) continue;
      name = "player";
    } else if (o->entity()) {
      name = o->kind_name();
    }
    // Its own kind is left out even if the list contains it.
    if (name.empty() || name == own_kind || !specific_runaway(def.runaway_from, name)) continue;
    const double d = get_distance(s, o->get_pos());
    if (d < min_dist && line_of_sight(m, s + kEyes, o->get_pos() + kEyes, kSightStep)) {
      min_dist = d;
      best = o;
    }
  }
  if (!best) return;
  set_yaw(m, yaw_towards(m, s, best->get_pos(), true), 4);
  // While this state lasts follow_flop picks no new player, and dropping the current one keeps it
  // from steering the creature back.
  m.state = "runaway";
  m.runaway_timer = 3;
  m.following.reset();
}

// Checks the remembered player, looks for a new one if there is none, tests whether there is still
// a reason to follow, and then moves. The flopping part is reached only when nobody in range is
// followed.
void Mobs::follow_flop(Mob& m) {
  const MobDef& def = *m.def;
  const engine::v3f s = m.object->get_pos();
  std::shared_ptr<engine::Object> followed = m.following.lock();
  if (followed && !followed->is_valid()) followed.reset();

  // Only the first connected player within range is considered in one pass.
  if (!followed && m.state != "attack" && m.state != "runaway") {
    for (engine::Player* p : server().players().connected_players()) {
      if (!p || invis.count(p->name())) continue;
      if (get_distance(s, p->get_pos()) < def.view_range) {
        followed = p->shared_from_this();
        break;
      }
    }
  }

  if (followed) {
    engine::Player* p = followed->as_player();
    // An npc ordered to follow needs no item but accepts only its owner. In other cases the player
    // must hold a follow item.
    const bool owner_follows =
        def.type == "npc" && m.order() == "follow" && m.state != "attack" && !m.owner().empty();
    if (!p || (owner_follows ? p->name() != m.owner() : !follow_holding(m, *p))) followed.reset();
  }
  // Stored even when empty, so a player who failed the test above is forgotten.
  m.following = followed;

  if (followed) {
    const engine::v3f p = followed->get_pos();
    const double d = get_distance(s, p);
    // A new player must be nearer than the view range, but one already followed is kept at exactly
    // that distance.
    if (d > def.view_range) {
      m.following.reset();
    } else {
      set_yaw(m, yaw_towards(m, s, p), 6);
      // Within reach, or when ordered to stand, the creature stops but has still turned to the
      // player.
      if (d > def.reach && m.order() != "stand") {
        set_velocity(m, def.walk_velocity);
        if (def.walk_chance != 0) set_animation(m, "walk");
      } else {
        set_velocity(m, 0);
        set_animation(m, "stand");
      }
      return;
    }
  }

  if (!def.fly) return;
  // A failed check makes the creature flop and sink at speed 5. A passed one ends only the flop
  // state and leaves the others alone.
  if (!flight_check(m)) {
    m.state = "flop";
    m.object->set_velocity({0, -5, 0});
    set_animation(m, "stand");
  } else if (m.state == "flop") {
    m.state = "stand";
  }
}

}  // namespace survival
