// A player's punch of an object: the punch time since the player's previous punch and
// the wield's tool profile.
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"

namespace engine {

namespace {
// The punch time of a player's first punch of an object.
constexpr double kFirstPunchTime = 1e6;
// Player::last_punch_time starts far below this: no punch yet.
constexpr double kNeverPunched = -1e8;
}  // namespace

void Interact::punch_object(Player& player, const ObjectRef& target) {
  if (!target || !target->is_valid()) return;
  const double now = server_.clock().game_time_precise();
  const double t =
      player.last_punch_time < kNeverPunched ? kFirstPunchTime : now - player.last_punch_time;
  player.last_punch_time = now;
  const ToolProfile profile = tool_profile_of(player.wielded(), player);
  const v3f dir = (target->get_pos() - player.get_pos()).normalize();
  target->punch(ref_of(player), t, profile, dir);
}

}  // namespace engine
