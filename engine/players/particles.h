// Single particles and particle spawners as the server records them.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/defs.h"

namespace engine {

struct ParticleDef {
  v3f pos, velocity, acceleration;
  double expiration_time = 1;
  double size = 1;
  bool collision_detection = false, collision_removal = false, vertical = false;
  std::string texture;
  int glow = 0;
  std::string player;  // "" = everybody
};

struct ParticleSpawnerDef {
  int amount = 1;
  double time = 1;  // 0 = until deleted
  v3f min_pos, max_pos, min_vel, max_vel, min_acc, max_acc;
  double min_exp_time = 1, max_exp_time = 1;
  double min_size = 1, max_size = 1;
  bool collision_detection = false;
  std::string texture;
  int glow = 0;
  ObjectRef attached;
  std::string player;  // "" = everybody
};

struct ParticleEvent {
  ParticleDef def;
  double time = 0;  // game time
};

struct SpawnerRecord {
  int id = 0;
  ParticleSpawnerDef def;  // `attached` is not kept; see attached_id
  uint32_t attached_id = 0;
  double added_at = 0;
  bool deleted = false;  // in the log: a deletion (by call, by its time, by its object)
};

}  // namespace engine
