// Sounds with handles: every play and stop recorded with who heard it; loops stay
// active until stopped, their player leaves or their object goes.
#include <algorithm>

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

// Reads the event's except, to, pos and distance, so those must be filled in before the call. An
// excepted player is skipped even when `to` names them.
std::vector<std::string> Screens::hearers(const SoundEvent& e) const {
  std::vector<std::string> out;
  for (const auto& player : server_.players().connected_players()) {
    const std::string& name = player->name();
    if (std::find(e.except.begin(), e.except.end(), name) != e.except.end()) continue;
    if (!e.to.empty() && e.to != name) continue;
    // Distance matters only for a positioned sound without a named receiver. The limit itself is
    // included: with a distance of 15, a player exactly 15 away still hears it.
    if (e.to.empty() && e.pos && distance(player->get_pos(), *e.pos) > e.distance) continue;
    out.push_back(name);
  }
  return out;
}

std::optional<int> Screens::play_sound(const SoundSpec& spec, const SoundParams& params) {
  // Returns before a handle is drawn, so a nameless sound leaves no gap in the numbering and no
  // log entry.
  if (spec.name.empty()) return std::nullopt;
  SoundEvent e;
  e.kind = SoundEvent::Kind::Play;
  e.handle = next_sound_++;
  e.spec = spec;
  e.pos = params.pos;
  if (params.object && params.object->is_valid()) {
    e.object = params.object->id();
    // A valid object's position replaces params.pos, and has to do so before the hearers are
    // worked out from it.
    e.pos = params.object->get_pos();
  }
  e.to = params.to;
  e.distance = params.distance;
  e.loop = params.loop;
  e.except = params.except;
  e.time = server_.clock().game_time_precise();
  // A snapshot: players who come into range of a loop later are not added.
  e.hearers = hearers(e);
  // A loop for a player who is not here ends at once, as a non-looping sound does.
  bool receiver_here = e.to.empty() || screen(e.to) != nullptr;
  if (e.loop && receiver_here) {
    active_sounds_[e.handle] = e;
    if (params.object) sound_objects_[e.handle] = params.object;
  }
  e.order = next_order();
  sound_log_.push(std::move(e));
  // The event has been moved into the log, so its handle is derived from the counter instead.
  return next_sound_ - 1;
}

// The Stop event of an active loop keeps the fields of its Play event, hearers included. For any
// other handle it holds only the handle, time and order, with defaults elsewhere.
void Screens::stop_sound_record(int handle) {
  SoundEvent e;
  auto it = active_sounds_.find(handle);
  if (it != active_sounds_.end()) {
    e = it->second;
    active_sounds_.erase(it);
  }
  sound_objects_.erase(handle);
  e.kind = SoundEvent::Kind::Stop;
  e.handle = handle;
  e.time = server_.clock().game_time_precise();
  e.order = next_order();
  sound_log_.push(std::move(e));
}

bool Screens::stop_sound(int handle) {
  // Any handle already issued is accepted, even one whose sound is not active, so stopping a loop
  // twice returns true and logs two Stop events.
  if (handle <= 0 || handle >= next_sound_) return false;
  stop_sound_record(handle);
  return true;
}

std::vector<SoundEvent> Screens::active_sounds() const {
  std::vector<SoundEvent> out;
  for (const auto& [handle, e] : active_sounds_) out.push_back(e);
  return out;
}

std::vector<SoundEvent> Screens::sounds_heard(const std::string& name) const {
  std::vector<SoundEvent> out;
  // The kind must be checked because a loop's Stop event carries the same hearers and would count
  // the sound twice.
  for (const SoundEvent& e : sound_log_.items())
    if (e.kind == SoundEvent::Kind::Play &&
        std::find(e.hearers.begin(), e.hearers.end(), name) != e.hearers.end())
      out.push_back(e);
  return out;
}

// Handles are collected first, because stop_sound_record erases from the map being walked. An id
// of 0 marks sounds and spawners without an object, so it must match nothing here.
void Screens::object_removed(uint32_t object_id) {
  std::vector<int> stop;
  for (const auto& [handle, e] : active_sounds_)
    if (object_id != 0 && e.object == object_id) stop.push_back(handle);
  for (int handle : stop) stop_sound_record(handle);
  std::vector<int> gone;
  for (const auto& [id, rec] : spawners_)
    if (object_id != 0 && rec.attached_id == object_id) gone.push_back(id);
  for (int id : gone) delete_particle_spawner(id);
}

}  // namespace engine
