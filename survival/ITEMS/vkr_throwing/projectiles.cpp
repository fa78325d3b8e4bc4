// The projectiles of the thrown items: they fly through everything that does not block
// movement, players and creatures included; a snowball then breaks, an egg may hatch
// chicks where it broke, and an ender pearl, which also stops at plants, carries its
// thrower to where it stopped at the cost of 5 health.
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ITEMS/vkr_throwing/throwing_internal.h"
#include "survival/ITEMS/vkr_throwing/vkr_throwing.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/game.h"

namespace survival {

namespace {

// Selects the branch in step() that decides what stops a projectile and what happens then.
enum class Flight { Snowball, Egg, Pearl };

struct ProjectileRow {
  const char* kind;
  const char* image;
  double size;
  Flight flight;
};

constexpr ProjectileRow kProjectiles[] = {
    {vkr_throwing::kSnowballEntity, "vkr_throwing_snowball.png", 0.5, Flight::Snowball},
    {vkr_throwing::kEggEntity, "vkr_throwing_egg.png", 0.45, Flight::Egg},
    {vkr_throwing::kEnderPearlEntity, "vkr_throwing_ender_pearl.png", 0.9, Flight::Pearl},
};

// A hatching egg gives a chick with chance 1 in 8, and after it three more with chance 1 in
// 32, at these offsets.
constexpr int kChickChance = 8;
// This draw follows a successful first one, so four chicks come with chance 1/8 x 1/32 = 1/256 and
// exactly one with 1/8 x 31/32 = 31/256.
constexpr int kMoreChicksChance = 32;
constexpr engine::v3f kMoreChicks[] = {{0.7, 0, 0}, {-0.7, 0, -0.7}, {-0.7, 0, 0.7}};
// A pearl teleport adds an endermite with chance 1 in 20.
constexpr int kEndermiteChance = 20;
// Where a pearl puts its thrower against what it hit: above a top, below a ceiling.
constexpr double kOnTop = 0.5;
constexpr double kBelowCeiling = 2.3;

// Saved beside the two fields so that a projectile flies on when its area is loaded again.
constexpr const char* kVelocity = "_velocity";
constexpr const char* kAcceleration = "_acceleration";

engine::Value vec_value(engine::v3f p) {
  engine::Value v = engine::Value::table();
  v.set("x", p.x);
  v.set("y", p.y);
  v.set("z", p.z);
  return v;
}

// Reads back what vec_value wrote. Anything but a table with three numeric coordinates gives
// nullopt, which callers take as "not set".
std::optional<engine::v3f> value_vec(const engine::Value& v) {
  if (!v.is_table()) return std::nullopt;
  const engine::Value &x = v.get("x"), &y = v.get("y"), &z = v.get("z");
  if (!x.is_number() || !y.is_number() || !z.is_number()) return std::nullopt;
  return engine::v3f{x.as_number(), y.as_number(), z.as_number()};
}

// The plants and other passable blocks an ender pearl stops at.
bool stops_pearl(const engine::NodeDef& def) {
  // These two are matched by name; the others count by a nonzero rating in one of the four groups.
  if (def.name == "vkr_core:vine" || def.name == "vkr_core:deadbush") return true;
  for (const char* group : {"flower", "sapling", "plant", "mushroom"})
    if (def.group(group) != 0) return true;
  return false;
}

// Packs the state that restore() reads back. Nil fields are left out, so a dispensed projectile is
// saved without a thrower and one that has not yet stepped without a last position. If serializing
// fails the result is empty, which restore() ignores.
std::string saved_data(engine::Entity& self) {
  engine::Value t = engine::Value::table();
  const engine::Value& last = self.field(vkr_throwing::kLastPos);
  if (!last.is_nil()) t.set(vkr_throwing::kLastPos, last);
  const engine::Value& thrower = self.field(vkr_throwing::kThrower);
  if (!thrower.is_nil()) t.set(vkr_throwing::kThrower, thrower);
  t.set(kVelocity, vec_value(self.get_velocity()));
  t.set(kAcceleration, vec_value(self.get_acceleration()));
  return engine::serialize(t).value_or("");
}

// Checks each value by itself, so one of the wrong type is skipped while the rest still apply.
// Text that does not yield a table changes nothing.
void restore(engine::Entity& self, const std::string& data) {
  if (data.empty()) return;
  const std::optional<engine::Value> t = engine::deserialize(data);
  if (!t || !t->is_table()) return;
  if (auto last = value_vec(t->get(vkr_throwing::kLastPos)))
    self.set_field(vkr_throwing::kLastPos, vec_value(*last));
  const engine::Value& thrower = t->get(vkr_throwing::kThrower);
  if (thrower.is_string()) self.set_field(vkr_throwing::kThrower, thrower);
  if (auto v = value_vec(t->get(kVelocity))) self.set_velocity(*v);
  if (auto a = value_vec(t->get(kAcceleration))) self.set_acceleration(*a);
}

// Runs on each step of a projectile: looks up the block at its position, compares it with what
// stops this kind of flight, and either ends the projectile or records the position for the next
// step. The kinds are not physical, so this lookup is what makes them stop.
void step(Game& game, VkrThrowing& throwing, Flight flight, engine::Entity& self) {
  engine::Server& s = game.server();
  const engine::v3f pos = self.get_pos();
  // The pearl reads the cell of its position with y rounded down.
  const engine::v3f probe =
      flight == Flight::Pearl ? engine::v3f{pos.x, std::floor(pos.y), pos.z} : pos;
  // For a pearl at y = 0.7 the probe has y = 0 and reads the floor cell, while a snowball at the
  // same height reads cell 1.
  const engine::Node node = s.map().get_block(engine::cell_of(probe));
  const engine::NodeDef* def = s.registry().block(node.name);
  const std::optional<engine::v3f> last = value_vec(self.field(vkr_throwing::kLastPos));
  // A new projectile has no last position yet, so its first step just records one and cannot hit
  // anything. Past this point `last` holds a value, which the egg branch relies on. A reloaded
  // projectile gets its saved position back and does not lose a step.
  if (!last) {
    self.set_field(vkr_throwing::kLastPos, vec_value(pos));
    return;
  }
  // A block without a definition counts as a hit. That also keeps the pearl's test below from
  // dereferencing a null `def`, since `||` stops at `hit`.
  const bool hit = !def || def->blocks_movement;
  switch (flight) {
    case Flight::Snowball:
      if (hit) {
        self.remove();
        return;
      }
      break;
    case Flight::Egg:
      if (hit) {
        // The current position is already inside the block, so the chicks go to the position of
        // the step before.
        throwing.hatch(*last);
        self.remove();
        return;
      }
      break;
    case Flight::Pearl:
      // An "ignore" cell is not loaded, so the pearl is lost there without a teleport. The test
      // must precede the hit test, which could otherwise send the thrower into that area.
      if (node.name == "ignore") {
        self.remove();
        return;
      }
      if (hit || stops_pearl(*def)) {
        // The teleport reads the pearl's velocity and thrower, so it comes before the removal.
        throwing.teleport(self, probe, def);
        self.remove();
        return;
      }
      break;
  }
  // Written last, so that during the next step the field still holds the previous position.
  self.set_field(vkr_throwing::kLastPos, vec_value(pos));
}

}  // namespace

engine::ObjectRef VkrThrowing::add_creature(const std::string& kind, engine::v3f pos) {
  engine::Server& s = game_.server();
  if (!s.entities().entity_kind(kind)) {
    // insert() reports true the first time a kind is added to the set, which limits the warning to
    // one per kind however often it is asked for.
    if (missing_logged_.insert(kind).second)
      s.log().warning("[vkr_throwing] " + kind + " is not registered: none is added");
    return nullptr;
  }
  // Chickens are spawned as children when the creature system is present; without it they fall
  // through to a plain spawn.
  if (kind == vkr_throwing::kChicken && game_.mobs) return game_.mobs->spawn_child(pos, kind);
  return s.entities().spawn_entity(pos, kind);
}

// Draws at most twice, and the second draw depends on the first: 7 in 8 eggs give nothing.
void VkrThrowing::hatch(engine::v3f pos) {
  engine::Pcg32& random = game_.server().random();
  if (random.next_int(1, kChickChance) != 1) return;
  add_creature(vkr_throwing::kChicken, pos);
  if (random.next_int(1, kMoreChicksChance) != 1) return;
  for (const engine::v3f offset : kMoreChicks) add_creature(vkr_throwing::kChicken, pos + offset);
}

// `at` is the pearl's probe, with y already rounded down. The thrower is looked up by name at this
// moment, so a pearl without one, or whose player has left, moves and hurts nobody. For a plant
// `d` stays zero and the player lands in the plant's cell.
void VkrThrowing::teleport(engine::Entity& pearl, engine::v3f at, const engine::NodeDef* def) {
  engine::Server& s = game_.server();
  const engine::Value& thrower = pearl.field(vkr_throwing::kThrower);
  engine::Player* player = thrower.is_string() ? s.players().player(thrower.as_string()) : nullptr;
  if (!player) return;
  const engine::v3f velocity = pearl.get_velocity();
  engine::v3f d;
  if (def && def->blocks_movement) {
    // A step back against the main direction of flight.
    const engine::v3f n = velocity.normalize();
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    // The largest component of the flight picks the axis; ties go to y first, then to x. Falling
    // onto a floor cell at y = 0 gives feet at 0.5, and rising into a ceiling at y = 7 gives 7 -
    // 2.3 = 4.7.
    if (ay >= ax && ay >= az) {
      if (n.y > 0) d.y = -kBelowCeiling;
      if (n.y < 0) d.y = kOnTop;
    } else if (ax >= az) {
      // The sideways step has the length of the unit vector's component, not a full block: at
      // least about 0.58, and 1 for a flight straight along the axis.
      d.x = -n.x;
    } else {
      d.z = -n.z;
    }
  }
  engine::v3f target = at + d;
  const engine::NodeDef* there =
      s.registry().block(s.map().get_block(engine::cell_of(target)).name);
  // When the chosen cell is itself blocked or unknown, the target shifts once more: up by 0.5 if
  // the pearl was falling, down by 2.3 if it was level or rising.
  if (!there || there->blocks_movement) target.y += velocity.y < 0 ? kOnTop : -kBelowCeiling;

  // Taken before the move, because the endermite appears where the player was and not where the
  // pearl landed.
  const engine::v3f from = player->get_pos();
  player->set_pos(target);
  // The message has to be handed over before the health drops, so that it is in place if this
  // damage kills the player.
  if (game_.vkr_death_messages)
    game_.vkr_death_messages->player_damage(
        *player,
        s.translator("vkr_throwing")("@1 used the ender pearl too often.", {player->name()}));
  player->set_health(player->health() - kPearlDamage);
  if (s.random().next_int(1, kEndermiteChance) == 1) add_creature(vkr_throwing::kEndermite, from);
}

void register_projectiles(Game& game, VkrThrowing& throwing) {
  engine::Server& s = game.server();
  for (const ProjectileRow& row : kProjectiles) {
    engine::EntityKind kind;
    kind.name = row.kind;
    engine::ObjectProperties& p = kind.initial_properties;
    // Without physical collision the engine moves the projectile straight through blocks and
    // objects, and step() alone decides where it ends.
    p.physical = false;
    p.pointable = false;
    p.collision_box = engine::Box{{0, 0, 0}, {0, 0, 0}};
    p.selection_box = p.collision_box;
    p.visual = "sprite";
    p.visual_size = {row.size, row.size, row.size};
    p.textures = {row.image};
    kind.on_activate = [](engine::Entity& self, const std::string& data, double) {
      self.set_armor({{"immortal", 1}});
      // Runs after spawning as well as after loading; with empty data it leaves the fresh entity
      // as it is.
      restore(self, data);
    };
    kind.on_punch = [](engine::Entity&, const engine::ObjectRef&, double,
                       const engine::ToolProfile&, engine::v3f, double) { return true; };
    kind.get_saved_data = [](engine::Entity& self) { return saved_data(self); };
    // `flight` is copied into the handler, while `game` and `throwing` are held by reference and
    // must outlive the entity kind.
    kind.on_step = [&game, &throwing, flight = row.flight](engine::Entity& self, double,
                                                           const engine::MoveResult&) {
      step(game, throwing, flight, self);
    };
    s.entities().register_entity(row.kind, std::move(kind));
  }
}

}  // namespace survival
