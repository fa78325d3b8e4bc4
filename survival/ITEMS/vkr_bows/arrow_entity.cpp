// The arrow entity: it flies under gravity, hurts the nearest player or creature within 3,
// slows down in liquids, loses speed when it glances off, sticks in a block that stops it
// (pressing a wooden button it lands in), is picked up by a player who comes within 1, and
// vanishes 60 s of game time after sticking.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_bows/bows_internal.h"
#include "survival/ITEMS/vkr_bows/vkr_bows.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3f;
using engine::v3i;
using namespace vkr_bows;

// Speed kept by a glancing hit, at most once per cool-off.
constexpr double kDeflectionFactor = 0.6667;
// Seconds; hit_step counts the time down and block_step starts it.
constexpr double kDeflectionCooloffTime = 1.0;
// Below these magnitudes a velocity component counts as stopped.
constexpr double kStoppedHorizontal = 0.0001;
// Smaller than the horizontal limit, so less vertical speed is needed to count as still moving.
constexpr double kStoppedVertical = 0.00001;
// Liquids: horizontal components above this are braked.
constexpr double kLiquidMinSpeed = 0.001;
// Kinds whose hit from far enough away earns a player the sniping achievement.
constexpr const char* kSkeletons[] = {"zuva_da:skeleton", "zuva_da:stray",
                                      "zuva_da:witherskeleton"};

// Entity fields hold engine values, so a position is kept as a table of x, y and z; value_vec
// reads it back.
engine::Value vec_value(v3f p) {
  engine::Value v = engine::Value::table();
  v.set("x", p.x);
  v.set("y", p.y);
  v.set("z", p.z);
  return v;
}

// Gives nothing for an unset field, for a value that is not a table and for a table with a
// coordinate missing or not a number, so callers need only one check.
std::optional<v3f> value_vec(const engine::Value& v) {
  if (!v.is_table()) return std::nullopt;
  const engine::Value &x = v.get("x"), &y = v.get("y"), &z = v.get("z");
  if (!x.is_number() || !y.is_number() || !z.is_number()) return std::nullopt;
  return v3f{x.as_number(), y.as_number(), z.as_number()};
}

double number(const engine::Entity& self, const char* field, double fallback = 0) {
  const engine::Value& v = self.field(field);
  return v.is_number() ? v.as_number() : fallback;
}

// The live object whose id the arrow's `_shooter` holds (null when none).
engine::ObjectRef shooter_of(engine::Server& s, const engine::Entity& arrow) {
  // Ids below 1 are rejected before the cast to unsigned, where a negative number would turn into
  // a large id.
  const engine::Value& id = kShooter.value(arrow);
  if (!id.is_number() || id.as_number() < 1) return nullptr;
  const auto wanted = static_cast<uint32_t>(id.as_int());
  for (engine::Player* p : s.players().connected_players())
    if (p->id() == wanted) return p->shared_from_this();
  return s.entities().entity_by_id(wanted);
}

// Decided by a mark on the entity's kind, so dropped items and other arrows, which lack it, are no
// targets.
bool is_creature(const engine::ObjectRef& o) {
  const engine::Entity* e = o->entity();
  return e && vkr_mobs::kIsMob.get(e->kind().custom, false);
}

// Does the work of one step and is built anew for each, so anything that must last until the next
// step belongs in the entity's fields. Methods that return true have removed the entity or
// replaced it by an item, and the caller must then stop using it.
class Arrow {
 public:
  Arrow(Game& game, engine::Entity& self)
      : game_(game), s_(game.server()), self_(self), pos_(self.get_pos()) {}

  // A flying arrow looks for a target before it looks at blocks, so a creature standing against a
  // wall is hit before the arrow sticks. The block check waits for a recorded last position and so
  // starts with the second step.
  void step(double dtime) {
    if (self_.field(kStuck).as_bool(false)) {
      if (stuck_step(dtime)) return;
    } else {
      if (hit_step(dtime)) return;
      if (self_.field(kLastPos).is_table()) block_step();
    }
    // The stuck field is read again because block_step may just have set it. A stuck arrow has no
    // velocity to take a direction from and keeps its yaw. The quarter turn taken off here is
    // added back in block_step.
    if (!self_.field(kStuck).as_bool(false))
      self_.set_yaw(engine::dir_to_yaw(self_.get_velocity()) - std::numbers::pi / 2);
    // Stored last, since block_step compares the current height with that of the step before.
    self_.set_field(kLastPos, vec_value(pos_));
  }

  // Outside creative mode a dropped arrow takes the arrow's place.
  void turn_into_item() {
    if (!s_.creative_mode()) {
      // If no item could be spawned, the arrow is removed all the same.
      if (engine::ObjectRef item = s_.entities().spawn_item(pos_, engine::ItemStack(kArrow))) {
        item->set_velocity({0, 0, 0});
        item->set_yaw(self_.yaw());
      }
    }
    self_.remove();
  }

 private:
  // True when the step ends here.
  bool stuck_step(double dtime) {
    const double stuck = number(self_, kStuckTimer) + dtime;
    const double recheck = number(self_, kStuckRecheckTimer) + dtime;
    self_.set_field(kStuckTimer, stuck);
    self_.set_field(kStuckRecheckTimer, recheck);
    // Age is checked first, so an expired arrow vanishes even when its block has gone and would
    // otherwise have made it drop.
    if (stuck > VkrBows::kStuckLifetime) {
      self_.remove();
      return true;
    }
    if (recheck > VkrBows::kStuckRecheckTime) {
      const std::optional<v3f> in = value_vec(self_.field(kStuckIn));
      // With no stored position, or a block name that is not registered, nothing is known about
      // the holding block and the arrow stays stuck.
      const engine::NodeDef* held =
          in ? s_.registry().block(s_.map().get_block(engine::cell_of(*in)).name) : nullptr;
      // The block was dug or replaced by one that no longer stops movement, so the arrow comes
      // loose.
      if (held && !held->blocks_movement) {
        turn_into_item();
        return true;
      }
      self_.set_field(kStuckRecheckTimer, 0.0);
    }
    for (const engine::ObjectRef& o :
         s_.entities().objects_in_radius(pos_, VkrBows::kPickupRadius)) {
      engine::Player* p = engine::player_of(o);
      // Other objects in the radius are passed over; the first valid player ends the search.
      if (!p || !p->is_valid()) continue;
      const engine::ItemStack one(kArrow);
      if (!s_.creative_mode() && p->inventory().room_for_item(s_.registry(), "main", one)) {
        p->inventory().add_item(s_.registry(), "main", one);
        engine::SoundParams params;
        params.pos = pos_;
        params.distance = 16;
        s_.screens().play_sound({"item_drop_pickup", 1.0}, params);
      }
      self_.remove();
      return true;
    }
    return false;
  }

  // The nearest player or creature within reach is hit; true when the arrow is gone.
  bool hit_step(double dtime) {
    const double cooloff = number(self_, kDeflectionCooloff);
    // Counted down here because this runs on each flying step, while block_step may be skipped.
    // The value can end slightly below zero, so block_step tests for <= 0.
    if (cooloff > 0) self_.set_field(kDeflectionCooloff, cooloff - dtime);

    const engine::Value& shooter_id = kShooter.value(self_);
    engine::ObjectRef target;
    double best = 0;
    for (const engine::ObjectRef& o : s_.entities().objects_in_radius(pos_, VkrBows::kHitRadius)) {
      if (!o || !o->is_valid() || o.get() == &self_) continue;
      // The shooter is left out at any distance, as the arrow starts its flight within reach of
      // it.
      if (shooter_id.is_number() && o->id() == static_cast<uint32_t>(shooter_id.as_int())) continue;
      if (!o->is_player() && !is_creature(o)) continue;
      const double d = (o->get_pos() - pos_).length();
      // At equal distances the object found first stays the target.
      if (!target || d < best) {
        target = o;
        best = d;
      }
    }
    if (!target) return false;

    // Kind, player flag and health are read before the punch, so the checks that follow do not
    // depend on what it does to the target.
    const std::string kind = target->kind_name();
    const bool is_player = target->is_player();
    double health = target->health();
    if (!is_player && game_.mobs)
      if (const Mob* m = game_.mobs->creature(*target)) health = m->health;
    const engine::ObjectRef shooter = shooter_of(s_, self_);
    const engine::Player* shooting_player = engine::player_of(shooter);
    // A target without health takes no punch, yet it still ends the arrow's flight.
    if (health > 0) {
      engine::ToolProfile shot;
      shot.full_punch_time = 1.0;
      // The fraction is cut off: damage 7.9 counts as 7. An arrow without a damage field deals 1.
      shot.damage["fleshy"] = static_cast<int>(number(self_, kDamage, 1));
      v3f dir = target->get_pos() - pos_;
      // An arrow exactly at the target's position gives a zero vector, which has no direction to
      // normalise.
      if (dir.length() > 0) dir = dir.normalize();
      target->punch(self_.shared_from_this(), 1.0, shot, dir);
    }
    if (shooting_player) {
      if (is_player) {
        engine::SoundParams params;
        // The sound is addressed to the shooter alone.
        params.to = shooting_player->name();
        s_.screens().play_sound({"vkr_bows_hit_player", 0.1}, params);
      } else if (const std::optional<v3f> start = value_vec(self_.field(kStartPos));
                 start && (pos_ - *start).length() >= VkrBows::kSnipeDistance) {
        for (const char* skeleton : kSkeletons)
          if (kind == skeleton)
            s_.screens().unlock_achievement(shooting_player->name(), kSnipeAchievement);
      }
    }
    self_.remove();
    return true;
  }

  // Stops against a block that blocks movement, glances off otherwise; brakes in liquids.
  void block_step() {
    const v3i cell = engine::cell_of(pos_);
    const engine::Node node = s_.map().get_block(cell);
    const engine::NodeDef* def = s_.registry().block(node.name);
    const v3f v = self_.get_velocity();
    // A collision takes away the speed along the blocked axis, so one component near zero is the
    // sign of an impact. It is only a hint: the probe below must still find a block there.
    if (std::abs(v.x) < kStoppedHorizontal || std::abs(v.z) < kStoppedHorizontal ||
        std::abs(v.y) < kStoppedVertical) {
      v3i probe;
      if (std::abs(v.y) < kStoppedVertical) {
        const std::optional<v3f> last = value_vec(self_.field(kLastPos));
        // An arrow that rose since the last step, say from y 4.2 to 4.6, looks at the block above;
        // one that fell or kept its height looks below.
        probe = last && last->y < pos_.y ? v3i{0, 1, 0} : v3i{0, -1, 0};
      } else {
        // The velocity may already be lost to the impact, so the flight direction comes from the
        // yaw of an earlier step, with the quarter turn added back.
        const v3f d = engine::yaw_to_dir(self_.yaw() + std::numbers::pi / 2);
        // The stronger axis decides: a direction of (0.8, 0, -0.6) probes {1, 0, 0}.
        if (std::abs(d.x) > std::abs(d.z))
          probe = {d.x > 0 ? 1 : -1, 0, 0};
        else
          probe = {0, 0, d.z > 0 ? 1 : -1};
      }
      const v3i in = cell + probe;
      const engine::Node held = s_.map().get_block(in);
      const engine::NodeDef* held_def = s_.registry().block(held.name);
      if (!held_def || !held_def->blocks_movement || held.name == "ignore") {
        self_.set_field(kStuckIn, engine::Value());
        if (number(self_, kDeflectionCooloff) <= 0) {
          // A speed of 30 drops to about 20. Without the cool-off the loss would repeat on each
          // step that still shows a component near zero.
          self_.set_velocity(v * kDeflectionFactor);
          self_.set_field(kDeflectionCooloff, kDeflectionCooloffTime);
        }
        return;
      }
      // This is the block hit, not the cell the arrow is in; stuck_step watches it to see whether
      // the arrow still has a hold.
      self_.set_field(kStuckIn, vec_value(v3f(in)));
      self_.set_field(kStuck, true);
      self_.set_field(kStuckTimer, 0.0);
      self_.set_field(kStuckRecheckTimer, 0.0);
      self_.set_velocity({0, 0, 0});
      // Gravity has to go along with the velocity, or the arrow would start to fall again.
      self_.set_acceleration({0, 0, 0});
      // The button shares the arrow's cell, while the probe points at the block behind it. The low
      // three bits of the state give the side the button is mounted on, so only a button on the
      // block that stopped the arrow is pressed.
      if (def && def->group("button") > 0 && def->group("button_push_by_arrow") == 1 &&
          engine::wallmount_to_dir(node.state & 7) == probe && game_.ohmlink &&
          game_.ohmlink->push_button)
        game_.ohmlink->push_button(cell, node);
      return;
    }
    if (def && def->liquid.kind != engine::LiquidKind::None) {
      // Viscosity 1 keeps 0.88 of the speed and viscosity 7 keeps 0.28; very thick liquids stop at
      // 0.1, so the factor cannot reach zero or turn negative. Vertical speed is left to gravity.
      const double factor = std::max(0.1, 0.98 - 0.1 * def->liquid.viscosity);
      v3f braked = v;
      if (std::abs(braked.x) > kLiquidMinSpeed) braked.x *= factor;
      if (std::abs(braked.z) > kLiquidMinSpeed) braked.z *= factor;
      self_.set_velocity(braked);
    }
  }

  Game& game_;
  engine::Server& s_;
  engine::Entity& self_;
  // Taken once, so all checks of a step measure from the same point.
  const v3f pos_;
};

std::string saved_data(engine::Server& s, engine::Entity& self) {
  engine::Value t = engine::Value::table();
  for (const auto& [field, key] : {std::pair{kLastPos, "lastpos"}, std::pair{kStartPos, "startpos"},
                                   std::pair{kStuckIn, "stuckin"}})
    if (self.field(field).is_table()) t.set(key, self.field(field));
  t.set("damage", number(self, kDamage, 1));
  const bool stuck = self.field(kStuck).as_bool(false);
  t.set("stuck", stuck);
  if (stuck)
    t.set("stuckstarttime",
          s.clock().game_time_precise() - number(self, kStuckTimer, VkrBows::kStuckLifetime));
  // Players are saved by name and looked up again on loading, since the field itself holds only an
  // object id. A creature that shot the arrow is not saved.
  if (engine::Player* p = engine::player_of(shooter_of(s, self))) t.set("shootername", p->name());
  // A failed serialization gives an empty string, which activate takes as no saved data.
  return engine::serialize(t).value_or("");
}

// Restores what saved_data wrote. Each value is checked before use, so a damaged or missing entry
// leaves just its own field unset.
void activate(engine::Server& s, engine::Entity& self, const std::string& data) {
  self.set_armor({{"immortal", 1}});
  if (data.empty()) return;
  const std::optional<engine::Value> t = engine::deserialize(data);
  if (!t || !t->is_table()) return;
  const bool stuck = t->get("stuck").as_bool(false);
  self.set_field(kStuck, stuck);
  if (stuck) {
    const engine::Value& start = t->get("stuckstarttime");
    if (start.is_number()) {
      const double timer = s.clock().game_time_precise() - start.as_number();
      // The arrow's time ran out while it was unloaded, so it goes at once and nothing more is
      // restored.
      if (timer > VkrBows::kStuckLifetime) {
        self.remove();
        return;
      }
      self.set_field(kStuckTimer, timer);
    }
    // The block it sticks in is checked on its next step.
    self.set_field(kStuckRecheckTimer, VkrBows::kStuckRecheckTime);
    if (value_vec(t->get("stuckin"))) self.set_field(kStuckIn, t->get("stuckin"));
  } else {
    // Velocities are not saved: a flying arrow falls on from where it was.
    self.set_acceleration({0, -VkrBows::kGravity, 0});
  }
  for (const auto& [field, key] :
       {std::pair{kLastPos, "lastpos"}, std::pair{kStartPos, "startpos"}})
    if (value_vec(t->get(key))) self.set_field(field, t->get(key));
  if (t->get("damage").is_number()) self.set_field(kDamage, t->get("damage"));
  const engine::Value& name = t->get("shootername");
  // If no player of that name is found, the field stays unset and hits credit nobody.
  if (name.is_string())
    if (engine::Player* p = s.players().player(name.as_string()))
      kShooter.set(self, engine::Value(static_cast<double>(p->id())));
}

}  // namespace

void register_arrow_entity(Game& game, VkrBows&) {
  engine::Server& s = game.server();
  engine::EntityKind kind;
  kind.name = kArrowEntity;
  engine::ObjectProperties& p = kind.initial_properties;
  p.physical = true;
  // Arrows pass through objects instead of bouncing off them; hits come from the radius search in
  // hit_step. Being physical is still needed for the collisions with blocks that block_step reads
  // from the velocity.
  p.collide_with_objects = false;
  p.visual = "wielded_item";
  p.textures = {kArrowBox};
  p.visual_size = {0.4, 0.4, 0.4};
  p.collision_box = engine::Box{{-0.19, -0.125, -0.19}, {0.19, 0.125, 0.19}};
  kind.on_activate = [&s](engine::Entity& self, const std::string& data, double) {
    activate(s, self, data);
  };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    Arrow(game, self).step(dtime);
  };
  // A punch makes a stuck arrow check its block on the next step.
  kind.on_punch = [](engine::Entity& self, const engine::ObjectRef&, double,
                     const engine::ToolProfile&, v3f, double) {
    // The next step adds its time to this value and so passes the limit, which is tested with a
    // strict comparison.
    if (self.field(kStuck).as_bool(false))
      self.set_field(kStuckRecheckTimer, VkrBows::kStuckRecheckTime);
    return true;
  };
  kind.get_saved_data = [&s](engine::Entity& self) { return saved_data(s, self); };
  s.entities().register_entity(kArrowEntity, std::move(kind));
  // The help system is optional; with it, looking at an arrow entity leads to the arrow item's
  // entry.
  if (game.doc && game.doc->sub.identifier)
    game.doc->sub.identifier->register_object(kArrowEntity, "craftitems", kArrow);
}

}  // namespace survival
