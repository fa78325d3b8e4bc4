/*
 * Records a refused request in the log and on the player, passing an owned copy of the reason
 * because the view may point into a caller's temporary.
 */
#include "engine/players/refusal.h"

#include <string>

#include "engine/players/player.h"
#include "engine/server/server.h"

namespace engine {

bool refuse(Server& server, Player& player, std::string_view request, std::string_view reason) {
  server.engine_log(LogLevel::Verbose, player.name() + " " + std::string(request) +
                                           " refused: " + std::string(reason));
  player.set_last_refusal(std::string(reason));
  return false;
}

}  // namespace engine
