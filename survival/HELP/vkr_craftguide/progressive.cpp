// Progressive mode: each player's history of held items, kept in player metadata, the
// poll that learns of newly held items, and the filter that shows only the recipes whose
// ingredients the player has held.
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/core/value.h"
#include "engine/map/inventory.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

// The lists whose stacks count as held; the craft preview counts a result as soon as
// the grid shows it.
constexpr const char* kItemLists[] = {"main", "craft", "craftpreview"};

}  // namespace

// A plain ingredient has to be in the history under exactly the same string. A group ingredient is
// met by a single held item that has_groups accepts for the whole list, so two items with one
// group each do not add up.
bool VkrCraftguide::item_in_inv(const std::string& ingredient, const BookRecord& record) const {
  const std::vector<std::string> groups = ingredient_groups(ingredient);
  if (groups.empty()) return record.inv_set.count(ingredient) > 0;
  for (const std::string& held : record.inv_set)
    if (has_groups(held, groups)) return true;
  return false;
}

// The cell positions play no part here, and one held item can satisfy several cells. A recipe
// without ingredients passes.
bool VkrCraftguide::recipe_in_inv(const BookRecipe& recipe, const BookRecord& record) const {
  for (const auto& [cell, ingredient] : recipe.items)
    if (!item_in_inv(ingredient, record)) return false;
  return true;
}

// An unknown player or an empty history gives an empty list straight away, so before the first
// item is held even a recipe without ingredients stays hidden.
BookRecipes VkrCraftguide::progressive_filter(const BookRecipes& recipes,
                                              const std::string& player) const {
  BookRecipes out;
  auto it = player_data_.find(player);
  if (it == player_data_.end() || it->second.inv_items.empty()) return out;
  for (const BookRecipe& r : recipes)
    if (recipe_in_inv(r, it->second)) out.push_back(r);
  return out;
}

void VkrCraftguide::poll_new_items() {
  for (engine::Player* player : server_.players().connected_players()) {
    BookRecord* r = record(player->name());
    if (!r) continue;
    // New names are collected first and put into inv_set after all three lists are scanned. A new
    // name lying in two stacks is therefore found twice and gets two places in the history.
    std::vector<std::string> found;
    for (const char* list : kItemLists) {
      const engine::Inventory& inv = player->inventory();
      for (int i = 0; i < inv.get_size(list); ++i) {
        const engine::ItemStack stack = inv.get_stack(list, i);
        if (stack.is_empty()) continue;
        const std::string& name = stack.get_name();
        if (!r->inv_set.count(name) && server_.registry().item(name)) found.push_back(name);
      }
    }
    if (found.empty()) continue;
    r->inv_set.insert(found.begin(), found.end());
    // The old history is appended behind the new names, which keeps the newest first: stone held
    // earlier and dirt found now give dirt, stone.
    found.insert(found.end(), r->inv_items.begin(), r->inv_items.end());
    r->inv_items = std::move(found);
  }
}

// Each run polls and then defers the next one, so a single call at load keeps the poll going.
void VkrCraftguide::schedule_poll() {
  server_.scheduler().defer(vkr_craftguide::kPollFreq, [this] {
    poll_new_items();
    schedule_poll();
  });
}

// Builds a fresh record and replaces the one stored under the player's name. Both item lists start
// as the complete index, in progressive mode too.
void VkrCraftguide::init_data(engine::Player& player) {
  BookRecord r;
  r.items = init_items_;
  r.items_raw = init_items_;
  if (progressive_) {
    const std::string text = player.meta().get_string(vkr_craftguide::kHistoryKey);
    if (!text.empty()) {
      std::optional<engine::Value> v = engine::deserialize(text);
      bool readable = v && v->is_table();
      std::vector<std::string> history;
      if (readable)
        for (const engine::Value& name : v->list_items()) {
          if (!name.is_string()) {
            // One entry that is not a string discards the whole history, not just that entry.
            readable = false;
            break;
          }
          history.push_back(name.as_string());
        }
      if (readable) {
        r.inv_items = std::move(history);
        // The set is rebuilt from the list, since the list alone is stored. Repeated names stay in
        // the list and collapse in the set.
        r.inv_set.insert(r.inv_items.begin(), r.inv_items.end());
      } else {
        server_.log().warning("[vkr_craftguide] unreadable item history of " + player.name() +
                              ", starting empty");
      }
    }
  }
  player_data_[player.name()] = std::move(r);
}

// Needs the player's record, so the leave hook calls this before it drops the record. With
// progressive mode off the stored text is left as it is.
void VkrCraftguide::save_meta(engine::Player& player) {
  BookRecord* r = record(player.name());
  if (!r || !progressive_) return;
  std::vector<engine::Value> names(r->inv_items.begin(), r->inv_items.end());
  std::optional<std::string> text = engine::serialize(engine::Value::list(std::move(names)));
  if (!text) {
    server_.log().error("[vkr_craftguide] cannot write the item history of " + player.name());
    // Returning here leaves the text saved earlier in place.
    return;
  }
  player.meta().set_string(vkr_craftguide::kHistoryKey, *text);
}

}  // namespace survival
