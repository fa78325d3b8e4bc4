// The surroundings of every online player: the blocks at four heights, recorded every 0.5 s.
#pragma once

#include <map>
#include <string>

#include "engine/core/geometry.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival {

class Game;

// What a player stands on and in, as item names ("air" for unloaded or unknown blocks).
struct PlayerInfo {
  std::string node_stand;        // 0.1 below the player's position
  std::string node_stand_below;  // 1.1 below
  std::string node_feet;         // 0.2 above
  std::string node_head;         // 1.4 above
  // Empty until the first scan after the player joined.
  bool filled() const { return !node_stand.empty(); }
};

class VkrPlayerinfo {
 public:
  static constexpr double kScanInterval = 0.5;

  explicit VkrPlayerinfo(engine::Server& server) : server_(server) {}

  // Per player name, from join to leave.
  std::map<std::string, PlayerInfo> records;

  // The record of an online player, or nullptr.
  const PlayerInfo* get(const std::string& name) const;
  // The name of the block at a point ("air" when not loaded or without definition).
  std::string node_at(engine::v3f point) const;
  // Sets every connected player's record from the current position.
  void scan();
  // The per-step callback: a scan every 0.5 s.
  void step(double dtime);

 private:
  engine::Server& server_;
  double time_sum_ = 0;
};

void load_vkr_playerinfo(Game& game);

}  // namespace survival
