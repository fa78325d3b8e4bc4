// The active area: the loaded sections near connected players plus the areas forced
// active, with the catch-up of sections that join it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Server;

class ActiveArea {
 public:
  explicit ActiveArea(Server& server) : server_(server) {}

  // Forces the sections covering the cell box p1..p2 (either corner order) active (the
  // server loads or generates them each step); unforce_active releases them. A box over
  // 100,000 sections is refused.
  bool force_active(v3i p1, v3i p2);
  void unforce_active(v3i p1, v3i p2);
  const std::set<v3i>& forced() const { return forced_; }
  // Changes whenever the forced set changes.
  uint64_t forced_version() const { return forced_version_; }

  // The server loop, after the clock advanced by dtime: recomputes the set. Sections that
  // joined get their block timers' catch-up from the map (the time they were inactive or
  // stored is added to each timer's elapsed time) and their timed-rule catch-up.
  void update(double dtime);

  bool is_active(v3i section) const { return active_.count(section) > 0; }
  // (z, y, x) key order.
  const std::set<v3i>& sections() const { return active_; }
  const std::vector<v3i>& section_list() const { return active_list_; }
  // Changes whenever the set changes: what was worked out from it still holds while it
  // keeps its value.
  uint64_t version() const { return version_; }
  // The positions of the connected players in join order, read when needed (installed by
  // the host; without it there are no players).
  void set_player_positions(std::function<std::vector<v3f>()> fn) {
    player_positions_ = std::move(fn);
  }
  // The sections of the connected players, in join order.
  std::vector<v3i> player_sections() const;
  // active_block_range (sections, Chebyshev distance).
  int range() const;

  // What the server loop last loaded the keep ranges for (player sections, keep range,
  // the forced set's and the map's versions); empty when something could not be loaded.
  struct KeepInputs {
    std::vector<v3i> centres;
    int keep = 0;
    uint64_t forced = 0, sections = 0;
    bool operator==(const KeepInputs&) const = default;
  };
  std::optional<KeepInputs>& keep_loaded_for() { return keep_loaded_for_; }

 private:
  Server& server_;
  std::function<std::vector<v3f>()> player_positions_;
  std::set<v3i> forced_;
  uint64_t forced_version_ = 0;
  // What the set was last computed from: the player sections, the range, the forced set's
  // and the map's section versions. While they stay the same the set stays the same.
  struct Inputs {
    std::vector<v3i> centres;
    int range = -1;
    uint64_t forced = 0, sections = 0;
    bool operator==(const Inputs&) const = default;
  };
  std::optional<Inputs> computed_from_;
  std::optional<KeepInputs> keep_loaded_for_;
  std::set<v3i> active_;
  std::vector<v3i> active_list_;
  uint64_t version_ = 0;
};

}  // namespace engine
