/*
 * Draws item strings from weighted pools and scatters them over the slots of an inventory list.
 * loot_pools turns table rows into definitions, get_loot draws from them, and fill_inventory
 * parses such strings back into stacks. The items come from the caller's generator, but the slot
 * order comes from the server's.
 */
#include "survival/CORE/vkr_loot/vkr_loot.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/map/inventory.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

// The order of draws is part of the result: stack count, then for each stack its entry, amount and
// wear. Adding or moving a draw changes the loot a given seed yields.
std::vector<std::string> VkrLoot::get_loot(const LootDefinition& def,
                                           engine::RandomSource& pr) const {
  std::vector<std::string> out;
  int64_t total = 0;
  for (const LootEntry& e : def.items) total += e.weight;
  const int64_t stacks = pr.next(def.stacks_min.value_or(1), def.stacks_max.value_or(1));
  for (int64_t s = 0; s < stacks; ++s) {
    // Weights 5, 3, 2 give total 10; r = 7 passes the sum 5 and stops at 8, the second entry. An
    // entry of weight 0 is never chosen.
    const int64_t r = pr.next(1, total);
    const LootEntry* chosen = nullptr;
    int64_t sum = 0;
    for (const LootEntry& e : def.items) {
      sum += e.weight;
      if (sum >= r) {
        chosen = &e;
        break;
      }
    }
    if (!chosen) {
      game_.server().log().error("[vkr_loot] INTERNAL ERROR! Failed to select random loot item!");
      continue;
    }
    std::string item = chosen->itemstring;
    const bool amounts = chosen->amount_min && chosen->amount_max;
    if (amounts) item += " " + std::to_string(pr.next(*chosen->amount_min, *chosen->amount_max));
    if (chosen->wear_min && chosen->wear_max) {
      // Bounds 50 and 200 draw 5 to 20, giving wear 50 to 200 in tens.
      const int64_t w = pr.next(*chosen->wear_min / 10, *chosen->wear_max / 10) * 10;
      // Wear follows the count in an item string, so a count must be written first.
      if (!amounts) item += " 1";
      item += " " + std::to_string(w);
    }
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<std::string> VkrLoot::get_multi_loot(const std::vector<LootDefinition>& defs,
                                                 engine::RandomSource& pr) const {
  std::vector<std::string> out;
  for (const LootDefinition& d : defs) {
    std::vector<std::string> part = get_loot(d, pr);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

void VkrLoot::fill_inventory(engine::Inventory& inv, const std::string& listname,
                             const std::vector<std::string>& items) const {
  engine::Server& s = game_.server();
  const int size = inv.get_size(listname);
  std::vector<int> slots;
  for (int i = 0; i < size; ++i) slots.push_back(i);
  std::vector<int> order;
  // Moves the slots in random order into `order`, each exactly once.
  while (!slots.empty()) {
    const auto at = static_cast<size_t>(s.random().next(0, static_cast<int64_t>(slots.size()) - 1));
    order.push_back(slots[at]);
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<engine::ItemStack> leftovers;
  // Items beyond the number of slots are not placed and do not become leftovers either.
  for (size_t i = 0; i < items.size() && i < order.size(); ++i) {
    engine::ItemStack stack = engine::ItemStack::from_string(items[i]);
    engine::ItemStack slot = inv.get_stack(listname, order[i]);
    if (slot.is_empty()) {
      const int max = s.registry().stack_max(stack);
      engine::ItemStack rest = stack;
      slot = rest.take(max);
      inv.set_stack(listname, order[i], slot);
      if (!rest.is_empty()) leftovers.push_back(rest);
    } else if (slot.item_can_stack(stack)) {
      // With maximum 64 and 60 held, 10 more leave room 4 and a rest of 6. The clamp keeps an
      // overfull slot from giving negative room.
      const int room = std::max(0, s.registry().stack_max(slot) - slot.get_count());
      engine::ItemStack rest = stack;
      engine::ItemStack moved = rest.take(room);
      slot.set_count(slot.get_count() + moved.get_count());
      inv.set_stack(listname, order[i], slot);
      if (!rest.is_empty()) leftovers.push_back(rest);
    } else {
      leftovers.push_back(stack);
    }
  }
  // Runs last so that leftovers cannot take slots still due to later items.
  for (const engine::ItemStack& rest : leftovers) inv.add_item(s.registry(), listname, rest);
}

void load_vkr_loot(Game& game) { game.vkr_loot = std::make_unique<VkrLoot>(game); }

LootEntry loot_entry(const LootRow& row) {
  LootEntry e;
  e.itemstring = row.item;
  e.weight = row.weight;
  // Otherwise both amounts stay unset, and get_loot draws no count.
  if (row.amount_max > 0) {
    e.amount_min = row.amount_min;
    e.amount_max = row.amount_max;
  }
  return e;
}

std::vector<LootDefinition> loot_pools(std::span<const LootStacks> stacks,
                                       std::span<const LootRow> rows, int pools) {
  // A negative `pools` becomes 0 before the cast, which would otherwise make it huge.
  const size_t n = std::min(static_cast<size_t>(std::max(pools, 0)), stacks.size());
  std::vector<LootDefinition> out(n);
  for (size_t p = 0; p < n; ++p) {
    out[p].stacks_min = stacks[p].min;
    out[p].stacks_max = stacks[p].max;
  }
  for (const LootRow& row : rows)
    if (row.pool >= 1 && static_cast<size_t>(row.pool) <= n)
      out[static_cast<size_t>(row.pool - 1)].items.push_back(loot_entry(row));
  return out;
}

}  // namespace survival
