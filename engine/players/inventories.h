// Inventory locations, moves between lists with their guards and notices, standalone inventories.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/map/inventory.h"
#include "engine/players/inventory_location.h"

namespace engine {

class Server;
class Player;
struct FormListRef;
struct InventoryActionInfo;

// Guards and notices of a standalone inventory; absent guards allow everything.
struct StandaloneCallbacks {
  std::function<int(Inventory& inv, const std::string& from_list, int from_i,
                    const std::string& to_list, int to_i, int count, const ObjectRef& player)>
      allow_move;
  std::function<int(Inventory&inv, const std::string&list, int i, const ItemStack&stack,
                    const ObjectRef&player)>
      allow_put, allow_take;
  std::function<void(Inventory& inv, const std::string& from_list, int from_i,
                     const std::string& to_list, int to_i, int count, const ObjectRef& player)>
      on_move;
  std::function<void(Inventory&inv, const std::string&list, int i, const ItemStack&stack,
                     const ObjectRef&player)>
      on_put, on_take;
};

class Inventories {
 public:
  explicit Inventories(Server& server);
  ~Inventories();
  Inventories(const Inventories&) = delete;
  Inventories& operator=(const Inventories&) = delete;

  // ---- Requests (locations as text: current_player, player:<name>, block:(x,y,z),
  // standalone:<name>; indices 0-based; false = refused, nothing changed).
  // count 0 moves the whole stack.
  bool inventory_move(Player& player, const std::string& from, const std::string& from_list,
                      int from_i, const std::string& to, const std::string& to_list, int to_i,
                      int count = 0);
  bool inventory_drop(Player& player, const std::string& loc, const std::string& list, int i,
                      int count = 0);
  // Shift-click: the whole stack to the next list of the open form's ring.
  bool inventory_shift(Player& player, const std::string& loc, const std::string& list, int i);

  // The default on_discard: a dropped item at the dropper's position + (0, 1.2, 0), thrown
  // at 3 blocks/s along the look direction. Nothing comes back (unless the item could not
  // be made at all: then the whole stack does, so nothing is lost).
  ItemStack default_discard(ItemStack stack, const ObjectRef& dropper, v3f pos);

  // ---- Standalone inventories (not persisted). Creating an existing name replaces its
  // lists and callbacks (the same inventory object); a reference stays valid until the
  // inventory is removed.
  Inventory& create_standalone_inventory(const std::string& name,
                                         StandaloneCallbacks callbacks = {},
                                         const std::string& only_for_player = "");
  Inventory* standalone_inventory(const std::string& name);
  bool remove_standalone_inventory(const std::string& name);
  // Whether the standalone inventory exists and the player may see it.
  bool standalone_visible(const std::string& name, const std::string& player) const;

  // ---- Access.
  // The inventory a location names for this player, or null when it is not accessible
  // (another player's lists, a block out of range + 2 of the eye or without an
  // inventory, a standalone inventory that does not exist or is not for this player); then
  // `why`, when given, says which ("block out of reach").
  Inventory* accessible(Player& player, const InventoryLocation& loc, std::string* why = nullptr);
  // The shift-click ring of the form open for the player (the inventory form when none
  // is), with locations in their canonical spelling (current_block and the player's own
  // name resolved).
  std::vector<FormListRef> shift_ring(Player& player);

  // ---- Craft preview: installs the recomputation after every change of the `craft`
  // list and computes it now (a join step of every player object).
  void player_joined(Player& player);

 private:
  struct Standalone;
  struct Place;
  struct Guarded;
  std::optional<Place> resolve(Player& player, const std::string& text, std::string* why);
  bool may_interact(Player& player, const char* request);
  int allow_move(Place& at, Player& player, const std::string& from_list, int from_i,
                 const std::string& to_list, int to_i, int count);
  int allow_take(Place& at, Player& player, const std::string& list, int i, const ItemStack& stack);
  int allow_put(Place& at, Player& player, const std::string& list, int i, const ItemStack& stack);
  void notice_move(Place& at, Player& player, const std::string& from_list, int from_i,
                   const std::string& to_list, int to_i, int count);
  void notice_take(Place& at, Player& player, const std::string& list, int i,
                   const ItemStack& stack);
  void notice_put(Place& at, Player& player, const std::string& list, int i,
                  const ItemStack& stack);
  int player_allow(Player& player, const std::string& action, const InventoryActionInfo& info);
  void player_notice(Player& player, const std::string& action, const InventoryActionInfo& info);
  std::optional<Guarded> guard_transfer(Place& from, Place& to, Player& player,
                                        const std::string& from_list, int from_i,
                                        const std::string& to_list, int to_i,
                                        const ItemStack& moving);
  bool craft_take(Player& player, Place& to, const std::string& to_list, std::optional<int> to_i,
                  const char* request);
  Inventory* inventory_of(Place& at);

  Server& server_;
  std::map<std::string, std::unique_ptr<Standalone>> standalone_;
};

}  // namespace engine
