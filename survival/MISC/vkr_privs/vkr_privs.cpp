/*
 * Registers the privilege named by kMaphack with a translated description and leaves the other
 * fields of its definition at their defaults.
 */
#include "survival/MISC/vkr_privs/vkr_privs.h"

#include "engine/core/text.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

void load_vkr_privs(Game& game) {
  engine::Server& s = game.server();
  engine::PrivilegeDef def;
  def.description = s.translator("vkr_privs")(
      "Can place and use advanced blocks like mob spawners, command blocks and barriers.");
  s.commands().register_privilege(kMaphack, def);
}

}  // namespace survival
