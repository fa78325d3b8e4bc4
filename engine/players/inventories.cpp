/*
 * Decides which inventories a player may reach, and runs the guards and notices for moving, taking
 * and putting items. A location given as text is resolved to a Place, which is then turned into
 * the live inventory. The guards and notices use the same Place to choose between the player
 * hooks, the block's definition and a standalone inventory's callbacks. The target is looked up
 * anew at each step, because a callback in between may have removed it. Discarded stacks become
 * item objects, and a change hook keeps the craft preview in step with the grid.
 */
#include "engine/players/inventories.h"

#include <algorithm>
#include <climits>

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/forms/form.h"
#include "engine/forms/form_inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/inventories_internal.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/reach.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

// The join step holds this pointer, so the object has to live as long as players can join.
Inventories::Inventories(Server& server) : server_(server) {
  // Before the new-player and join hooks, so that what they put into the grid shows.
  server_.players().add_join_step([this](Player& player) { player_joined(player); });
}

Inventories::~Inventories() = default;

// ---- Standalone inventories.

Inventory& Inventories::create_standalone_inventory(const std::string& name,
                                                    StandaloneCallbacks callbacks,
                                                    const std::string& only_for_player) {
  // A name created again keeps its inventory object (references stay valid), emptied.
  std::unique_ptr<Standalone>& slot = standalone_[name];
  if (!slot) slot = std::make_unique<Standalone>();
  slot->inventory.clear();
  // Callbacks and owner are replaced as a whole, so nothing from an earlier creation under this
  // name carries on.
  slot->callbacks = std::move(callbacks);
  slot->only_for = only_for_player;
  return slot->inventory;
}

// Null for an unknown name. Each inventory sits behind its own pointer, so the address stays good
// while others are added, until this name is removed.
Inventory* Inventories::standalone_inventory(const std::string& name) {
  auto it = standalone_.find(name);
  return it == standalone_.end() ? nullptr : &it->second->inventory;
}

bool Inventories::remove_standalone_inventory(const std::string& name) {
  return standalone_.erase(name) > 0;
}

// An inventory without a set owner is visible to everyone; an unknown name is visible to no one.
bool Inventories::standalone_visible(const std::string& name, const std::string& player) const {
  auto it = standalone_.find(name);
  return it != standalone_.end() &&
         (it->second->only_for.empty() || it->second->only_for == player);
}

// ---- Locations.

std::optional<Inventories::Place> Inventories::resolve(Player& player, const std::string& text,
                                                       std::string* why) {
  // Writes the reason only if the caller asked for one.
  auto fail = [&](const char* reason) -> std::optional<Place> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::optional<InventoryLocation> loc = InventoryLocation::parse(text);
  if (!loc) return fail("unknown inventory location");
  Place at;
  switch (loc->kind) {
    case InventoryLocation::Kind::Player:
      if (loc->name != player.name()) return fail("another player's inventory");
      [[fallthrough]];
    case InventoryLocation::Kind::CurrentPlayer:
      // A player's own name and the current-player form end up as the same location with owner
      // set, so later steps need not tell them apart.
      at.loc = InventoryLocation{};
      at.owner = &player;
      return at;
    case InventoryLocation::Kind::Block: {
      if (!server_.map().find_meta(loc->pos)) return fail("block has no inventory");
      // Two more than the reach, the same allowance check_pointed gives for objects.
      const double range = player_reach(server_, player) + 2;
      if (!(distance(player.eye_pos(), v3f(loc->pos)) <= range)) return fail("block out of reach");
      at.loc = *loc;
      return at;
    }
    case InventoryLocation::Kind::Standalone:
      // A missing inventory and one reserved for another player give the same reason, so the
      // answer does not reveal which it was.
      if (!standalone_visible(loc->name, player.name()))
        return fail("no such standalone inventory");
      at.loc = *loc;
      return at;
  }
  return fail("unknown inventory location");
}

// Looks the inventory up at the time of the call, so a block or standalone inventory that went
// away after resolve gives null instead of a stale pointer.
Inventory* Inventories::inventory_of(Place& at) {
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player: return at.owner ? &at.owner->inventory() : nullptr;
    case InventoryLocation::Kind::Block:
      // Metadata is tested for first, and meta() is called only where some exists.
      if (!server_.map().find_meta(at.loc.pos)) return nullptr;
      return &server_.map().meta(at.loc.pos)->inventory();
    case InventoryLocation::Kind::Standalone: return standalone_inventory(at.loc.name);
  }
  return nullptr;
}

// Goes through the text form so that the owner, reach and visibility checks of resolve apply here
// too.
Inventory* Inventories::accessible(Player& player, const InventoryLocation& loc, std::string* why) {
  std::optional<Place> at = resolve(player, loc.to_string(), why);
  return at ? inventory_of(*at) : nullptr;
}

std::vector<FormListRef> Inventories::shift_ring(Player& player) {
  const OpenForm* open = server_.screens().open_form(player.name());
  std::vector<FormElement> parsed;
  // With no form open, the player's inventory form supplies the rings. The parsed elements live in
  // a variable of their own because elements only refers to them.
  if (!open) parsed = parse_form(server_.screens().inventory_form_shown(player));
  const std::vector<FormElement>& elements = open ? open->elements : parsed;
  std::vector<FormListRef> ring;
  for (FormListRef ref : form_rings(elements)) {
    if (ref.location == "current_block") {
      // The current block has a meaning only for a form opened at one; otherwise the entry is left
      // out of the ring.
      if (!open || !open->block) continue;
      ref.location =
          InventoryLocation{InventoryLocation::Kind::Block, "", *open->block}.to_string();
    } else if (auto loc = InventoryLocation::parse(ref.location)) {
      // The player's own name is rewritten to the current-player form, so one inventory appears
      // under one text.
      if (loc->kind == InventoryLocation::Kind::Player && loc->name == player.name())
        loc->kind = InventoryLocation::Kind::CurrentPlayer;
      ref.location = loc->to_string();
    }
    // A location that does not parse gets here as it was written.
    ring.push_back(ref);
  }
  return ring;
}

// ---- Guards and notices.

int Inventories::player_allow(Player& player, const std::string& action,
                              const InventoryActionInfo& info) {
  const auto& hooks = server_.hooks().allow_inventory_action;
  int allowed = info.count;
  bool any = false;
  // The size is noted first, so a hook added during the round waits for the next one; the second
  // bound covers hooks removed meanwhile.
  const size_t n = hooks.size();
  for (size_t i = 0; i < n && i < hooks.size(); ++i) {
    // Copied because the list may be reallocated while the hook runs.
    auto hook = hooks[i];
    if (!hook) continue;
    int r = hook(player, action, player.inventory(), info);
    // The first answer replaces the requested count, even with a larger number, and later ones can
    // only lower it. For a count of 10, answers of 99 and 5 give 5, while 99 alone gives 99.
    allowed = any ? std::min(allowed, r) : r;
    any = true;
  }
  return any ? allowed : info.count;
}

// Uses the same bounds and copying as player_allow, but there is no answer to combine.
void Inventories::player_notice(Player& player, const std::string& action,
                                const InventoryActionInfo& info) {
  const auto& hooks = server_.hooks().inventory_action;
  const size_t n = hooks.size();
  for (size_t i = 0; i < n && i < hooks.size(); ++i) {
    auto hook = hooks[i];
    if (hook) hook(player, action, player.inventory(), info);
  }
}

namespace {

// For moves within one inventory, so the from and to fields are filled and list, index and stack
// keep their defaults.
InventoryActionInfo move_info(const std::string& from_list, int from_i, const std::string& to_list,
                              int to_i, int count) {
  InventoryActionInfo info;
  info.from_list = from_list;
  info.from_index = from_i;
  info.to_list = to_list;
  info.to_index = to_i;
  info.count = count;
  return info;
}

// For a single slot; the count is taken from the stack, so the two agree.
InventoryActionInfo slot_info(const std::string& list, int i, const ItemStack& stack) {
  InventoryActionInfo info;
  info.list = list;
  info.index = i;
  info.stack = stack;
  info.count = stack.get_count();
  return info;
}

}  // namespace

// Answers how many items may move. Where no guard is set, the full count is allowed; where one is,
// its answer is returned as it stands, without being limited to the count here.
int Inventories::allow_move(Place& at, Player& player, const std::string& from_list, int from_i,
                            const std::string& to_list, int to_i, int count) {
  ObjectRef who = player.weak_from_this().lock();
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player:
      return player_allow(player, "move", move_info(from_list, from_i, to_list, to_i, count));
    case InventoryLocation::Kind::Block: {
      const NodeDef* def = server_.registry().block(server_.map().get_block(at.loc.pos).name);
      if (!def || !def->allow_move) return count;
      // The guard is copied so that it stays alive if it causes its own definition to change.
      auto guard = def->allow_move;
      return guard(at.loc.pos, from_list, from_i, to_list, to_i, count, who);
    }
    case InventoryLocation::Kind::Standalone: {
      auto it = standalone_.find(at.loc.name);
      // A standalone inventory removed since the location was resolved has no guard left, so it is
      // treated like one without a guard.
      if (it == standalone_.end() || !it->second->callbacks.allow_move) return count;
      auto guard = it->second->callbacks.allow_move;
      return guard(it->second->inventory, from_list, from_i, to_list, to_i, count, who);
    }
  }
  return 0;
}

// Works as allow_move does, with the stack's own count as the answer where no guard is set.
int Inventories::allow_take(Place& at, Player& player, const std::string& list, int i,
                            const ItemStack& stack) {
  ObjectRef who = player.weak_from_this().lock();
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player:
      return player_allow(player, "take", slot_info(list, i, stack));
    case InventoryLocation::Kind::Block: {
      const NodeDef* def = server_.registry().block(server_.map().get_block(at.loc.pos).name);
      if (!def || !def->allow_take) return stack.get_count();
      auto guard = def->allow_take;
      return guard(at.loc.pos, list, i, stack, who);
    }
    case InventoryLocation::Kind::Standalone: {
      auto it = standalone_.find(at.loc.name);
      if (it == standalone_.end() || !it->second->callbacks.allow_take) return stack.get_count();
      auto guard = it->second->callbacks.allow_take;
      return guard(it->second->inventory, list, i, stack, who);
    }
  }
  return 0;
}

// The counterpart of allow_take for the receiving side; the stack is the one about to be put into
// slot i.
int Inventories::allow_put(Place& at, Player& player, const std::string& list, int i,
                           const ItemStack& stack) {
  ObjectRef who = player.weak_from_this().lock();
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player:
      return player_allow(player, "put", slot_info(list, i, stack));
    case InventoryLocation::Kind::Block: {
      const NodeDef* def = server_.registry().block(server_.map().get_block(at.loc.pos).name);
      if (!def || !def->allow_put) return stack.get_count();
      auto guard = def->allow_put;
      return guard(at.loc.pos, list, i, stack, who);
    }
    case InventoryLocation::Kind::Standalone: {
      auto it = standalone_.find(at.loc.name);
      if (it == standalone_.end() || !it->second->callbacks.allow_put) return stack.get_count();
      auto guard = it->second->callbacks.allow_put;
      return guard(it->second->inventory, list, i, stack, who);
    }
  }
  return 0;
}

// Picks its target as allow_move does, but a missing callback or inventory simply means there is
// nobody to tell.
void Inventories::notice_move(Place& at, Player& player, const std::string& from_list, int from_i,
                              const std::string& to_list, int to_i, int count) {
  ObjectRef who = player.weak_from_this().lock();
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player:
      player_notice(player, "move", move_info(from_list, from_i, to_list, to_i, count));
      return;
    case InventoryLocation::Kind::Block: {
      const NodeDef* def = server_.registry().block(server_.map().get_block(at.loc.pos).name);
      if (!def || !def->on_move) return;
      auto notice = def->on_move;
      notice(at.loc.pos, from_list, from_i, to_list, to_i, count, who);
      return;
    }
    case InventoryLocation::Kind::Standalone: {
      auto it = standalone_.find(at.loc.name);
      if (it == standalone_.end() || !it->second->callbacks.on_move) return;
      auto notice = it->second->callbacks.on_move;
      notice(it->second->inventory, from_list, from_i, to_list, to_i, count, who);
      return;
    }
  }
}

// Here stack is passed to the callback as given, so the caller decides what is reported as taken.
void Inventories::notice_take(Place& at, Player& player, const std::string& list, int i,
                              const ItemStack& stack) {
  ObjectRef who = player.weak_from_this().lock();
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player:
      player_notice(player, "take", slot_info(list, i, stack));
      return;
    case InventoryLocation::Kind::Block: {
      const NodeDef* def = server_.registry().block(server_.map().get_block(at.loc.pos).name);
      if (!def || !def->on_take) return;
      auto notice = def->on_take;
      notice(at.loc.pos, list, i, stack, who);
      return;
    }
    case InventoryLocation::Kind::Standalone: {
      auto it = standalone_.find(at.loc.name);
      if (it == standalone_.end() || !it->second->callbacks.on_take) return;
      auto notice = it->second->callbacks.on_take;
      notice(it->second->inventory, list, i, stack, who);
      return;
    }
  }
}

void Inventories::notice_put(Place& at, Player& player, const std::string& list, int i,
                             const ItemStack& stack) {
  // The acting player is handed over as a shared handle, which is null if no shared pointer owns
  // the player.
  ObjectRef who = player.weak_from_this().lock();
  switch (at.loc.kind) {
    case InventoryLocation::Kind::CurrentPlayer:
    case InventoryLocation::Kind::Player:
      player_notice(player, "put", slot_info(list, i, stack));
      return;
    case InventoryLocation::Kind::Block: {
      const NodeDef* def = server_.registry().block(server_.map().get_block(at.loc.pos).name);
      if (!def || !def->on_put) return;
      auto notice = def->on_put;
      notice(at.loc.pos, list, i, stack, who);
      return;
    }
    case InventoryLocation::Kind::Standalone: {
      auto it = standalone_.find(at.loc.name);
      if (it == standalone_.end() || !it->second->callbacks.on_put) return;
      auto notice = it->second->callbacks.on_put;
      notice(it->second->inventory, list, i, stack, who);
      return;
    }
  }
}

// ---- Discarding and the craft preview.

ItemStack Inventories::default_discard(ItemStack stack, const ObjectRef& dropper, v3f pos) {
  if (stack.is_empty()) return ItemStack();
  // The dropper's position wins over pos, which serves only when there is no dropper. The item
  // appears 1.2 above it.
  v3f at = (dropper ? dropper->get_pos() : pos) + v3f{0, 1.2, 0};
  ObjectRef item = server_.entities().spawn_item(at, stack);
  if (!item) {
    server_.engine_log(LogLevel::Warning, "could not drop " + stack.to_string());
    // The whole stack is handed back so that the caller can keep it; an empty result means that
    // everything was dropped.
    return stack;
  }
  v3f look;
  // A player throws along the full look direction, up or down included; other objects have only
  // their yaw to give one.
  if (Player* p = player_of(dropper))
    look = p->look_dir();
  else if (dropper)
    look = yaw_to_dir(dropper->yaw());
  item->set_velocity(look * 3.0);
  return ItemStack();
}

void Inventories::player_joined(Player& player) {
  // The hook captures the server and not this, so it does not depend on this object once it is
  // set.
  Server& server = server_;
  // The hook lives in the player's inventory; through the handle it never reaches a
  // player that is gone, even from a copy of the inventory.
  std::weak_ptr<Object> weak = player.weak_from_this();
  // Set only when no shared pointer owns the player, as the weak handle could then never be
  // locked. In that case the hook uses the plain pointer, and the player must outlive the
  // inventory that holds it.
  Player* unshared = weak.expired() ? &player : nullptr;
  player.inventory().set_on_change([&server, weak, unshared](const std::string& list) {
    // Changes to other named lists cannot affect the preview; a change reported without a list
    // name is let through.
    if (list != "craft" && !list.empty()) return;
    std::shared_ptr<Object> obj = weak.lock();
    Player* p = obj ? obj->as_player() : unshared;
    if (p && p->is_valid()) server.crafting().update_preview(*p);
  });
  // The hook reacts only to later changes, so the grid the player joined with is worked out once
  // here.
  server_.crafting().update_preview(player);
}

}  // namespace engine
