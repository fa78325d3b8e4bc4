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

// The table is built on first use and again whenever the registry's block count differs from its
// size. The reference returned points into it and holds only until the next rebuild.
const VkrItemEntity::BlockTraits& VkrItemEntity::traits(uint16_t id) {
  const engine::Registry& reg = server_.registry();
  if (traits_.size() != reg.block_count()) {
    traits_.assign(reg.block_count(), BlockTraits{});
    for (size_t i = 0; i < traits_.size(); ++i) {
      const engine::NodeDef* def = reg.block_of(static_cast<engine::ContentId>(i));
      if (!def) continue;
      BlockTraits& t = traits_[i];
      const int destroys = def->group("destroys_items");
      t.defined = true;
      t.blocks = def->blocks_movement;
      t.solid = def->blocks_movement && def->group("opaque") == 1;
      // Lava with destroys_items 2 burns without the sound; on a block that is neither lava nor
      // fire, destroys_items 2 does not burn at all.
      t.burns = def->group("lava") != 0 || def->group("fire") != 0 || destroys == 1;
      t.sizzles = t.burns && destroys != 2;
      t.flowing = def->liquid.kind == engine::LiquidKind::Flowing;
    }
  }
  return id < traits_.size() ? traits_[id] : undefined_;
}

// Expiry and an empty stack remove the item before anything can move it. After that, a stage that
// handles the step returns, so later stages do not override its velocity.
void VkrItemEntity::on_step(engine::Entity& self, double dtime) {
  if (!self.is_valid() || f::flag(self, f::kRemoved)) return;
  const double age = f::number(self, f::kAge) + dtime;
  f::put(self, f::kAge, age);
  if (const engine::Value& t = f::kCollectorTimer.value(self); t.is_number())
    f::put(self, f::kCollectorTimer, t.as_number() + dtime);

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
  const engine::ContentId id = cells_.id(cell);

  // Each pull sets the collector timer back to 0, so the item is let go here only when no pull has
  // come for longer than magnet_time, 0.75 s by default. A timer that is not a number also
  // releases it.
  if (f::flag(self, f::kMagnetActive)) {
    const engine::Value& t = f::kCollectorTimer.value(self);
    if (!t.is_number() || t.as_number() > item_drop_settings.magnet_time) {
      f::put(self, f::kMagnetActive, false);
      enable_physics(self);
      return;
    }
  }
  if (id == engine::kIdIgnore) {
    // Hanging still rather than falling into map that is not there.
    disable_physics(self);
    return;
  }
  const BlockTraits& block = traits(id);
  // Burning is tested before solid, so a block that is both consumes the item instead of pushing
  // it out.
  if (block.burns && burn(self, block)) return;
  if (block.solid) {
    push_out(self);
    return;
  }
  if (follow_push(self, dtime)) return;
  if (drift(self, block, cell)) return;
  rest_or_fall(self);
}

bool VkrItemEntity::burn(engine::Entity& self, const BlockTraits& block) {
  if (block.sizzles) {
    engine::SoundParams at;
    at.pos = self.get_pos();
    server_.screens().play_sound({"builtin_item_lava", 0.5}, at);
  }
  remove_item(self);
  return true;
}

bool VkrItemEntity::drift(engine::Entity& self, const BlockTraits& block, engine::v3i cell) {
  if (block.flowing) {
    const engine::v3f dir = server_.liquids().liquid_flow_dir(cell);
    if (dir.x == 0 && dir.z == 0) return false;
    // Without gravity the sink speed stays constant: direction x 1, z 0 gives velocity (1.39,
    // -0.22, 0). enable_physics would not do here, since it zeroes the velocity.
    self.set_acceleration({0, 0, 0});
    self.set_velocity({kFlowSpeed * dir.x, kSinkSpeed, kFlowSpeed * dir.z});
    f::put(self, f::kPhysicalState, true);
    f::put(self, f::kFlowing, true);
    self.properties().physical = true;
    return true;
  }
  if (!f::flag(self, f::kFlowing)) return false;
  f::put(self, f::kFlowing, false);
  // Drifting left kPhysicalState true, and enable_physics does nothing in that state unless
  // forced.
  enable_physics(self, true);
  return true;
}

void VkrItemEntity::rest_or_fall(engine::Entity& self) {
  const engine::v3f pos = self.get_pos();
  // The collision box reaches 0.3 below the position, so on a floor the point 0.5 down lies 0.2
  // inside the supporting block.
  const BlockTraits& below = traits(cells_.id(engine::cell_of(pos - engine::v3f{0, 0.5, 0})));
  const bool rests = !below.defined || (below.blocks && self.get_velocity().y == 0);
  if (!rests) {
    if (!f::flag(self, f::kMagnetActive)) enable_physics(self);
    return;
  }
  // An item already at rest stops here, so neighbours are searched only while its physics is still
  // on.
  if (!f::flag(self, f::kPhysicalState)) return;
  // The step on which it lands: absorb one resting like item nearby, or lie still.
  const engine::ItemStack own = server_.registry().make_stack(f::text(self, f::kItemstring));
  for (const engine::ObjectRef& o : server_.entities().objects_in_radius(pos, kMergeRadius)) {
    if (o.get() == &self || !is_dropped_item(*o)) continue;
    engine::Entity& other = *o->entity();
    const engine::Value& state = f::kPhysicalState.value(other);
    if (!state.is_bool() || state.truthy()) continue;
    // A merge leaves without switching physics off, so a later step can search again and absorb
    // another neighbour.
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
  // With a maximum of 64, 60 and 4 merge, while 60 and 5 stay two items.
  if (total > stack_max) return false;  // never merged in part

  // The lift grows with the absorbed count: 32 of 64 gives 0.075. The product with 0.15 comes
  // first, which keeps the division in floating point.
  self.move_to(other.get_pos() + engine::v3f{0, 0.15 * theirs.get_count() / stack_max, 0});
  // The lifetime starts over, and so does the pickup delay of an item without kInstaCollect.
  f::put(self, f::kAge, 0.0);
  own.set_count(total);
  set_item(self, own.to_string());
  remove_item(other);
  return true;
}

}  // namespace survival
