// Where a sound plays and the record of every sound played and stopped.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace engine {

// Without pos, object and `to` a sound is heard by everybody; `to` names the one
// player who hears it; `except` names players who do not.
struct SoundParams {
  std::optional<v3f> pos;
  ObjectRef object;
  std::string to;
  double distance = 32;
  bool loop = false;
  std::vector<std::string> except;
};

struct SoundEvent {
  enum class Kind { Play, Stop };
  Kind kind = Kind::Play;
  int handle = 0;
  SoundSpec spec;
  std::optional<v3f> pos;  // the object's position for a sound on an object
  uint32_t object = 0;     // 0: none
  std::string to;
  double distance = 32;
  bool loop = false;
  std::vector<std::string> except;
  double time = 0;                   // game time
  std::vector<std::string> hearers;  // connected players who hear it, in join order
  uint64_t order = 0;                // Screens::next_order() when it was recorded
};

}  // namespace engine
