/*
 * Logs single particles with their game time, and keeps each spawner in a table from its creation
 * until it is deleted. Both ends of a spawner's life go to one log, the second marked as deleted.
 * References to attached objects are held in a separate map under the same id, so the two maps
 * must be erased together.
 */
#include "engine/objects/object.h"
// Single particles and particle spawners: recorded only.
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

void Screens::add_particle(const ParticleDef& def) {
  particle_log_.push(ParticleEvent{def, server_.clock().game_time_precise()});
}

int Screens::add_particle_spawner(const ParticleSpawnerDef& def) {
  SpawnerRecord rec;
  rec.id = next_spawner_++;
  rec.def = def;
  // Records are copied into the log, so they keep just the object's id and not a reference to it.
  rec.def.attached.reset();
  // An id of 0 stands for no attachment, and an object that is no longer valid counts as none.
  rec.attached_id = def.attached && def.attached->is_valid() ? def.attached->id() : 0;
  rec.added_at = server_.clock().game_time_precise();
  if (rec.attached_id != 0) spawner_objects_[rec.id] = def.attached;
  spawners_[rec.id] = rec;
  spawner_log_.push(rec);
  return rec.id;
}

bool Screens::delete_particle_spawner(int id) {
  auto it = spawners_.find(id);
  if (it == spawners_.end()) return false;
  // Copied before the erase, which invalidates the iterator.
  SpawnerRecord rec = it->second;
  spawners_.erase(it);
  spawner_objects_.erase(id);
  rec.deleted = true;
  spawner_log_.push(rec);
  return true;
}

std::vector<SpawnerRecord> Screens::active_spawners() const {
  std::vector<SpawnerRecord> out;
  for (const auto& [id, rec] : spawners_) out.push_back(rec);
  return out;
}

}  // namespace engine
