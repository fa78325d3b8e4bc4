// The world spawn: the setting `static_spawnpoint`, else a random walk over map columns
// asking the map generator for a spawn level, whose first find is kept for the server run.
#include <string>

#include "engine/core/pos_text.h"
#include "engine/core/random.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"
#include "survival/game.h"

namespace survival {

namespace {

// Picks the world spawn from three sources in turn: the setting, the position kept in cached_, and
// a random walk over columns. The walk draws from the server's shared random generator, and its
// first find fills cached_, which later calls and the respawn log line read.
constexpr int kStartRange = 16;
constexpr int kStepRange = 64;
constexpr int kStartHeight = 8;

engine::v3f as_v3f(const std::array<double, 3>& p) { return {p[0], p[1], p[2]}; }

}  // namespace

engine::v3f VkrSpawn::get_world_spawn_pos() {
  engine::Server& s = game_.server();
  // Read on every call, so a changed setting wins even over a cached find; text that is no
  // position, such as "north", falls through.
  if (std::optional<std::string> text = s.settings().get("static_spawnpoint"))
    if (std::optional<std::array<double, 3>> p = engine::text_to_pos(*text)) return as_v3f(*p);
  if (cached_) return *cached_;
  engine::Pcg32& random = s.random();
  int64_t x = random.next(-kStartRange, kStartRange);
  int64_t z = random.next(-kStartRange, kStartRange);
  for (int probe = 0; probe < kSearchProbes; ++probe) {
    if (std::optional<int> level =
            s.players().spawn_level(static_cast<int>(x), static_cast<int>(z))) {
      // Set before the log line, which reads it back.
      cached_ =
          engine::v3f{static_cast<double>(x), static_cast<double>(*level), static_cast<double>(z)};
      s.log().action("[vkr_spawn] Dynamic world spawn determined to be " +
                     engine::pos_to_text({cached_->x, cached_->y, cached_->z}));
      return *cached_;
    }
    // Steps add up from the last column, so 31 steps keep probe 32 within 16 + 31 * 64 = 2000 of
    // the origin on each axis.
    x += random.next(-kStepRange, kStepRange);
    z += random.next(-kStepRange, kStepRange);
  }
  s.log().action("[vkr_spawn] Failed to determine dynamic world spawn!");
  // Drawn afresh, not taken from where the walk ended, and left out of cached_ so that the next
  // call searches again.
  const double fx = static_cast<double>(random.next(-kStartRange, kStartRange));
  const double fz = static_cast<double>(random.next(-kStartRange, kStartRange));
  return {fx, kStartHeight, fz};
}

}  // namespace survival
