// Walk-over: every 0.3 s of game time the block under each living player hears of it.
#include <memory>

#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr double kWalkOverInterval = 0.3;

}  // namespace

void Screens::walk_over(Player& player, double dtime) {
  if (player.is_dead()) return;
  player.walk_over_timer += dtime;
  if (player.walk_over_timer < kWalkOverInterval) return;
  // At most one call per step, however long the step was.
  player.walk_over_timer -= kWalkOverInterval;
  if (player.walk_over_timer > kWalkOverInterval) player.walk_over_timer = kWalkOverInterval;
  v3i under = cell_of(player.get_pos() - v3f{0, 0.1, 0});
  Node node = server_.map().get_block(under);
  if (node.name == "air" || node.name == "ignore") return;
  const NodeDef* def = server_.registry().block(node.name);
  if (!def || !def->on_walk_over) return;
  auto handler = def->on_walk_over;
  std::shared_ptr<Object> keep = player.weak_from_this().lock();
  handler(under, node, keep);
}

}  // namespace engine
