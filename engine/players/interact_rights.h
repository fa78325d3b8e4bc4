// Whether a player may make interaction requests at all: alive and with `interact`.
#pragma once

#include <optional>
#include <string>

namespace engine {

class Server;
class Player;

// The reason to refuse every interaction request of the player now, or absent.
std::optional<std::string> interaction_refusal(Server& server, const Player& player);

}  // namespace engine
