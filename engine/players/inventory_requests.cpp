// The inventory requests of a player: moving items between slots, dropping them, the
// shift-click, and taking the craft result, each through the guards and notices.
#include <algorithm>

#include "engine/core/registry.h"
#include "engine/forms/form_inventory.h"
#include "engine/players/crafting.h"
#include "engine/players/interact_rights.h"
#include "engine/players/inventories.h"
#include "engine/players/inventories_internal.h"
#include "engine/players/player.h"
#include "engine/players/refusal.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

namespace {

// This list is take-only: moves into it and drops from it are refused, and moving out of it goes
// through craft_take.
constexpr const char* kCraftResult = "craftpreview";
constexpr const char* kCraftGrid = "craft";

// A guard's answer as a count within 0 ... count.
int clamp_allowed(int r, int count) { return std::clamp(r, 0, count); }

bool is_player_list(const InventoryLocation& loc) {
  return loc.kind == InventoryLocation::Kind::CurrentPlayer;
}

// The first slot add_item would put the stack into, or -1 when there is no room.
int first_slot_for(const Registry& reg, const Inventory& inv, const std::string& list,
                   const ItemStack& stack) {
  // Two passes, so a partly filled matching stack wins over an earlier empty slot: with slot 0
  // empty and slot 1 holding 40 of the same item at a maximum of 99, the answer is 1.
  const int n = inv.get_size(list);
  for (int i = 0; i < n; ++i) {
    ItemStack s = inv.get_stack(list, i);
    if (!s.is_empty() && s.item_can_stack(stack) && s.get_count() < reg.stack_max(s)) return i;
  }
  for (int i = 0; i < n; ++i)
    if (inv.get_stack(list, i).is_empty()) return i;
  return -1;
}

}  // namespace

bool Inventories::may_interact(Player& player, const char* request) {
  if (auto why = interaction_refusal(server_, player))
    return refuse(server_, player, request, *why);
  return true;
}

// Asks the guards how much of the moving stack may pass and changes no slot itself. Within one
// inventory a single allow_move decides; between two, the smaller of the take and put answers
// counts. An answer of -1 from allow_take means the source keeps its items (endless), and from
// allow_put that the destination stores nothing (swallow). Moving 10 with take -1 and put 4 gives
// count 4, endless. No value comes back when nothing may move.
std::optional<Inventories::Guarded> Inventories::guard_transfer(
    Place& from, Place& to, Player& player, const std::string& from_list, int from_i,
    const std::string& to_list, int to_i, const ItemStack& moving) {
  const int n = moving.get_count();
  Guarded g;
  if (from.key() == to.key()) {
    // Here -1 has no special meaning: the clamp turns it into 0, which refuses the move.
    g.count = clamp_allowed(allow_move(from, player, from_list, from_i, to_list, to_i, n), n);
  } else {
    const int take = allow_take(from, player, from_list, from_i, moving);
    const int put = allow_put(to, player, to_list, to_i, moving);
    // The raw answers are tested for -1 before clamping, since clamp_allowed would turn it into 0
    // and the meaning would be lost.
    g.endless = take == -1;
    g.swallow = put == -1;
    g.count =
        std::min(g.endless ? n : clamp_allowed(take, n), g.swallow ? n : clamp_allowed(put, n));
  }
  if (g.count <= 0) return std::nullopt;
  return g;
}

// Checks the request, asks the guards, then checks that nothing shifted underneath before writing.
// It ends in one of three ways: a craft take, a full or partial move into an empty, matching or
// swallowing slot, or a swap of two whole stacks. Notices go out only after the slots are written.
bool Inventories::inventory_move(Player& player, const std::string& from,
                                 const std::string& from_list, int from_i, const std::string& to,
                                 const std::string& to_list, int to_i, int count) {
  constexpr const char* kRequest = "inventory_move";
  auto no = [&](const std::string& why) { return refuse(server_, player, kRequest, why); };
  if (!may_interact(player, kRequest)) return false;
  std::string why;
  std::optional<Place> src = resolve(player, from, &why);
  if (!src) return no(why);
  std::optional<Place> dst = resolve(player, to, &why);
  if (!dst) return no(why);
  Inventory* sinv = inventory_of(*src);
  Inventory* dinv = inventory_of(*dst);
  if (!sinv || !dinv || !sinv->has_list(from_list) || !dinv->has_list(to_list))
    return no("no such list");
  if (from_i < 0 || from_i >= sinv->get_size(from_list) || to_i < 0 ||
      to_i >= dinv->get_size(to_list))
    return no("no such slot");
  const bool same_place = src->key() == dst->key();
  // Moving a slot onto itself succeeds without asking guards or sending notices.
  if (same_place && from_list == to_list && from_i == to_i) return true;
  // Held as a copy, because it is compared with the slot again once the guards have run.
  const ItemStack source = sinv->get_stack(from_list, from_i);
  if (source.is_empty()) return no("source slot is empty");
  if (count < 0 || count > source.get_count()) return no("more items than the slot holds");
  // A count of 0 asks for the whole stack.
  if (count == 0) count = source.get_count();
  if (is_player_list(dst->loc) && to_list == kCraftResult)
    return no("the craft result is take-only");
  // Must come before the ordinary path, which would move the shown result without crafting it. The
  // count is not passed on, as a result moves whole or not at all.
  if (is_player_list(src->loc) && from_list == kCraftResult)
    return craft_take(player, *dst, to_list, to_i, kRequest);

  const Registry& reg = server_.registry();
  const ItemStack target = dinv->get_stack(to_list, to_i);
  const ItemStack moving = source.peek(count);
  std::optional<Guarded> g =
      guard_transfer(*src, *dst, player, from_list, from_i, to_list, to_i, moving);
  if (!g) return no("refused by the inventory");

  // Handlers may have changed the inventories: look them up again and insist on the
  // stacks the guards were asked about.
  sinv = inventory_of(*src);
  dinv = inventory_of(*dst);
  if (!sinv || !dinv || !(sinv->get_stack(from_list, from_i) == source) ||
      !(dinv->get_stack(to_list, to_i) == target))
    return no("inventory changed by a guard");

  const bool stacks = !target.is_empty() && target.item_can_stack(moving);
  if (g->swallow || target.is_empty() || stacks) {
    int moved = g->count;
    // Limits the move to the room left: with a maximum of 99, a target of 95 and 10 allowed, 4
    // move and 6 stay. A swallowing destination stores nothing, so its room does not matter.
    if (stacks && !g->swallow) moved = std::min(moved, reg.stack_max(target) - target.get_count());
    if (moved <= 0) return no("destination slot is full");
    const ItemStack part = source.peek(moved);
    // An endless source is left untouched, while the destination still receives its part.
    if (!g->endless) {
      ItemStack rest = source;
      rest.take(moved);
      sinv->set_stack(from_list, from_i, rest);
    }
    if (!g->swallow) {
      ItemStack placed = target;
      if (placed.is_empty())
        placed = part;
      else
        placed.set_count(placed.get_count() + moved);
      dinv->set_stack(to_list, to_i, placed);
    }
    if (same_place) {
      notice_move(*src, player, from_list, from_i, to_list, to_i, moved);
    } else {
      notice_take(*src, player, from_list, from_i, part);
      notice_put(*dst, player, to_list, to_i, part);
    }
    return true;
  }

  // A different item: only a swap of whole stacks that the reverse guards allow.
  if (g->endless || g->count != source.get_count()) return no("cannot swap part of a stack");
  if (same_place) {
    // The target must be allowed back in full. An answer of -1 is below any positive count and so
    // refuses the swap, here and in the two-inventory case.
    if (allow_move(*dst, player, to_list, to_i, from_list, from_i, target.get_count()) <
        target.get_count())
      return no("swap refused by the inventory");
  } else {
    const int take = allow_take(*dst, player, to_list, to_i, target);
    const int put = allow_put(*src, player, from_list, from_i, target);
    if (take < target.get_count() || put < target.get_count())
      return no("swap refused by the inventory");
  }
  // The reverse guards are handlers too, so the lookup and comparison made after the first guards
  // are repeated before writing.
  sinv = inventory_of(*src);
  dinv = inventory_of(*dst);
  if (!sinv || !dinv || !(sinv->get_stack(from_list, from_i) == source) ||
      !(dinv->get_stack(to_list, to_i) == target))
    return no("inventory changed by a guard");
  // Both writes use the copies taken earlier, so the first cannot spoil the second.
  sinv->set_stack(from_list, from_i, target);
  dinv->set_stack(to_list, to_i, source);
  if (same_place) {
    notice_move(*src, player, from_list, from_i, to_list, to_i, source.get_count());
  } else {
    // Both takes are announced before both puts.
    notice_take(*dst, player, to_list, to_i, target);
    notice_take(*src, player, from_list, from_i, source);
    notice_put(*dst, player, to_list, to_i, source);
    notice_put(*src, player, from_list, from_i, target);
  }
  return true;
}

// Takes the items out of the slot first, then runs the discard handler, then puts back whatever
// the handler returned. The take notice comes last and covers only what really left.
bool Inventories::inventory_drop(Player& player, const std::string& loc, const std::string& list,
                                 int i, int count) {
  constexpr const char* kRequest = "inventory_drop";
  auto no = [&](const std::string& why) { return refuse(server_, player, kRequest, why); };
  if (!may_interact(player, kRequest)) return false;
  std::string why;
  std::optional<Place> at = resolve(player, loc, &why);
  if (!at) return no(why);
  Inventory* inv = inventory_of(*at);
  if (!inv || !inv->has_list(list)) return no("no such list");
  if (i < 0 || i >= inv->get_size(list)) return no("no such slot");
  if (is_player_list(at->loc) && list == kCraftResult)
    return no("the craft result cannot be dropped");
  const ItemStack source = inv->get_stack(list, i);
  if (source.is_empty()) return no("source slot is empty");
  if (count < 0 || count > source.get_count()) return no("more items than the slot holds");
  if (count == 0) count = source.get_count();
  if (server_.registry().group_rating(source.get_name(), kGroupNotObtainable) != 0)
    return no("the item cannot be dropped");

  const int take = allow_take(*at, player, list, i, source.peek(count));
  const bool endless = take == -1;
  const int n = endless ? count : clamp_allowed(take, count);
  if (n <= 0) return no("refused by the inventory");
  inv = inventory_of(*at);
  if (!inv || !(inv->get_stack(list, i) == source)) return no("inventory changed by a guard");
  ItemStack dropped = source.peek(n);
  if (!endless) {
    ItemStack rest = source;
    rest.take(n);
    // Written before the discard handler runs, so a handler that looks at the inventory finds the
    // dropped items already gone.
    inv->set_stack(list, i, rest);
  }

  const ItemDef& def = server_.registry().item_definition(dropped.get_name());
  ObjectRef self = player.weak_from_this().lock();
  OnDiscard discard = def.on_discard;
  ItemStack leftover = discard ? discard(dropped, self, player.get_pos())
                               : default_discard(dropped, self, player.get_pos());
  // Only a leftover of the same kind counts as not dropped. Dropping 10 with 3 returned gives 7;
  // if the handler returns a different item, all 10 count as gone.
  const int gone = n - (leftover.item_can_stack(dropped) ? leftover.get_count() : 0);

  // With an endless source the slot never lost anything, so returning the leftover would create
  // extra items.
  if (!endless && !leftover.is_empty()) {
    // The leftover goes back into its slot; what does not fit there into the list.
    const Registry& reg = server_.registry();
    // Looked up again because the discard handler may have changed or removed the inventory.
    if ((inv = inventory_of(*at))) {
      ItemStack slot = inv->get_stack(list, i);
      if (slot.is_empty()) {
        slot = leftover;
        leftover.clear();
      } else if (slot.item_can_stack(leftover)) {
        // The slot takes what its maximum allows: 95 in the slot, a maximum of 99 and 6 left over
        // puts back 4 and leaves 2 for the rest of the list.
        int k = std::min(leftover.get_count(), reg.stack_max(slot) - slot.get_count());
        if (k > 0) {
          slot.set_count(slot.get_count() + k);
          leftover.take(k);
        }
      }
      inv->set_stack(list, i, slot);
      if (!leftover.is_empty()) leftover = inv->add_item(reg, list, leftover);
    }
    // The last resort is an item entity at the player's position; if that cannot be spawned, the
    // loss is logged.
    if (!leftover.is_empty() && !server_.entities().spawn_item(player.get_pos(), leftover))
      server_.engine_log(LogLevel::Warning,
                         "lost " + leftover.to_string() + " dropped by " + player.name());
  }
  if (gone > 0) notice_take(*at, player, list, i, dropped.peek(gone));
  return true;
}

// Sends a whole stack to the next list in the player's shift-click ring. Unlike inventory_move it
// never swaps, and it may spread the stack over several slots.
bool Inventories::inventory_shift(Player& player, const std::string& loc, const std::string& list,
                                  int i) {
  constexpr const char* kRequest = "inventory_shift";
  auto no = [&](const std::string& why) { return refuse(server_, player, kRequest, why); };
  if (!may_interact(player, kRequest)) return false;
  std::string why;
  std::optional<Place> src = resolve(player, loc, &why);
  if (!src) return no(why);
  Inventory* sinv = inventory_of(*src);
  if (!sinv || !sinv->has_list(list)) return no("no such list");
  if (i < 0 || i >= sinv->get_size(list)) return no("no such slot");
  const ItemStack source = sinv->get_stack(list, i);
  if (source.is_empty()) return no("source slot is empty");

  // The ring is searched by the resolved key, not by the location text of the request.
  std::optional<FormListRef> next = ring_next(shift_ring(player), FormListRef{src->key(), list});
  if (!next) return no("list is in no shift-click ring");
  std::optional<Place> dst = resolve(player, next->location, &why);
  if (!dst) return no(why);
  Inventory* dinv = inventory_of(*dst);
  if (!dinv || !dinv->has_list(next->list)) return no("no such list");
  const std::string& to_list = next->list;
  if (is_player_list(dst->loc) && to_list == kCraftResult)
    return no("the craft result is take-only");
  if (is_player_list(src->loc) && list == kCraftResult)
    return craft_take(player, *dst, to_list, std::nullopt, kRequest);

  const Registry& reg = server_.registry();
  // This slot is what the guards and notices are told. The insertion itself goes through add_item,
  // which works on the whole list.
  const int to_i = first_slot_for(reg, *dinv, to_list, source);
  if (to_i < 0) return no("no room in the destination list");
  std::optional<Guarded> g = guard_transfer(*src, *dst, player, list, i, to_list, to_i, source);
  if (!g) return no("refused by the inventory");
  sinv = inventory_of(*src);
  dinv = inventory_of(*dst);
  // Only the source is compared here. The destination needs no such check, because add_item
  // reports what did not fit.
  if (!sinv || !dinv || !(sinv->get_stack(list, i) == source))
    return no("inventory changed by a guard");

  ItemStack part = source.peek(g->count);
  int moved = part.get_count();
  // add_item returns the remainder: with 20 allowed and room for 15, it returns 5 and 15 count as
  // moved. A swallowing destination is skipped, so the full count stands.
  if (!g->swallow) moved -= dinv->add_item(reg, to_list, part).get_count();
  if (moved <= 0) return no("no room in the destination list");
  // Cut again to the amount actually moved, so the notices do not report items that stayed behind.
  part = source.peek(moved);
  if (!g->endless) {
    ItemStack rest = source;
    rest.take(moved);
    sinv->set_stack(list, i, rest);
  }
  if (src->key() == dst->key()) {
    notice_move(*src, player, list, i, to_list, to_i, moved);
  } else {
    notice_take(*src, player, list, i, part);
    notice_put(*dst, player, to_list, to_i, part);
  }
  return true;
}

// Taking the craft result crafts: into the slot when it can hold the whole result, or
// (shift-click) into the list when it has room for it. The take is a move inside the
// player's own lists, asked of the same guards as any other move, and only the whole
// result moves: a guard that allows less refuses it, with nothing used up.
bool Inventories::craft_take(Player& player, Place& to, const std::string& to_list,
                             std::optional<int> to_i, const char* request) {
  auto no = [&](const std::string& why) { return refuse(server_, player, request, why); };
  if (!is_player_list(to.loc)) return no("craft results go into the player's own lists");
  if (to_list == kCraftGrid) return no("craft results cannot go into the craft grid");
  const Registry& reg = server_.registry();
  Inventory& inv = player.inventory();
  const ItemStack result = server_.crafting().player_craft_result(player);
  if (result.is_empty()) return no("nothing to craft");
  if (is_reserved_item_name(result.get_name())) return no("nothing to craft");
  // The slot must hold the entire result on top of its contents: with a maximum of 99, a result of
  // 4 fits on 95 but a result of 5 does not.
  auto fits = [&](int i) {
    const ItemStack slot = inv.get_stack(to_list, i);
    return slot.is_empty() || (slot.item_can_stack(result) &&
                               slot.get_count() + result.get_count() <= reg.stack_max(slot));
  };
  if (to_i ? !fits(*to_i) : !inv.room_for_item(reg, to_list, result))
    return no("no room for the craft result");
  // For a shift-click this is only the slot named to the guard and the notice; the items are
  // placed by add_item.
  const int slot_i = to_i ? *to_i : first_slot_for(reg, inv, to_list, result);
  const int n = result.get_count();
  // Anything below the full count refuses, including -1.
  if (allow_move(to, player, kCraftResult, 0, to_list, slot_i, n) < n)
    return no("refused by the inventory");
  // A guard may have changed the grid or the destination: insist on what it was asked.
  if (!player.is_valid() || !(server_.crafting().player_craft_result(player) == result) ||
      (to_i ? !fits(*to_i) : !inv.room_for_item(reg, to_list, result)))
    return no("inventory changed by a guard");

  ItemStack made = server_.crafting().craft(player);
  // An empty outcome still counts as handled, but no notice is sent.
  if (made.is_empty()) return true;
  // Saved now because made is cleared or reduced while it is being placed, and the notice needs
  // the original count.
  const int made_count = made.get_count();
  if (to_i) {
    ItemStack slot = inv.get_stack(to_list, *to_i);
    if (slot.is_empty()) {
      if (inv.set_stack(to_list, *to_i, made)) made.clear();
    } else if (slot.item_can_stack(made) &&
               slot.get_count() + made.get_count() <= reg.stack_max(slot)) {
      slot.set_count(slot.get_count() + made.get_count());
      inv.set_stack(to_list, *to_i, slot);
      made.clear();
    }
  }
  // A craft hook may have changed the result: what does not fit goes where it can.
  if (!made.is_empty()) made = inv.add_item(reg, to_list, made);
  // Falls back to the main list when the requested list cannot take everything.
  if (!made.is_empty()) made = inv.add_item(reg, "main", made);
  if (!made.is_empty() && !is_reserved_item_name(made.get_name()) &&
      !server_.entities().spawn_item(player.get_pos(), made))
    server_.engine_log(LogLevel::Warning,
                       "lost " + made.to_string() + " crafted by " + player.name());
  notice_move(to, player, kCraftResult, 0, to_list, slot_i, made_count);
  return true;
}

}  // namespace engine
