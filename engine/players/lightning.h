// The lightning facility: strikes on demand or at random times, each one recorded, heard
// and passed to the strike callbacks; the engine changes no block.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/defs.h"
#include "engine/players/event_log.h"

namespace engine {

class Server;

struct StrikeEvent {
  v3f pos;
  double time = 0;  // game time
};

class Lightning {
 public:
  explicit Lightning(Server& server) : server_(server) {}

  // When on, a strike every 5-20 s of game time (drawn from the general generator).
  void set_auto_strikes(bool on);
  bool auto_strikes() const { return auto_; }
  // Without a position: a random connected player, a random horizontal offset within
  // +-30 and the first non-air block scanning down from 30 above the player (to 30
  // below). No players, or nothing found: no strike (absent).
  std::optional<v3f> strike(std::optional<v3f> pos = std::nullopt);
  void on_strike(std::function<void(v3f pos)> fn) { callbacks_.push_back(std::move(fn)); }

  const EventLog<StrikeEvent>& strikes() const { return strikes_; }
  // Game seconds until the next automatic strike (absent when off).
  std::optional<double> next_strike_in() const;

  void step(double dtime);

 private:
  void draw_next();
  Server& server_;
  bool auto_ = false;
  double until_next_ = 0;
  std::vector<std::function<void(v3f)>> callbacks_;
  EventLog<StrikeEvent> strikes_{10000};
};

}  // namespace engine
