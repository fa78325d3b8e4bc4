// The dropped item's step: ageing and expiry, magnet release, burning, drifting in
// flowing liquids, and coming to rest (absorbing a like neighbour) or starting to fall.
#include <string>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/liquids.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace f = item_fields;

namespace {

constexpr double kFlowSpeed = 1.39;
constexpr double kSinkSpeed = -0.22;
constexpr double kMergeRadius = 0.8;

}  // namespace

void VkrItemEntity::on_step(engine::Entity& self, double dtime) {
  if (!self.is_valid() || f::flag(self, f::kRemoved)) return;
  const double age = f::number(self, f::kAge) + dtime;
  self.set_field(f::kAge, age);
  if (const engine::Value& t = self.field(f::kCollectorTimer); t.is_number())
    self.set_field(f::kCollectorTimer, t.as_number() + dtime);

  if (lifetime > 0 && age > lifetime) {
    remove_item(self);
    return;
  }
  const engine::v3f pos = self.get_pos();
  if (f::text(self, f::kItemstring).empty()) {
    server_.log().warning("Item entity with empty itemstring found at " +
                          engine::pos_to_text({pos.x, pos.y, pos.z}) + "! Deleting it now.");
    remove_item(self);
    return;
  }
  const engine::v3i cell = engine::cell_of(pos);
  const engine::Node node = server_.map().get_block(cell);
  const bool loaded = node.name != "ignore";

  if (f::flag(self, f::kMagnetActive)) {
    const engine::Value& t = self.field(f::kCollectorTimer);
    if (!t.is_number() || t.as_number() > item_drop_settings.magnet_time) {
      self.set_field(f::kMagnetActive, false);
      enable_physics(self);
      return;
    }
  }
  if (!loaded) {
    // Hanging still rather than falling into map that is not there.
    disable_physics(self);
    return;
  }
  const engine::NodeDef* def = server_.registry().block(node.name);
  if (def && burn(self, *def)) return;
  if (def && def->blocks_movement && def->group("opaque") == 1) {
    push_out(self);
    return;
  }
  if (follow_push(self, dtime)) return;
  if (drift(self, def, cell)) return;
  rest_or_fall(self);
}

bool VkrItemEntity::burn(engine::Entity& self, const engine::NodeDef& def) {
  const int destroys = def.group("destroys_items");
  if (def.group("lava") == 0 && def.group("fire") == 0 && destroys != 1) return false;
  if (destroys != 2) {
    engine::SoundParams at;
    at.pos = self.get_pos();
    server_.screens().play_sound({"builtin_item_lava", 0.5}, at);
  }
  remove_item(self);
  return true;
}

bool VkrItemEntity::drift(engine::Entity& self, const engine::NodeDef* def, engine::v3i cell) {
  if (def && def->liquid.kind == engine::LiquidKind::Flowing) {
    const engine::v3f dir = server_.liquids().liquid_flow_dir(cell);
    if (dir.x == 0 && dir.z == 0) return false;
    self.set_acceleration({0, 0, 0});
    self.set_velocity({kFlowSpeed * dir.x, kSinkSpeed, kFlowSpeed * dir.z});
    self.set_field(f::kPhysicalState, true);
    self.set_field(f::kFlowing, true);
    self.properties().physical = true;
    return true;
  }
  if (!f::flag(self, f::kFlowing)) return false;
  self.set_field(f::kFlowing, false);
  enable_physics(self, true);
  return true;
}

void VkrItemEntity::rest_or_fall(engine::Entity& self) {
  const engine::v3f pos = self.get_pos();
  const engine::Node below = server_.map().get_block(engine::cell_of(pos - engine::v3f{0, 0.5, 0}));
  const engine::NodeDef* def = server_.registry().block(below.name);
  const bool rests = !def || (def->blocks_movement && self.get_velocity().y == 0);
  if (!rests) {
    if (!f::flag(self, f::kMagnetActive)) enable_physics(self);
    return;
  }
  if (!f::flag(self, f::kPhysicalState)) return;
  // The step on which it lands: absorb one resting like item nearby, or lie still.
  const engine::ItemStack own = server_.registry().make_stack(f::text(self, f::kItemstring));
  for (const engine::ObjectRef& o : server_.entities().objects_in_radius(pos, kMergeRadius)) {
    if (o.get() == &self || !is_dropped_item(*o)) continue;
    engine::Entity& other = *o->entity();
    if (!other.field(f::kPhysicalState).is_bool() || f::flag(other, f::kPhysicalState)) continue;
    if (try_merge_with(self, own, other)) return;
  }
  disable_physics(self);
}

bool VkrItemEntity::try_merge_with(engine::Entity& self, engine::ItemStack own,
                                   engine::Entity& other) {
  if (!other.is_valid() || f::flag(other, f::kRemoved)) return false;
  const engine::Registry& reg = server_.registry();
  const engine::ItemStack theirs = reg.make_stack(f::text(other, f::kItemstring));
  if (own.is_empty() || theirs.is_empty() || !own.item_can_stack(theirs)) return false;
  const int stack_max = reg.stack_max(own);
  if (own.get_count() >= stack_max) return false;
  const int total = own.get_count() + theirs.get_count();
  if (total > stack_max) return false;  // never merged in part

  self.move_to(other.get_pos() + engine::v3f{0, 0.15 * theirs.get_count() / stack_max, 0});
  self.set_field(f::kAge, 0.0);
  own.set_count(total);
  set_item(self, own.to_string());
  remove_item(other);
  return true;
}

}  // namespace survival
