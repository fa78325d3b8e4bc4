// The spawner's doll: a small copy of the creature turning inside the cage, made, found and
// shaped for the spawner's creature; it removes itself once it stands in no spawner.
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/ITEMS/vkr_mobspawners/parts.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/game.h"

namespace survival {

namespace {

// The creature the doll shows. This is the one thing saved with the doll, and it comes back as the
// `saved` string of `on_activate`.
constexpr engine::CustomField<std::string> kMob{"_mob"};
// Seconds since this activation; it is not saved, so a reloaded doll starts again at 0.
constexpr engine::CustomField<double> kTimer{"timer"};
constexpr const char* kDefaultMob = "zuva_da:pig";
constexpr double kBelowSpawner = 0.3;
constexpr double kFindRadius = 0.5;
constexpr double kSettleTime = 1;
constexpr double kKindScale = 0.33333;

// The size here is final and replaces the scaled one; it is not multiplied by `kKindScale`.
struct DollSize {
  const char* mob;
  double size;
};

// Kinds whose doll would not fit the cage at a third of their size.
constexpr DollSize kDollSizes[] = {
    {"zuva_da:guardian", 0.6},     {"zuva_da:guardian_elder", 0.72}, {"zuva_da:enderman", 0.8},
    {"zuva_da:iron_golem", 0.9},   {"zuva_da:ghast", 1.05},          {"zuva_da:wither", 1.2},
    {"zuva_da:enderdragon", 0.16}, {"zuva_da:witch", 0.95},
};

}  // namespace

// Returns the first doll found near the block's centre, or null. Removed objects are passed over,
// so a doll that was just taken away does not count.
engine::ObjectRef VkrMobspawners::find_doll(engine::v3i pos) const {
  for (const engine::ObjectRef& o :
       game_.server().entities().objects_in_radius(engine::v3f(pos), kFindRadius))
    if (o && o->is_valid() && !o->is_player() && o->kind_name() == kDoll) return o;
  return nullptr;
}

// Gives the doll the creature's mesh, textures and scaled size. It returns false and changes
// nothing if the kind is unknown or not a creature; `on_activate` then removes the doll.
bool VkrMobspawners::shape_doll(engine::Object& doll, const std::string& mob) {
  engine::Server& s = game_.server();
  const engine::EntityKind* kind = s.entities().entity_kind(mob);
  if (!kind || !vkr_mobs::kIsMob.get(kind->custom)) {
    // `insert` reports true just for a new name, so each unknown creature is logged once however
    // often its spawner asks for a doll.
    if (unknown_logged_.insert(mob).second)
      s.log().warning("[vkr_mobspawners] No doll can show the unknown mob: " + mob);
    return false;
  }
  engine::Entity* e = doll.entity();
  if (!e) return false;
  const engine::ObjectProperties& looks = kind->initial_properties;
  engine::ObjectProperties& p = e->properties();
  p.mesh = looks.mesh;
  p.textures = looks.textures;
  double x = looks.visual_size.x * kKindScale;
  double y = looks.visual_size.y * kKindScale;
  for (const DollSize& row : kDollSizes)
    if (mob == row.mob) x = y = row.size;
  // Depth follows width. A llama of size 3 gets 3 * 0.33333 = 0.99999, while an enderman gets 0.8
  // from the table whatever its own size.
  p.visual_size = {x, y, x};
  kMob.set(*e, mob);
  return true;
}

// The creature's name travels as the saved string, so `on_activate` shapes the doll during the
// spawn. If that fails the doll has removed itself, and the caller gets null.
engine::ObjectRef VkrMobspawners::make_doll(engine::v3i pos, const std::string& mob) {
  engine::ObjectRef doll = game_.server().entities().spawn_entity(
      engine::v3f(pos) - engine::v3f{0, kBelowSpawner, 0}, kDoll, mob);
  return doll && doll->is_valid() ? doll : nullptr;
}

// Does nothing if a doll is already there, so repeated punches do not pile up dolls in one cage.
void VkrMobspawners::respawn_doll(engine::v3i pos) {
  const engine::BlockMeta* meta = game_.server().map().find_meta(pos);
  const std::string mob = meta ? meta->get_string("Mob") : "";
  if (mob.empty() || find_doll(pos)) return;
  make_doll(pos, mob);
}

void register_doll(Game& game) {
  engine::EntityKind kind;
  kind.name = VkrMobspawners::kDoll;
  engine::ObjectProperties& p = kind.initial_properties;
  p.max_health = 1;
  p.physical = false;
  p.pointable = false;
  p.visual = "mesh";
  p.makes_footstep_sound = false;
  p.automatic_rotate = 2.9 * std::numbers::pi;
  kMob.set(kind.custom, kDefaultMob);
  kTimer.set(kind.custom, 0);
  // Runs for a new doll and for a reloaded one alike; the mesh and size are worked out again from
  // the name each time.
  kind.on_activate = [&game](engine::Entity& self, const std::string& saved, double) {
    if (!game.vkr_mobspawners->shape_doll(self, saved.empty() ? kDefaultMob : saved)) {
      self.remove();
      return;
    }
    self.set_velocity({0, 0, 0});
    self.set_acceleration({0, 0, 0});
    self.set_armor({{"immortal", 1}});
  };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    const double timer = kTimer.get(self) + dtime;
    kTimer.set(self, timer);
    // The first second passes without a look at the map.
    if (timer <= kSettleTime) return;
    const engine::Node here = game.server().map().get_block(engine::cell_of(self.get_pos()));
    // A block read as `ignore` is not known to be missing its spawner, so the doll waits for a
    // real answer.
    if (here.name != "ignore" && here.name != VkrMobspawners::kSpawner) self.remove();
  };
  kind.on_punch = [](engine::Entity&, const engine::ObjectRef&, double, const engine::ToolProfile&,
                     engine::v3f, double) { return true; };
  kind.get_saved_data = [](engine::Entity& self) { return kMob.get(self); };
  game.server().entities().register_entity(VkrMobspawners::kDoll, std::move(kind));
}

}  // namespace survival
