/*
 * Resolves a player's reach through a chain of fallbacks, where the first item found with a range
 * of its own ends the search.
 */
#include "engine/players/reach.h"

#include <optional>
#include <string>

#include "engine/players/player.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Absent both for an unregistered name and for an item without a range, so either case falls
// through to the next candidate.
std::optional<double> range_of(const Registry& reg, const std::string& name) {
  const ItemDef* def = reg.item(name);
  if (!def) return std::nullopt;
  return def->range;
}

}  // namespace

double player_reach(Server& server, const Player& player) {
  const Registry& reg = server.registry();
  ItemStack wield = player.wielded();
  if (!wield.is_empty())
    if (auto r = range_of(reg, wield.get_name())) return *r;
  ItemStack hand = player.inventory().get_stack("hand", 0);
  if (!hand.is_empty())
    if (auto r = range_of(reg, hand.get_name())) return *r;
  if (auto r = range_of(reg, "")) return *r;
  return 4;
}

}  // namespace engine
