// Refusing a player's request: the "verbose" log line and the player's last refusal.
#pragma once

#include <string_view>

namespace engine {

class Server;
class Player;

// Logs "[engine] <player> <request> refused: <reason>" at "verbose", sets the player's
// last_refusal() to the reason and returns false, so a check reads
// `if (bad) return refuse(server, player, "select_slot", "slot out of range");`.
bool refuse(Server& server, Player& player, std::string_view request, std::string_view reason);

}  // namespace engine
