// The dropped item's stack, looks, physics switches, activation and saved data.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <string_view>

#include "engine/core/field_text.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace f = item_fields;

namespace {

// Turns an item string into a dropped item in the world and back into saved text. Activation fills
// the entity's fields from saved data or a bare item string, resets the magnet and push state,
// starts the upward hop and ends in the stack setter, which caps the count, sizes the entity and
// spawns the excess as more items. The fields live in entity slots that the pickup magnet and the
// push-out code also read and write, so the physics flag there must change together with the
// entity's physical property.
constexpr double kActivationLift = 2;
constexpr double kTurnRate = std::numbers::pi / 2;  // rad/s about the vertical axis
// An over-full stack spreads over at most this many further items; what lies beyond is
// damaged data (counts in the millions) and is dropped with a warning.
constexpr int kMaxExtraStacks = 32;

// The saved fields, in the order they are written: slot and name.
struct SavedField {
  // Index passed to the entity's slot lookup. The saved text is keyed by name, which activation
  // looks up again, so renaming a field orphans existing saves.
  size_t slot;
  const char* name;
};
constexpr SavedField kSavedFields[] = {{f::kItemstring.index, f::kItemstring.name},
                                       {f::kAlwaysCollect.index, f::kAlwaysCollect.name},
                                       {f::kAge.index, f::kAge.name},
                                       {f::kInstaCollect.index, f::kInstaCollect.name},
                                       {f::kFlowing.index, f::kFlowing.name},
                                       {f::kRemoved.index, f::kRemoved.name}};

int random_sign(engine::Pcg32& random) { return random.next_int(0, 1) == 0 ? -1 : 1; }

}  // namespace

VkrItemEntity::VkrItemEntity(engine::Server& server) : server_(server), cells_(server.map()) {}

// The entity check rules out objects without one, so callers such as magnet_step may dereference
// entity() after a true result.
bool VkrItemEntity::is_dropped_item(engine::Object& object) {
  return object.is_valid() && object.entity() && object.kind_name() == kKind;
}

// Read at each call: a changed setting reaches an item the next time its acceleration is set, not
// while it is already falling.
double VkrItemEntity::gravity() const {
  return server_.settings().get_number("movement_gravity", 9.81);
}

void VkrItemEntity::remove_item(engine::Entity& self) {
  // Flagged before removal, because magnet_step skips flagged items and the flag is saved: an item
  // that comes back with it is removed again on activation.
  f::put(self, f::kRemoved, true);
  self.remove();
}

void VkrItemEntity::show_stack(engine::Entity& self, const engine::ItemStack& stack,
                               int stack_max) {
  // Half the edge length, growing with the fill: 1 of 64 gives about 0.202, a full stack 0.3. The
  // count must already be capped and stack_max at least 1. The 0.1 factor keeps the division in
  // floating point.
  const double s = 0.2 + 0.1 * stack.get_count() / stack_max;
  engine::ObjectProperties& p = self.properties();
  p.visible = true;
  p.visual = "wielded_item";
  p.textures = {stack.get_name()};
  p.wield_item = stack.get_name();
  p.visual_size = {s, s, s};
  p.collision_box = engine::Box{{-s, -s, -s}, {s, s, s}};
  p.selection_box = p.collision_box;
  p.automatic_rotate = kTurnRate;
  const engine::ItemDef* def = server_.registry().item(stack.get_name());
  p.infotext = def ? def->description : "";
}

void VkrItemEntity::schedule_random_velocity(engine::Entity& self) {
  if (!item_drop_settings.random_item_velocity) return;
  std::weak_ptr<engine::Object> weak = self.weak_from_this();
  engine::Server& s = server_;
  // Deferred so that whoever spawned the item can set a velocity first; a horizontal one is then
  // left alone. The weak pointer covers an item that is gone by the time this runs.
  s.scheduler().defer(0, [weak, &s] {
    std::shared_ptr<engine::Object> obj = weak.lock();
    if (!obj || !obj->is_valid()) return;
    const engine::v3f v = obj->get_velocity();
    if (v.x != 0 || v.z != 0) return;
    engine::Pcg32& random = s.random();
    // Between 0.2 and 1 in either direction; the cast prevents integer division, which would give
    // 0 for divisors above 1.
    const double x = random_sign(random) / static_cast<double>(random.next_int(1, 5));
    const double z = random_sign(random) / static_cast<double>(random.next_int(1, 5));
    const double y = random.next_int(2, 4);
    obj->set_velocity({x, y, z});
  });
}

void VkrItemEntity::set_item(engine::Entity& self, const std::string& itemstring) {
  if (!self.is_valid()) return;
  if (itemstring.empty()) {
    f::put(self, f::kItemstring, "");
    return;
  }
  const engine::Registry& reg = server_.registry();
  engine::ItemStack stack = reg.make_stack(itemstring);
  if (stack.is_empty()) {
    // The string may refer to the slot's own text, as when on_activate calls this, so it is logged
    // before the slot is overwritten.
    server_.log().warning("[vkr_item_entity] Unreadable item string of a dropped item: " +
                          itemstring);
    f::put(self, f::kItemstring, "");
    return;
  }
  // At least 1, since show_stack divides by it and the loop below needs each part to take
  // something off the excess.
  const int stack_max = std::max(1, reg.stack_max(stack));
  // For 150 items with a maximum of 64 the excess is 86: this entity keeps 64, and two more stacks
  // carry 64 and 22.
  int excess = stack.get_count() - stack_max;
  if (excess > 0) stack.set_count(stack_max);
  f::put(self, f::kItemstring, stack.to_string());
  show_stack(self, stack, stack_max);
  schedule_random_velocity(self);

  // The items above the maximum lie beside it as further stacks, wear and metadata kept.
  for (int extra = 0; excess > 0; ++extra) {
    // With a maximum of 64 this caps the total at 33 stacks, or 2112 items.
    if (extra == kMaxExtraStacks) {
      server_.log().warning("[vkr_item_entity] Over-full dropped stack of " + stack.get_name() +
                            ": " + std::to_string(excess) + " items beyond any sane count dropped");
      break;
    }
    engine::ItemStack part = stack;
    part.set_count(std::min(excess, stack_max));
    excess -= part.get_count();
    if (!server_.entities().spawn_item(self.get_pos(), part))
      server_.log().warning("[vkr_item_entity] Could not drop the excess " + part.to_string());
  }
}

void VkrItemEntity::enable_physics(engine::Entity& self, bool force) {
  // An item whose physics is already on keeps its velocity, since the reset below is skipped.
  if (f::flag(self, f::kPhysicalState) && !force) return;
  f::put(self, f::kPhysicalState, true);
  self.properties().physical = true;
  self.set_velocity({0, 0, 0});
  self.set_acceleration({0, -gravity(), 0});
}

void VkrItemEntity::disable_physics(engine::Entity& self, bool force, bool reset_movement) {
  if (!f::flag(self, f::kPhysicalState) && !force) return;
  f::put(self, f::kPhysicalState, false);
  self.properties().physical = false;
  // push_out passes false here because it has just set the velocity that carries the item out of
  // the block.
  if (!reset_movement) return;
  self.set_velocity({0, 0, 0});
  self.set_acceleration({0, 0, 0});
}

void VkrItemEntity::on_activate(engine::Entity& self, const std::string& data,
                                double seconds_away) {
  f::put(self, f::kItemstring, "");
  // Matches the kind's initial properties, which start physical; a pull or push under way at
  // saving is not resumed.
  f::put(self, f::kPhysicalState, true);
  f::put(self, f::kAge, 0.0);
  // Serialized tables start with this word; other text is taken as a plain item string.
  if (std::string_view(data).starts_with("return")) {
    const std::optional<engine::Value> saved = engine::deserialize(data, &server_.log());
    if (saved && saved->is_table()) {
      if (const engine::Value& v = saved->get(f::kItemstring.name); v.is_string())
        f::put(self, f::kItemstring, v);
      if (const engine::Value& v = saved->get(f::kAlwaysCollect.name); !v.is_nil())
        f::put(self, f::kAlwaysCollect, v.deep_copy());
      for (const engine::EntitySlot<bool>& slot : {f::kInstaCollect, f::kFlowing})
        if (const engine::Value& v = saved->get(slot.name); v.is_bool()) f::put(self, slot, v);
      if (saved->get(f::kRemoved.name).truthy()) f::put(self, f::kRemoved, true);
      const double stored = saved->get(f::kAge.name).as_number(0);
      // Time spent unloaded counts toward the age: 120 stored plus 30 away gives 150. Non-finite
      // numbers count as 0 so they cannot poison later comparisons.
      const double away = std::isfinite(seconds_away) ? seconds_away : 0;
      f::put(self, f::kAge, (std::isfinite(stored) ? stored : 0) + away);
    } else {
      server_.log().warning(
          "[vkr_item_entity] Unreadable saved data of a dropped item at " +
          engine::pos_to_text({self.get_pos().x, self.get_pos().y, self.get_pos().z}));
    }
  } else {
    f::put(self, f::kItemstring, data);
  }
  if (f::flag(self, f::kRemoved)) {
    self.remove();
    return;
  }
  // Without a saved boolean the item can be collected at once; a saved false makes the magnet wait
  // for the configured age.
  if (!f::kInstaCollect.value(self).is_bool()) f::put(self, f::kInstaCollect, true);
  if (!f::kFlowing.value(self).is_bool()) f::put(self, f::kFlowing, false);
  f::put(self, f::kMagnetTimer, 0.0);
  f::put(self, f::kMagnetActive, false);
  f::put(self, f::kCollectorTimer, engine::Value());
  f::set_vector(self, f::kForce, std::nullopt);
  f::set_vector(self, f::kForceStart, std::nullopt);
  f::put(self, f::kForceTimer, 0.0);
  self.set_armor({{"immortal", 1}});
  self.set_velocity({0, kActivationLift, 0});
  self.set_acceleration({0, -gravity(), 0});
  // With an empty string this returns early, leaving the item invisible until a stack is set. An
  // over-full saved stack is split here.
  set_item(self, f::text(self, f::kItemstring));
}

std::string VkrItemEntity::saved_data(engine::Entity& self) const {
  // Holds pointers into the entity's slots, so it must be serialized before those slots change.
  engine::NamedField fields[std::size(kSavedFields)];
  for (size_t i = 0; i < std::size(kSavedFields); ++i)
    fields[i] = {kSavedFields[i].name, &self.slot(kSavedFields[i].slot)};
  return engine::serialize_fields(fields, &server_.log()).value_or("");
}

}  // namespace survival
