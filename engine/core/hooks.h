// The server's callback registries: join, leave, shutdown, all-loaded, death, respawn,
// health, punch, dig, place, craft, eat, inventory, form, generation and status hooks.
// Each list runs in registration order.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace engine {

class Inventory;
struct HpReason;

// Describes an inventory action on a player's own lists.
struct InventoryActionInfo {
  std::string from_list, to_list, list;
  int from_index = -1, to_index = -1, index = -1;
  int count = 0;
  ItemStack stack;
};

struct Hooks {
  std::vector<std::function<void(Player&)>> new_player;
  // last login time absent at the first join
  std::vector<std::function<void(Player&, std::optional<double> last_login)>> join;
  std::vector<std::function<void(Player&, bool timed_out)>> leave;
  std::vector<std::function<void()>> shutdown;
  std::vector<std::function<void()>> all_loaded;

  std::vector<std::function<void(Player&, const HpReason&)>> player_death;
  // true: the hook placed the player
  std::vector<std::function<bool(Player&)>> respawn;
  // Health-change filters run first, each on the previous result; 0 ends the change.
  std::vector<std::function<double(Player&, double change, const HpReason&)>> health_filter;
  std::vector<std::function<void(Player&, double change, const HpReason&)>> health_change;
  // true cancels the punch
  std::vector<std::function<bool(Player& victim, const ObjectRef& puncher, double t,
                                 const ToolProfile&, v3f dir, double damage)>>
      punch_player;

  std::vector<std::function<void(v3i, const Node&, const ObjectRef& digger)>> dig_block;
  // true keeps the stack
  std::vector<std::function<bool(v3i, const Node& placed, const ObjectRef& placer, const Node& old,
                                 const ItemStack&, const PointedThing&)>>
      place_block;
  std::vector<std::function<void(v3i, const Node&, const ObjectRef& puncher, const PointedThing&)>>
      punch_block;

  // A returned stack replaces the result.
  std::vector<std::function<std::optional<ItemStack>(
      const ItemStack&result, Player&, const std::vector<ItemStack>&old_grid, Inventory&craft_inv)>>
      craft, craft_preview;
  // A returned stack ends eating with that result.
  std::vector<std::function<std::optional<ItemStack>(
      double hp_change, const std::string& replace_with, const ItemStack& before,
      const ItemStack& after, const ObjectRef& user, const PointedThing&)>>
      eat;

  // Player inventory guards (smallest result wins) and notices; action "move", "put", "take".
  std::vector<std::function<int(Player&, const std::string& action, Inventory&,
                                const InventoryActionInfo&)>>
      allow_inventory_action;
  std::vector<std::function<void(Player&, const std::string& action, Inventory&,
                                 const InventoryActionInfo&)>>
      inventory_action;

  std::vector<std::function<void(Player&, const std::string& form_name, const Fields&)>>
      form_submit;
  std::vector<std::function<void(v3i, const std::string& name)>> protection_violation;
  // Map generation: lowest and highest corner of the chunk, chunk seed.
  std::vector<std::function<void(v3i minp, v3i maxp, uint32_t chunk_seed)>> generated;
  // A player's status as text ("hunger 18 of 20"): each hook adds the lines of its own
  // values, which the console's status request prints after the platform's.
  std::vector<std::function<void(Player&, std::vector<std::string>& lines)>> player_status;
};

}  // namespace engine
