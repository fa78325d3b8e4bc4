/*
 * Turns heights into dimensions, layers and void, and watches which dimension each player is in.
 * The bounds are read from the game's VkrVars at every call. Joining records a player's dimension
 * without telling the listeners; after that, the poll run from the scheduler's step compares it
 * with the current one and calls dimension_change when they differ.
 */
#include "survival/CORE/vkr_worlds/vkr_worlds.h"

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/game.h"

namespace survival {

namespace {
constexpr double kDeadlyTolerance = 64;
constexpr double kPollInterval = 1.0;
}  // namespace

const VkrVars& VkrWorlds::vars() const { return *game_.vkr_vars; }

std::pair<std::optional<double>, std::string> VkrWorlds::y_to_layer(double y) const {
  const VkrVars& v = vars();
  // There is no upper check, so heights above mg_overworld_max are still "overworld" here,
  // although is_in_void counts them as void.
  if (y >= v.mg_overworld_min) return {y - v.mg_overworld_min, "overworld"};
  if (y >= v.mg_nether_min && y <= v.mg_nether_max) return {y - v.mg_nether_min, "nether"};
  if (y >= v.mg_end_min && y <= v.mg_end_max) return {y - v.mg_end_min, "end"};
  return {std::nullopt, "void"};
}

std::optional<double> VkrWorlds::layer_to_y(double layer, const std::string& dimension) const {
  const VkrVars& v = vars();
  if (dimension.empty() || dimension == "overworld") return layer + v.mg_overworld_min;
  if (dimension == "nether") return layer + v.mg_nether_min;
  if (dimension == "end") return layer + v.mg_end_min;
  return std::nullopt;
}

std::pair<bool, bool> VkrWorlds::is_in_void(engine::v3f pos) const {
  const VkrVars& v = vars();
  const double y = pos.y;
  // The range bounds themselves count as void here.
  const bool in_void = !(y > v.mg_overworld_min && y < v.mg_overworld_max) &&
                       !(y > v.mg_nether_min && y < v.mg_nether_max) &&
                       !(y > v.mg_end_min && y < v.mg_end_max);
  if (!in_void) return {false, false};
  bool deadly = false;
  // The branches rely on the overworld lying above the end and the end above the nether. With an
  // overworld bottom of 0, y = -64 is void but not yet deadly, and -65 is deadly. Void above the
  // overworld matches no branch and is never deadly.
  if (y < v.mg_overworld_min && y > v.mg_end_max)
    deadly = y < v.mg_overworld_min - kDeadlyTolerance;
  else if (y < v.mg_end_min && y > v.mg_nether_max)
    deadly = y < v.mg_end_min - kDeadlyTolerance && y > v.mg_nether_max + kDeadlyTolerance;
  else if (y < v.mg_nether_min)
    deadly = y < v.mg_nether_min - kDeadlyTolerance;
  return {true, deadly};
}

bool VkrWorlds::has_weather(engine::v3f pos) const {
  const VkrVars& v = vars();
  return pos.y >= v.mg_overworld_min - kDeadlyTolerance && pos.y <= v.mg_overworld_max;
}

bool VkrWorlds::compass_works(engine::v3f pos) const {
  const std::string dim = y_to_layer(pos.y).second;
  if (dim == "nether" || dim == "end") return false;
  if (dim == "overworld") return true;
  // Only "void" gets this far, so compasses still work in the 64 blocks below the overworld.
  const VkrVars& v = vars();
  return pos.y >= v.mg_overworld_min - kDeadlyTolerance && pos.y <= v.mg_overworld_max;
}

void VkrWorlds::dimension_change(engine::Player& player, const std::string& dimension) {
  // Listeners run before the record changes, so last_dimension still gives them the old dimension.
  for (const Listener& fn : registered_on_dimension_change) fn(player, dimension);
  last_[player.name()] = dimension;
}

std::optional<std::string> VkrWorlds::last_dimension(const std::string& name) const {
  auto it = last_.find(name);
  if (it == last_.end()) return std::nullopt;
  return it->second;
}

void VkrWorlds::poll(double dtime) {
  poll_sum_ += dtime;
  if (poll_sum_ < kPollInterval) return;
  for (engine::Player* p : game_.server().players().connected_players()) {
    const std::string dim = pos_to_dimension(p->get_pos());
    auto it = last_.find(p->name());
    if (it == last_.end() || it->second != dim) dimension_change(*p, dim);
  }
  // The excess is dropped, so one long step causes a single poll.
  poll_sum_ = 0;
}

void VkrWorlds::on_join(engine::Player& player) {
  last_[player.name()] = pos_to_dimension(player.get_pos());
}

void load_vkr_worlds(Game& game) {
  game.vkr_worlds = std::make_unique<VkrWorlds>(game);
  // The hooks keep this raw pointer, so the object must outlive them.
  VkrWorlds* w = game.vkr_worlds.get();
  engine::Server& s = game.server();
  s.scheduler().on_step([w](double dtime) { w->poll(dtime); });
  s.hooks().join.push_back([w](engine::Player& p, std::optional<double>) { w->on_join(p); });
}

}  // namespace survival
