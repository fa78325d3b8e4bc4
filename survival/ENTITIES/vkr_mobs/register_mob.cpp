// Creature registration: the derived values of a definition and the entity kind it becomes;
// the creature table, the creature count and the creative check.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/game.h"

namespace survival {

namespace {

// Stops the start with a message naming the kind and the field.
[[noreturn]] void refuse(const std::string& name, const std::string& what) {
  throw engine::RegistrationError("[mobs] creature " + name + ": " + what);
}

// The values worked out once at registration.
void derive(MobDef& def, double difficulty) {
  // The lower limit of 1 keeps a creature alive at difficulty 0 or below: 5 * 1.5 gives 7.5,
  // unrounded, while 5 * -2 gives -10 and so 1. Damage below is only held at 0.
  def.hp_min = std::max(1.0, def.hp_min * difficulty);
  def.hp_max = std::max(1.0, def.hp_max * difficulty);
  def.damage = std::max(0.0, def.damage * difficulty);
  // The definition gives degrees and the rest of the code reads radians, so 180 becomes pi.
  def.rotate = def.rotate * std::numbers::pi / 180;
  if (!def.selectionbox) def.selectionbox = def.collisionbox;
  if (!def.dogshoot_count2_max) def.dogshoot_count2_max = def.dogshoot_count_max;
}

}  // namespace

bool Mob::valid() const { return object && object->is_valid(); }

Mobs::Mobs(Game& game) : game_(game), cells_(game.server().map()) {}
Mobs::~Mobs() = default;

engine::Server& Mobs::server() const { return game_.server(); }

// Checks the definition, derives its values, builds the entity kind and enters it in the tables.
// The two refusals throw before anything is registered, so a refused creature leaves no trace in
// them.
void Mobs::register_mob(const std::string& name, MobDef def) {
  if (def.textures.empty()) refuse(name, "the definition has no textures");
  for (const MobDrop& drop : def.drops)
    if (!drop.chance) refuse(name, "the drop " + drop.name + " has no chance");
  derive(def, mob_difficulty);
  // From here on the definition is const and shared by the activation callback and kinds_, so its
  // creatures read the same values.
  auto shared = std::make_shared<const MobDef>(std::move(def));

  engine::EntityKind kind;
  kind.name = name;
  engine::ObjectProperties& p = kind.initial_properties;
  p.physical = true;
  p.step_height = shared->stepheight;
  p.max_health = shared->hp_max;
  p.collision_box = shared->collisionbox;
  p.selection_box = shared->selectionbox;
  // An empty visual keeps the default that the object properties start with.
  if (!shared->visual.empty()) p.visual = shared->visual;
  p.visual_size = shared->visual_size;
  p.mesh = shared->mesh;
  // The first texture set, for whoever shows the kind without a creature (spawner dolls);
  // every creature draws its own at activation.
  p.textures = shared->textures.front();
  p.makes_footstep_sound = shared->makes_footstep_sound;
  p.glow = shared->glow;
  vkr_mobs::kIsMob.set(kind.custom, true);
  vkr_mobs::kType.set(kind.custom, shared->type);

  // The callbacks hold this as a plain pointer, so the Mobs object has to outlive the entity kinds
  // registered through it.
  kind.on_activate = [this, shared](engine::Entity& self, const std::string& data, double away) {
    on_activate(self, shared, data, away);
  };
  kind.on_deactivate = [this](engine::Entity& self, bool) { on_deactivate(self); };
  kind.on_step = [this](engine::Entity& self, double dtime, const engine::MoveResult&) {
    // The creature is looked up by object id on each call, and a step for an object without a
    // valid creature does nothing.
    if (Mob* m = creature(self.id())) on_step(*m, dtime);
  };
  // The object is immortal: every punch is the framework's to handle.
  kind.on_punch = [this](engine::Entity& self, const engine::ObjectRef& hitter, double t,
                         const engine::ToolProfile& profile, engine::v3f dir, double) {
    if (Mob* m = creature(self.id())) mob_punch(*m, hitter, t, profile, dir);
    return true;
  };
  kind.on_right_click = [this](engine::Entity& self, const engine::ObjectRef& clicker) {
    Mob* m = creature(self.id());
    // The clicker may be null or something other than a player; both are ignored.
    engine::Player* player = clicker ? clicker->as_player() : nullptr;
    if (m && player) on_rightclick(*m, *player);
  };
  kind.get_saved_data = [this](engine::Entity& self) {
    Mob* m = creature(self.id());
    return m ? saved_data(*m) : std::string();
  };

  const engine::EntityKind* registered = server().entities().register_entity(name, std::move(kind));
  // A null result leaves the tables below untouched. They are keyed by the name in the registered
  // kind, not by the argument.
  if (!registered) return;
  kinds_[registered->name] = shared;
  spawning_mobs[registered->name] = true;
  // The lookup tool opens the basic help about creatures for every kind.
  if (game_.doc && game_.doc->sub.identifier)
    game_.doc->sub.identifier->register_object(registered->name, "basics", "mobs");
}

std::shared_ptr<const MobDef> Mobs::definition(const std::string& name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : it->second;
}

// Gives null for an unknown id and also for a creature whose object is no longer valid, so callers
// need just the one null check.
Mob* Mobs::creature(uint32_t object_id) const {
  auto it = creatures_.find(object_id);
  if (it == creatures_.end() || !it->second->valid()) return nullptr;
  return it->second.get();
}

Mob* Mobs::creature(const engine::Object& object) const { return creature(object.id()); }

void Mobs::on_deactivate(engine::Entity& self) {
  auto it = creatures_.find(self.id());
  if (it == creatures_.end()) return;
  // The creature is moved aside instead of destroyed, because code further up the call stack may
  // still hold a reference to it: drive() asks m.valid() after a punch that can kill its own
  // mount.
  retired_.push_back(std::move(it->second));
  creatures_.erase(it);
}

std::pair<int, int> Mobs::count_mobs(engine::v3f pos, const std::string& name) {
  int same = 0, total = 0;
  // Only counts: no list of references, no order.
  server().entities().for_each_entity_in_radius(pos, count_radius, [&](engine::Entity& e) {
    if (e.kind().name == name) {
      ++same;
      ++total;
    } else if (creature(e)) {
      ++total;
    }
  });
  return {same, total};
}

bool Mobs::is_creative(const std::string& player_name) const {
  return creative_mode || server().commands().has_priv(player_name, "creative");
}

}  // namespace survival
