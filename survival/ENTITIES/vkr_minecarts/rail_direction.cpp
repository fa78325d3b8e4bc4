// The rail-direction functions: which way the track leads from a cell, read from the rails
// of one rail type around it.
#include <cmath>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/game.h"

namespace survival {

bool VkrMinecarts::is_rail(engine::v3i pos, std::optional<int> railtype) const {
  engine::Server& s = game_.server();
  const engine::NodeDef* def = s.registry().block(s.map().get_block(pos).name);
  if (!def || def->group("rail") == 0) return false;
  return !railtype || def->group("connect_to_raillike") == *railtype;
}

engine::v3f VkrMinecarts::velocity_to_dir(engine::v3f v) {
  const double ax = std::abs(v.x), ay = std::abs(v.y), az = std::abs(v.z);
  if (ax == 0 && ay == 0 && az == 0) return {0, 0, 0};
  if (ay > ax && ay > az) return {0, static_cast<double>(get_sign(v.y)), 0};
  if (az > ax) return {0, 0, static_cast<double>(get_sign(v.z))};
  return {static_cast<double>(get_sign(v.x)), 0, 0};
}

std::pair<engine::v3f, int> VkrMinecarts::get_rail_direction(engine::v3f pos, engine::v3f dir,
                                                             const engine::Controls* ctrl,
                                                             int switch_value, int railtype) const {
  const engine::v3f none{0, 0, 0};
  const engine::v3i here = engine::cell_of(pos);
  const engine::v3i ahead{get_sign(dir.x), 0, get_sign(dir.z)};
  // Only one horizontal axis: a diagonal or vertical wish has no way along a track.
  if ((ahead.x == 0) == (ahead.z == 0) || !is_rail(here, railtype)) return {none, switch_value};
  // Left of a heading (x, z) is (-z, x): left of +Z is -X, as yaw grows towards the left.
  const engine::v3i left{-ahead.z, 0, ahead.x};
  const engine::v3i right{ahead.z, 0, -ahead.x};
  engine::v3i order[3] = {ahead, left, right};
  if (ctrl && ctrl->left) {
    order[0] = left;
    order[1] = ahead;
  } else if (ctrl && ctrl->right) {
    order[0] = right;
    order[1] = ahead;
    order[2] = left;
  }
  // A rail at the cell of `to`, level or one up or down: the vertical step, if any.
  auto rail_towards = [&](engine::v3i to) -> std::optional<int> {
    for (int dy : {0, 1, -1})
      if (is_rail(to + engine::v3i{0, dy, 0}, railtype)) return dy;
    return std::nullopt;
  };
  // Turns are taken only by a cart that comes along the track: a wish across a straight
  // track leads nowhere.
  const bool along_track = rail_towards(here - ahead).has_value();
  for (const engine::v3i& way : order) {
    if (way != ahead && !along_track) continue;
    if (std::optional<int> dy = rail_towards(here + way))
      return {engine::v3f(way) + engine::v3f{0, static_cast<double>(*dy), 0}, switch_value};
  }
  return {none, switch_value};
}

}  // namespace survival
