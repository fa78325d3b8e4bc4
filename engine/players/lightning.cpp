/*
 * Produces lightning strikes, either on request or from a countdown that step reduces. A strike
 * picks its position if none is given, is logged with the game time, plays a sound and then runs
 * the callbacks. Automatic strikes take the same path, with a new delay drawn after each attempt.
 */
#include "engine/players/lightning.h"

#include <cmath>

#include "engine/map/map.h"
#include "engine/players/hook_run.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr int kStrikeOffset = 30;
constexpr int kScanAbove = 30;
constexpr int kScanBelow = 30;

}  // namespace

void Lightning::draw_next() { until_next_ = static_cast<double>(server_.random().next_int(5, 20)); }

void Lightning::set_auto_strikes(bool on) {
  // Switching on while already on keeps the running countdown.
  if (on && !auto_) draw_next();
  auto_ = on;
}

std::optional<double> Lightning::next_strike_in() const {
  if (!auto_) return std::nullopt;
  return until_next_;
}

std::optional<v3f> Lightning::strike(std::optional<v3f> pos) {
  if (pos && !(std::isfinite(pos->x) && std::isfinite(pos->y) && std::isfinite(pos->z))) {
    server_.engine_log(LogLevel::Warning, "lightning: a strike needs a finite position");
    return std::nullopt;
  }
  if (!pos) {
    auto players = server_.players().connected_players();
    if (players.empty()) return std::nullopt;
    Pcg32& rng = server_.random();
    const auto& player = players[rng.next_int(0, static_cast<int64_t>(players.size()) - 1)];
    v3i base = cell_of(player->get_pos());
    int32_t x = base.x + static_cast<int32_t>(rng.next_int(-kStrikeOffset, kStrikeOffset));
    int32_t z = base.z + static_cast<int32_t>(rng.next_int(-kStrikeOffset, kStrikeOffset));
    // Scans from the top, so the highest block in range is hit: for a base height of 10 it goes
    // from 40 down to -20.
    for (int32_t y = base.y + kScanAbove; y >= base.y - kScanBelow; --y) {
      Node node = server_.map().get_block({x, y, z});
      if (node.name != "air" && node.name != "ignore") {
        pos = v3f(v3i{x, y, z});
        break;
      }
    }
    if (!pos) return std::nullopt;
  }
  strikes_.push(StrikeEvent{*pos, server_.clock().game_time_precise()});
  SoundParams where;
  where.pos = *pos;
  where.distance = 500;
  server_.screens().play_sound(SoundSpec{"engine_lightning", 10, 1}, where);
  run_each(callbacks_, *pos);
  return pos;
}

void Lightning::step(double dtime) {
  if (!auto_) return;
  until_next_ -= dtime;
  if (until_next_ > 0) return;
  // If no position is found nothing strikes, yet a new delay is still drawn. A long step causes
  // one attempt at most, as overshoot is not carried over.
  strike();
  draw_next();
}

}  // namespace engine
