// Tool profiles of players: the wield's own profile, the hand fallback, dig parameters.
#include "engine/core/registry.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Null for an empty stack, an unknown item or an item without a tool. The pointer leads into the
// registry's own definition, so the callers copy the profile or use it at once.
const ToolProfile* own_profile(const Registry& reg, const ItemStack& stack) {
  if (stack.is_empty()) return nullptr;
  const ItemDef* def = reg.item(stack.get_name());
  return def && def->tool ? &*def->tool : nullptr;
}

}  // namespace

// Tries the item in the player's hand list first, then the registered bare hand, and falls back to
// a default profile.
ToolProfile Interact::hand_profile(const Player& player) const {
  const Registry& reg = server_.registry();
  if (const ToolProfile* p = own_profile(reg, player.inventory().get_stack("hand", 0))) return *p;
  if (const ItemDef* bare = reg.item(""); bare && bare->tool) return *bare->tool;
  return ToolProfile{};
}

ToolProfile Interact::tool_profile_of(const ItemStack& stack, const Player& player) const {
  if (const ToolProfile* p = own_profile(server_.registry(), stack)) return *p;
  return hand_profile(player);
}

DigParams Interact::dig_params(const Groups& groups, const ToolProfile& profile) const {
  return engine::dig_params(groups, profile);
}

PlayerDig Interact::player_dig_params(const Player& player, const Node& node) const {
  const Registry& reg = server_.registry();
  const NodeDef* def = reg.block(node.name);
  if (!def) return {};
  if (const ToolProfile* own = own_profile(reg, player.wielded())) {
    DigParams p = engine::dig_params(*def, *own);
    // The wield's profile counts only if it can dig this block; otherwise the hand decides. The
    // flag is true only when the wield itself does the digging.
    if (p.diggable) return {p, true};
  }
  return {engine::dig_params(*def, hand_profile(player)), false};
}

}  // namespace engine
