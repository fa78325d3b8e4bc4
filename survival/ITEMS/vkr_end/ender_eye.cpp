// The eye of ender: the item, its recipe, the throw towards the nearest stronghold and the
// flying eye, which climbs for 2 s, hovers and after 3 s drops as an item or shatters.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/players/particles.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_end/registration.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3f;

// Distances are in blocks and times in seconds. The tests spell out the resulting path, so
// changing one of these numbers means working out their expected values again.
constexpr double kStartHeight = 1.5;  // above the thrower's feet
constexpr double kNearDistance = 25;  // horizontal
constexpr double kNearSpeed = 4;
// With the brake and lift below, two seconds of flight cover 12 * 2 - 3 * 2 * 2 / 2 = 18 blocks
// outwards and 3 * 2 + 4 * 2 * 2 / 2 = 14 upwards.
constexpr double kFarSpeed = 12, kFarClimb = 3;
constexpr double kFarBrake = 3, kFarLift = 4;
// The halt must come before the end, because eye_step tests the end first and would otherwise skip
// the hover.
constexpr double kHaltAge = 2, kEndAge = 3;
constexpr double kHaltFactor = 0.2, kSinkAcceleration = 3;
constexpr int kShatterChance = 5;  // 1 in 5

// The entity's own fields.
constexpr const char* kAge = "_age";
constexpr const char* kPhase = "_phase";  // 0 flying, 1 hovering before the end

constexpr const char* kNote =
    "NOTE: The End dimension is currently incomplete and might change in future versions.";

// Reads a field that holds no number as 0, so the callers can calculate with the result directly.
double number_field(const engine::Entity& self, const char* name) {
  const engine::Value& v = self.field(name);
  return v.is_number() ? v.as_number() : 0;
}

// One of the three values -step, 0 and step.
double one_of_three(engine::Pcg32& random, double step) {
  return static_cast<double>(random.next_int(-1, 1)) * step;
}

// The draws come from the server's shared generator, which eye_step also uses to decide whether
// the eye shatters. Adding, dropping or reordering a draw here shifts the numbers that follow.
void emit_trail(engine::Server& s, const v3f& pos) {
  engine::Pcg32& r = s.random();
  engine::ParticleDef p;
  const double a = one_of_three(r, 0.5), c = one_of_three(r, 0.5);
  // The height offset is -0.5 or 0, so a particle starts level with the eye or below it, while the
  // sideways offsets go both ways.
  const double b = static_cast<double>(r.next_int(-1, 0)) * 0.5;
  p.pos = pos + v3f{a, b, c};
  const double u = one_of_three(r, 0.1), v = one_of_three(r, 0.1);
  // From -3 to 0 in steps of 0.1. Although drawn last, it is the vertical part of the velocity.
  const double w = static_cast<double>(r.next_int(-30, 0)) * 0.1;
  p.velocity = {u, w, v};
  p.expiration_time = 1;
  p.size = 2.5;
  p.texture = "vkr_particles_teleport.png";
  s.screens().add_particle(p);
}

// The callbacks only forward to the End package. What an eye has to remember lies in its own
// entity fields, so several eyes can fly at once without sharing state.
engine::EntityKind eye_kind(Game& game) {
  engine::EntityKind kind;
  engine::ObjectProperties& props = kind.initial_properties;
  props.physical = false;
  props.visual = "sprite";
  props.textures = {"vkr_end_ender_eye.png"};
  props.visual_size = {1.5, 1.5, 1.5};
  props.collision_box = engine::Box{{0, 0, 0}, {0, 0, 0}};
  props.pointable = false;
  kind.on_activate = [&game](engine::Entity& self, const std::string& data, double) {
    game.vkr_end->eye_activate(self, data);
  };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    game.vkr_end->eye_step(self, dtime);
  };
  kind.get_saved_data = [&game](engine::Entity& self) {
    return game.vkr_end->eye_saved_data(self);
  };
  return kind;
}

}  // namespace

// Text that is not a number starts the eye at age 0. The phase is derived from the age and needs
// no saving: "2.5" gives phase 1, so a restored eye is not halted a second time, and "1.5" gives
// phase 0.
void VkrEnd::eye_activate(engine::Entity& self, const std::string& saved_data) {
  double age = 0;
  if (std::optional<double> saved = engine::Settings::parse_number(saved_data)) age = *saved;
  self.set_field(kAge, engine::Value(age));
  self.set_field(kPhase, engine::Value(age >= kHaltAge ? 1.0 : 0.0));
}

std::string VkrEnd::eye_saved_data(engine::Entity& self) const {
  return engine::fmt_plain(number_field(self, kAge));
}

// Adds the step to the age, then picks one stage: end, hover or flight. The end is tested first,
// so a single long step from 1.9 to 3.1 ends the eye without a hover.
void VkrEnd::eye_step(engine::Entity& self, double dtime) {
  engine::Server& s = game_.server();
  const double age = number_field(self, kAge) + dtime;
  self.set_field(kAge, engine::Value(age));
  if (age >= kEndAge) {
    // The draw stands before the creative check, so a number is used up in creative mode too,
    // where the eye shatters whatever the draw.
    if (s.random().next_int(1, kShatterChance) == 1 || creative()) {
      self.remove();
      return;
    }
    // Position and velocity are read before the removal, as the dropped item takes over both.
    const v3f pos = self.get_pos(), velocity = self.get_velocity();
    self.remove();
    if (engine::ObjectRef item =
            s.entities().spawn_item(pos, engine::ItemStack(vkr_end::kEnderEye)))
      item->set_velocity(velocity);
    return;
  }
  if (age >= kHaltAge) {
    // The phase makes the halt happen once. Without it, each later step would cut the vertical
    // speed to a fifth again.
    if (number_field(self, kPhase) == 0) {
      self.set_field(kPhase, engine::Value(1.0));
      self.set_acceleration({0, -kSinkAcceleration, 0});
      // Sideways motion stops and a fifth of the climb remains: 11 becomes 2.2, which the downward
      // acceleration then turns into sinking.
      self.set_velocity({0, kHaltFactor * self.get_velocity().y, 0});
    }
    return;
  }
  emit_trail(s, self.get_pos());
}

// Returns the stack left after the throw. An eye that finds a target becomes a flying entity;
// without a target it is thrown out as an item, or in creative mode nothing happens.
engine::ItemStack VkrEnd::throw_eye(engine::ItemStack stack, const engine::ObjectRef& user) {
  if (!user || !user->is_valid()) return stack;
  engine::Server& s = game_.server();
  const v3f start = user->get_pos() + v3f{0, kStartHeight, 0};
  // The stronghold source is a callback that may be unset, which counts the same as an empty list.
  const std::vector<vkr_structures::StructureEntry> list =
      strongholds ? strongholds() : std::vector<vkr_structures::StructureEntry>{};
  // Without the worlds package the dimension is unknown and treated as not the Overworld.
  const bool overworld =
      game_.vkr_worlds && game_.vkr_worlds->pos_to_dimension(start) == "overworld";
  if (list.empty() || !overworld) {
    if (!creative()) {
      // Thrown out as one dropped item, the way the player drops things.
      const engine::ItemDef& def = s.registry().item_definition(vkr_end::kEnderEye);
      if (def.on_discard)
        def.on_discard(engine::ItemStack(vkr_end::kEnderEye), user, user->get_pos());
      stack.take(1);
    }
    return stack;
  }

  // Points into the local list, which must therefore stay in scope until the target has been read.
  const vkr_structures::StructureEntry* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const vkr_structures::StructureEntry& entry : list) {
    // Height is left out, so a stronghold far below can still be the nearest. On equal distances
    // the earlier entry wins.
    const double dx = entry.pos.x - start.x, dz = entry.pos.z - start.z;
    const double d = std::sqrt(dx * dx + dz * dz);
    if (d < best) {
      best = d;
      nearest = &entry;
    }
  }
  engine::ObjectRef eye = s.entities().spawn_entity(start, vkr_end::kEnderEye);
  // Where no eye can fly (the start point is not loaded), the stack keeps its eye.
  if (!eye) return stack;
  const v3f target(nearest->pos);
  if (best <= kNearDistance) {
    // Close by, the direction includes the height, and the speed stays at 4 because no
    // acceleration is set.
    eye->set_velocity((target - start).normalize() * kNearSpeed);
  } else {
    // Zeroing y before normalizing keeps the horizontal speed at 12. Direction (0.6, 0, 0.8) gives
    // velocity (7.2, 3, 9.6) and acceleration (-1.8, 4, -2.4).
    const v3f d = v3f{target.x - start.x, 0, target.z - start.z}.normalize();
    eye->set_velocity({kFarSpeed * d.x, kFarClimb, kFarSpeed * d.z});
    eye->set_acceleration({-kFarBrake * d.x, kFarLift, -kFarBrake * d.z});
  }
  // Taken only now, once the entity exists, so a failed spawn costs nothing.
  if (!creative()) stack.take(1);
  return stack;
}

void register_ender_eye(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_end");
  engine::ItemDef item;
  item.name = vkr_end::kEnderEye;
  item.description = tr("Eye of Ender");
  item.inventory_image = "vkr_end_ender_eye.png";
  item.wield_image = item.inventory_image;
  item.stack_max = 64;
  doc_items::kLongdesc.set(
      item, tr("This item is used to locate End portal shrines in the Overworld and to activate "
               "End portals.") +
                "\n" + tr(kNote));
  // The 20% in this text repeats kShatterChance by hand; the two must be changed together.
  doc_items::kUsagehelp.set(
      item, tr("Use the attack key to release the eye of ender. It will rise and fly in the "
               "horizontal direction of the closest End portal shrine. If you're very close, the "
               "eye of ender will take the direct path to the End portal shrine instead. After a "
               "few seconds, it stops. It may drop as an item, but there's a 20% chance it "
               "shatters.") +
                "\n" +
                tr("To activate an End portal, eyes of ender need to be placed into each block "
                   "of an intact End portal frame."));
  item.on_use = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                        const engine::PointedThing&) {
    return std::optional<engine::ItemStack>(game.vkr_end->throw_eye(std::move(stack), user));
  };
  s.registry().register_craft_item(item);
  s.crafting().register_craft(engine::CraftRecipe::shapeless(
      vkr_end::kEnderEye, {"vkr_mobitems:blaze_powder", "vkr_throwing:ender_pearl"}));
  // The entity shares the item's name. They are registered separately, one with the registry and
  // one with the entities.
  s.entities().register_entity(vkr_end::kEnderEye, eye_kind(game));
}

}  // namespace survival
