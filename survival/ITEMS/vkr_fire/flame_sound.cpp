// The flame ambience: every 3 s each player hears one looped crackle placed among the
// fires within 8, louder the more there are.
#include <algorithm>
#include <string>

#include "engine/core/geometry.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/game.h"

namespace survival {

namespace {
// Restarts each connected player's crackle at every round instead of adjusting the running one.
// ambience_step adds up step time and, when a round is due, calls update_player_sound, which stops
// the old loop, searches for fires and starts a new loop if it finds one. sound_handles_, keyed by
// player name, ties each started loop to its later stop.
constexpr double kInterval = 3;
constexpr int kRange = 8;
}  // namespace

// One flame gives 0.0675, and the cap is reached at 16 flames: 0.06 * (1 + 2) = 0.18.
double VkrFire::ambience_gain(int flames) { return std::min(0.06 * (1 + 0.125 * flames), 0.18); }

void VkrFire::stop_player_sound(const std::string& name) {
  auto it = sound_handles_.find(name);
  if (it == sound_handles_.end()) return;
  game_.server().screens().stop_sound(it->second);
  sound_handles_.erase(it);
}

void VkrFire::update_player_sound(engine::Player& player) {
  engine::Server& s = game_.server();
  const engine::v3i centre = engine::cell_of(player.get_pos());
  const engine::v3i reach{kRange, kRange, kRange};
  const auto found = s.queries().find_in_area(centre - reach, centre + reach,
                                              {vkr_fire::kFire, vkr_fire::kEternalFire});
  const int n = static_cast<int>(found.positions.size());
  // Stopping comes before the empty check so that the crackle ends once no fire is near, and
  // before the new handle overwrites the old one, whose loop could then no longer be stopped.
  stop_player_sound(player.name());
  if (n == 0) return;
  engine::v3f at = engine::v3f(found.positions.front());
  if (n > 1) {
    engine::v3i lo = found.positions.front(), hi = lo;
    for (const engine::v3i& p : found.positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The middle of the bounding box, not the average: fires at x 0, 1 and 6 give x 3.
    at = (engine::v3f(lo) + engine::v3f(hi)) * 0.5;
  }
  engine::SoundParams params;
  params.pos = at;
  params.to = player.name();
  params.distance = 32;
  params.loop = true;
  if (std::optional<int> handle =
          s.screens().play_sound(engine::SoundSpec{"fire_fire", ambience_gain(n), 1.0}, params))
    sound_handles_[player.name()] = *handle;
}

void VkrFire::ambience_step(double dtime) {
  sound_timer_ += dtime;
  if (sound_timer_ < kInterval) return;
  // The overshoot is dropped, so one very long step still causes a single round.
  sound_timer_ = 0;
  for (engine::Player* p : game_.server().players().connected_players()) update_player_sound(*p);
}

}  // namespace survival
