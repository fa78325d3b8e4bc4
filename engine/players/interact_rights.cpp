/*
 * Gives the first reason that bars a player from interacting, testing presence, then life, then
 * the privilege, or nothing when all three pass.
 */
#include "engine/players/interact_rights.h"

#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"

namespace engine {

std::optional<std::string> interaction_refusal(Server& server, const Player& player) {
  if (!player.is_valid()) return "player has left";
  if (player.is_dead()) return "player is dead";
  if (!server.commands().has_priv(player.name(), "interact")) return "missing privilege interact";
  return std::nullopt;
}

}  // namespace engine
