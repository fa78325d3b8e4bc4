// Creature projectiles: the entity kind made from a projectile definition and its default
// step (lifetime, trail, block hits and object hits).
#include <cmath>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/particles.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

// A projectile lives this many server steps.
constexpr double kLifetime = 150;
// Objects this close to a projectile are hit.
constexpr double kHitRadius = 1.0;

// The projectile's fields, kept in slots (launchers set them by name).
constexpr engine::EntitySlot<double> kTimer{0, "timer"};
constexpr engine::EntitySlot<double> kSwitch{1, "switch"};
constexpr engine::EntitySlot<std::string> kOwnerId{2, "owner_id"};
constexpr engine::EntitySlot<engine::Value> kLastPos{3, "lastpos"};
// The kind's speed, a field of the kind only.
constexpr const char* kVelocity = "velocity";

engine::Value pos_value(engine::v3f p) {
  engine::Value v = engine::Value::table();
  v.set("x", p.x);
  v.set("y", p.y);
  v.set("z", p.z);
  return v;
}

std::optional<engine::v3f> value_pos(const engine::Value& v) {
  if (!v.is_table()) return std::nullopt;
  return engine::v3f{v.get("x").as_number(), v.get("y").as_number(), v.get("z").as_number()};
}

}  // namespace

std::string Mobs::identity(const engine::Object& object) { return std::to_string(object.id()); }

void Mobs::register_arrow(const std::string& name, std::optional<ArrowDef> def) {
  if (name.empty() || !def) return;
  auto shared = std::make_shared<const ArrowDef>(std::move(*def));
  engine::EntityKind kind;
  kind.name = name;
  engine::ObjectProperties& p = kind.initial_properties;
  // It passes through blocks and objects and flies at the velocity it was given.
  p.physical = false;
  p.collide_with_objects = false;
  p.collision_box = engine::Box{{0, 0, 0}, {0, 0, 0}};
  p.visual = shared->visual;
  p.visual_size = shared->visual_size;
  p.textures = shared->textures;
  kind.slots = engine::slot_names(kTimer, kSwitch, kOwnerId, kLastPos);
  kind.custom.set(kTimer.name, 0.0);
  kind.custom.set(kSwitch.name, 0.0);
  // Launchers that are no creatures (a dispenser's fire charge) read the speed from the kind.
  kind.custom.set(kVelocity, shared->velocity);
  if (!shared->owner_id.empty()) kind.custom.set(kOwnerId.name, shared->owner_id);
  kind.on_activate = [shared](engine::Entity& self, const std::string& data, double away) {
    self.set_armor({{"immortal", 1}});
    if (shared->on_activate) shared->on_activate(self, data, away);
  };
  kind.on_step = [this, shared](engine::Entity& self, double dtime, const engine::MoveResult&) {
    if (shared->on_step)
      shared->on_step(self, dtime);
    else
      arrow_step(self, *shared);
  };
  // No save handler: a projectile loaded again has not been launched and goes at once.
  const engine::EntityKind* registered = server().entities().register_entity(name, std::move(kind));
  if (registered) arrows_[registered->name] = shared;
}

const ArrowDef* Mobs::arrow_definition(const std::string& name) const {
  auto it = arrows_.find(name);
  return it == arrows_.end() ? nullptr : it->second.get();
}

void Mobs::arrow_step(engine::Entity& self, const ArrowDef& def) {
  const double timer = kTimer.value(self).as_number() + 1;
  kTimer.set(self, timer);
  const engine::v3f pos = self.get_pos();
  if (kSwitch.value(self).as_number() == 0 || timer > kLifetime || !within_limits(pos, 0)) {
    self.remove();
    return;
  }

  if (def.tail == 1 && !def.tail_texture.empty()) {
    engine::ParticleDef tail;
    tail.pos = pos;
    tail.expiration_time = def.expire;
    tail.size = def.tail_size;
    tail.glow = def.glow;
    tail.texture = def.tail_texture;
    server().screens().add_particle(tail);
  }

  if (def.rotate) {
    const engine::v3f v = self.get_velocity();
    if (v.x != 0 || v.z != 0)
      self.set_yaw(std::atan2(-v.x, v.z) + *def.rotate - std::numbers::pi / 180);
  }

  if (def.hit_node) {
    const engine::NodeDef& node = node_ok(engine::cell_of(pos));
    if (blocks_movement(node)) {
      def.hit_node(self, pos, node.name);
      if (def.drop) {
        const engine::v3f at = value_pos(kLastPos.value(self)).value_or(pos + engine::v3f{0, 1, 0});
        server().entities().spawn_item(at, engine::ItemStack(self.kind_name()));
      }
      self.remove();
      return;
    }
  }

  if (def.hit_player || def.hit_mob) {
    const std::string owner = kOwnerId.value(self).as_string();
    for (const engine::ObjectRef& o : server().entities().objects_in_radius(pos, kHitRadius)) {
      if (!o->is_valid() || o.get() == &self) continue;
      if (engine::Player* player = o->as_player()) {
        if (!def.hit_player) continue;
        def.hit_player(self, *player);
        self.remove();
        return;
      }
      engine::Entity* e = o->entity();
      if (!def.hit_mob || !e || !vkr_mobs::kIsMob.get(e->kind().custom, false)) continue;
      if (identity(*o) == owner) continue;
      def.hit_mob(self, o);
      self.remove();
      return;
    }
  }

  kLastPos.set(self, pos_value(pos));
}

}  // namespace survival
