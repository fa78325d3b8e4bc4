// The shared toolbox of the survival game: pillar placement along the clicked face's axis,
// place handlers for plants made from a placement rule, one-item transfers between
// container blocks steered by their `container` group, the hooks told of direct damage to a
// player; and the load-time report of a package.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/value.h"

namespace engine {
class Inventory;
class Player;
class Server;
}  // namespace engine

namespace survival {

class Game;

// What a plant's placement rule answers. Only `allow` exactly true places the plant; false,
// nil, a text or any other value refuses. `state` is the state byte to place it with
// (absent: the block's own placement rule chooses).
struct PlantVerdict {
  engine::Value allow;
  std::optional<uint8_t> state;
};
// A plant's placement rule, called with the plant's cell, the pointed block and the stack.
using PlantCondition = std::function<PlantVerdict(engine::v3i pos, const engine::Node& pointed_node,
                                                  const engine::ItemStack& stack)>;

// Whether a stack may be taken for a transfer; called with the stack, the source inventory
// and list, and the destination inventory (null when there is none) and list.
using TransferCondition =
    std::function<bool(const engine::ItemStack& stack, const engine::Inventory& src_inventory,
                       const std::string& src_list, const engine::Inventory* dst_inventory,
                       const std::string& dst_list)>;

// Slot numbers of this interface count from 1; this one stands for the first suitable slot.
inline constexpr int kFirstSuitableSlot = -1;

// The three state bytes of a pillar-like block (facing mode): upright, lying along z, along x.
inline constexpr uint8_t kPillarUpright = 0;
inline constexpr uint8_t kPillarAlongZ = 6;
inline constexpr uint8_t kPillarAlongX = 12;

class VkrUtil {
 public:
  explicit VkrUtil(Game& game) : game_(game) {}

  // ---- Pillar placement.
  // The place handler of pillar-like blocks: places as rotate_axis_and_place with endless
  // stacks in creative mode and the wall rule inverted while the placer sneaks; gives back
  // the stack, one item less when one was used up.
  engine::ItemStack rotate_axis(engine::ItemStack stack, const engine::ObjectRef& placer,
                                const engine::PointedThing& pointed);
  // rotate_axis as a definition's place handler.
  engine::OnPlace rotate_axis_handler();
  // Sets the block named like the stack's item in the clicked face's cell (or the pointed
  // cell when that is replaceable), lying along the face's axis. A pointed block with a
  // right-click handler has only that handler run, sneaking or not. Gives the stack with one
  // item less after a placement without endless stacks; nothing in every other case.
  std::optional<engine::ItemStack> rotate_axis_and_place(engine::ItemStack stack,
                                                         const engine::ObjectRef& placer,
                                                         const engine::PointedThing& pointed,
                                                         bool infinitestacks = false,
                                                         bool invert_wall = false);

  // ---- Plant placement.
  // A place handler that asks `condition` for the plant's cell and places through the
  // platform's place procedure with the item's place sound.
  engine::OnPlace generate_on_place_plant_function(PlantCondition condition);

  // ---- Container transfer.
  // The other half of a large chest whose half at pos has this facing: `side` "right" for a
  // right half, anything else for a left half. Absent for a facing outside 0 to 3. Reads no block.
  static std::optional<engine::v3i> get_double_container_neighbor_pos(engine::v3i pos, int facing,
                                                                      std::string_view side);
  // The first slot (from 1) of the source list holding a stack for which the condition holds
  // (any non-empty stack without one). Absent when none does or the list does not exist.
  static std::optional<int> get_eligible_transfer_item_slot(
      const engine::Inventory& src_inventory, const std::string& src_list,
      const engine::Inventory* dst_inventory, const std::string& dst_list,
      const TransferCondition& condition = nullptr);
  // The first non-empty slot (from 1) of the list, or absent.
  static std::optional<int> get_first_occupied_inventory_slot(const engine::Inventory& inventory,
                                                              const std::string& list);
  // Moves one item (with its wear and metadata) of the source slot (kFirstSuitableSlot: the
  // first non-empty one) into the destination list. False, changing nothing, when the slot
  // is empty or the destination has no room.
  bool move_item(engine::Inventory& source_inventory, const std::string& source_list,
                 int source_stack_id, engine::Inventory& destination_inventory,
                 const std::string& destination_list);
  // Moves one item from the container block at source_pos into the one at destination_pos;
  // absent lists follow the blocks' `container` values. True when one item moved.
  bool move_item_container(engine::v3i source_pos, engine::v3i destination_pos,
                           std::optional<std::string> source_list = std::nullopt,
                           int source_stack_id = kFirstSuitableSlot,
                           std::optional<std::string> destination_list = std::nullopt);
  // Whether one such item burns in a furnace (its fuel recipe has a burn time).
  bool is_fuel(const engine::ItemStack& stack) const;
  bool is_fuel(std::string_view item_string) const;

  // ---- Direct damage.
  // A package that lowers a player's health itself calls player_damage first, with the text
  // of a death by that change; it runs the hooks in the order added. The death messages,
  // which load after many of the packages that hurt players, add their direct damage rule
  // (`vkr_death_messages.player_damage`) here.
  using PlayerDamageHook = std::function<void(engine::Player& player, const std::string& message)>;
  void register_on_player_damage(PlayerDamageHook hook) {
    player_damage_hooks_.push_back(std::move(hook));
  }
  void player_damage(engine::Player& player, const std::string& message) const {
    for (const PlayerDamageHook& hook : player_damage_hooks_) hook(player, message);
  }

 private:
  Game& game_;
  std::vector<PlayerDamageHook> player_damage_hooks_;
};

// The load report of a package: the processor time from the start of its loading, as the
// line "[MOD] <package> loaded in <seconds, four decimals> s".
class LoadTimer {
 public:
  // Starts timing now, on the server's processor clock.
  explicit LoadTimer(engine::Server& server);
  // The report line of the processor seconds since the start.
  std::string line(std::string_view package) const;

 private:
  engine::Server& server_;
  double start_;
};

// Creates `game.vkr_util`.
void load_vkr_util(Game& game);

}  // namespace survival
