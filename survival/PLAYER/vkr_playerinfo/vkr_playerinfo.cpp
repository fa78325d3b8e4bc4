// The surroundings scan: the four blocks of each player's record every 0.5 s, the record
// made at join and dropped at leave.
#include "survival/PLAYER/vkr_playerinfo/vkr_playerinfo.h"

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

// Height of each recorded point above the player's position.
struct ScanRow {
  double dy;
  std::string PlayerInfo::*field;
};

const ScanRow kScanRows[] = {
    {-0.1, &PlayerInfo::node_stand},
    {-1.1, &PlayerInfo::node_stand_below},
    {0.2, &PlayerInfo::node_feet},
    {1.4, &PlayerInfo::node_head},
};

}  // namespace

const PlayerInfo* VkrPlayerinfo::get(const std::string& name) const {
  auto it = records.find(name);
  return it == records.end() ? nullptr : &it->second;
}

std::string VkrPlayerinfo::node_at(engine::v3f point) const {
  const engine::v3i cell{engine::cell_coord(point.x), engine::cell_coord(point.y),
                         engine::cell_coord(point.z)};
  std::optional<engine::Node> node = server_.map().get_block_or_absent(cell);
  // The engine's placeholders of cells not loaded and of names without definition.
  if (!node || node->name == "ignore" || node->name == "unknown" ||
      !server_.registry().block(node->name))
    return "air";
  return node->name;
}

void VkrPlayerinfo::scan() {
  for (engine::Player* p : server_.players().connected_players()) {
    if (!p->is_valid()) continue;
    PlayerInfo& rec = records[p->name()];
    const engine::v3f pos = p->get_pos();
    for (const ScanRow& row : kScanRows) rec.*row.field = node_at(pos + engine::v3f{0, row.dy, 0});
  }
}

void VkrPlayerinfo::step(double dtime) {
  time_sum_ += dtime;
  if (time_sum_ < kScanInterval) return;
  time_sum_ = 0;
  scan();
}

void load_vkr_playerinfo(Game& game) {
  engine::Server& server = game.server();
  game.vkr_playerinfo = std::make_unique<VkrPlayerinfo>(server);
  VkrPlayerinfo& info = *game.vkr_playerinfo;
  server.hooks().join.push_back(
      [&info](engine::Player& p, std::optional<double>) { info.records[p.name()] = PlayerInfo{}; });
  server.hooks().leave.push_back(
      [&info](engine::Player& p, bool) { info.records.erase(p.name()); });
  server.scheduler().on_step([&info](double dtime) { info.step(dtime); });
}

}  // namespace survival
