// The player-effects loader and its per-step callback: the jump test every step and the
// effects pass every 0.5 s, reading the surroundings record.
#include "survival/PLAYER/vkr_playerplus/vkr_playerplus.h"

#include <cmath>

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/PLAYER/vkr_playerinfo/vkr_playerinfo.h"
#include "survival/game.h"

namespace survival {

namespace {

const engine::NodeDef* def_of(Game& game, const std::string& name) {
  return game.server().registry().block(name);
}

int group_of(Game& game, const std::string& name, const char* group) {
  const engine::NodeDef* d = def_of(game, name);
  return d ? d->group(group) : 0;
}

}  // namespace

VkrPlayerplus::VkrPlayerplus(Game& game)
    : game_(game), tr_(game.server().translator("vkr_playerplus")) {
  // Looks the player up by name at each call, so an offline name gives false and no player pointer
  // is kept.
  is_sprinting = [&game](const std::string& name) {
    engine::Player* p = game.server().players().player(name);
    return p && p->controls().aux1 && p->controls().up;
  };
}

void VkrPlayerplus::step(double dtime) {
  if (!game_.vkr_playerinfo) return;
  time_sum_ += dtime;
  const bool run_pass = time_sum_ >= kPassInterval;
  // Reset to 0, not reduced by the interval: a 0.7 s step gives one pass and the extra 0.2 s is
  // dropped.
  if (run_pass) time_sum_ = 0;
  for (engine::Player* p : game_.server().players().connected_players()) {
    if (!p->is_valid()) continue;
    const PlayerInfo* info = game_.vkr_playerinfo->get(p->name());
    Effects& e = effects[p->name()];
    if (!info) continue;
    jump_check(*p, e, *info, dtime);
    if (run_pass && info->filled()) pass(*p, e, *info);
  }
}

void VkrPlayerplus::jump_check(engine::Player& p, Effects& e, const PlayerInfo& info,
                               double dtime) {
  // A held jump key counts again once the cooldown runs out: with 0.1 s steps, 0.45 falls to 0.05
  // after four steps and below 0 on the fifth, which charges again.
  if (e.jump_cooldown > 0) e.jump_cooldown -= dtime;
  if (!p.controls().jump || e.jump_cooldown > 0 || !info.filled()) return;
  const engine::NodeDef* feet = def_of(game_, info.node_feet);
  const engine::NodeDef* stand = def_of(game_, info.node_stand);
  const engine::NodeDef* below = def_of(game_, info.node_stand_below);
  auto liquid = [](const engine::NodeDef* d) { return d && d->group("liquid") != 0; };
  auto climbable = [](const engine::NodeDef* d) { return d && d->climbable; };
  auto firm = [](const engine::NodeDef* d) { return d && d->blocks_movement; };
  auto no_jump = [](const engine::NodeDef* d) { return d && d->group("disable_jump") != 0; };
  if (liquid(feet) || liquid(stand) || climbable(feet) || climbable(stand)) return;
  // Firm ground 0.1 or 1.1 below the recorded position is enough, so a player who has just left
  // the floor still counts.
  if (!firm(stand) && !firm(below)) return;
  if (no_jump(stand) || no_jump(below)) return;
  if (game_.vkr_hunger) {
    // Calling an empty std::function throws, so an unset predicate counts as not sprinting.
    const bool sprinting = is_sprinting && is_sprinting(p.name());
    game_.vkr_hunger->exhaust(p.name(),
                              sprinting ? VkrHunger::EXHAUST_SPRINT_JUMP : VkrHunger::EXHAUST_JUMP);
  }
  e.jump_cooldown = kJumpCooldown;
}

// swimming() needs last_pos from the pass before, so it is overwritten only at the end. It is
// stored on dry passes too, so a new swim is measured from the previous pass and not from the last
// time in liquid.
void VkrPlayerplus::pass(engine::Player& p, Effects& e, const PlayerInfo& info) {
  soul_sand(p, info);
  suffocation(p, info);
  cactus(p);
  swimming(p, e, info);
  bubbles(p, info);
  barrier_markers(p);
  e.last_pos = p.get_pos();
}

void VkrPlayerplus::swimming(engine::Player& p, Effects& e, const PlayerInfo& info) {
  const bool in_liquid = group_of(game_, info.node_feet, "liquid") != 0 ||
                         group_of(game_, info.node_stand, "liquid") != 0;
  if (!in_liquid || !e.last_pos) return;
  // Whole blocks are charged and the fraction is carried over: 2.5 blocks charge 2 and leave 0.5,
  // so slow swimming still adds up.
  e.swim_distance += engine::distance(p.get_pos(), *e.last_pos);
  if (e.swim_distance < 1) return;
  const double whole = std::floor(e.swim_distance);
  e.swim_distance -= whole;
  if (game_.vkr_hunger) game_.vkr_hunger->exhaust(p.name(), VkrHunger::EXHAUST_SWIM * whole);
}

// The hooks and the step callback keep a reference to the object owned by game.vkr_playerplus, so
// it must not be replaced or destroyed while they can still run. Join starts a fresh entry with no
// last position, so a change of place between sessions is not charged as swimming.
void load_vkr_playerplus(Game& game) {
  engine::Server& server = game.server();
  game.vkr_playerplus = std::make_unique<VkrPlayerplus>(game);
  VkrPlayerplus& pp = *game.vkr_playerplus;
  server.hooks().join.push_back([&pp](engine::Player& p, std::optional<double>) {
    pp.effects[p.name()] = VkrPlayerplus::Effects{};
  });
  server.hooks().leave.push_back([&pp](engine::Player& p, bool) { pp.effects.erase(p.name()); });
  server.scheduler().on_step([&pp](double dtime) { pp.step(dtime); });
}

}  // namespace survival
