// The player's craft grid: its result, crafting from it, and the preview in `craftpreview`.
#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

namespace {

constexpr const char* kGrid = "craft";
constexpr const char* kPreview = "craftpreview";
constexpr int kDefaultGridWidth = 3;

int grid_width(const Inventory& inv) {
  // A width of zero or less counts as not set, and the grid is then read as three cells wide.
  const int w = inv.get_width(kGrid);
  return w > 0 ? w : kDefaultGridWidth;
}

}  // namespace

ItemStack Crafting::player_craft_result(Player& player) {
  const Inventory& inv = player.inventory();
  if (!inv.has_list(kGrid)) return ItemStack();
  return craft_result(CraftMethod::Normal, grid_width(inv), inv.get_list(kGrid)).first.item;
}

ItemStack Crafting::craft(Player& player) {
  Inventory& inv = player.inventory();
  if (!inv.has_list(kGrid)) return ItemStack();
  // This copy keeps the grid as it was before the craft. The loop below compares against it and
  // the craft hooks receive it.
  const std::vector<ItemStack> old_grid = inv.get_list(kGrid);
  auto [result, grid] = craft_result(CraftMethod::Normal, grid_width(inv), old_grid);
  // Returning here leaves the grid as it was and runs no hook.
  if (result.item.is_empty()) return ItemStack();
  for (size_t i = 0; i < grid.size(); ++i)
    if (!(grid[i] == old_grid[i])) inv.set_stack(kGrid, static_cast<int>(i), grid[i]);
  const Registry& reg = server_.registry();
  for (const ItemStack& rep : result.replacements) {
    // What does not fit into `main` comes back as the rest and is dropped at the player; if that
    // fails too, only the log line remains.
    ItemStack rest = inv.add_item(reg, "main", rep);
    if (!rest.is_empty() && !server_.entities().spawn_item(player.get_pos(), rest))
      server_.engine_log(LogLevel::Warning,
                         "lost craft replacement " + rest.to_string() + " of " + player.name());
  }
  ItemStack made = result.item;
  const auto& hooks = server_.hooks().craft;
  // The count is fixed first, so hooks added during the run wait for the next craft; the second
  // loop condition covers a list that shrinks.
  const size_t n = hooks.size();
  for (size_t i = 0; i < n && i < hooks.size(); ++i) {
    // The copy stays usable even if the hook changes the hook list while it runs.
    auto hook = hooks[i];
    if (!hook) continue;
    // A returned stack becomes the input of the next hook; nullopt keeps the current one.
    if (std::optional<ItemStack> r = hook(made, player, old_grid, inv)) made = *r;
  }
  // Comes last because replacements and hooks may have changed the grid.
  update_preview(player);
  return made;
}

void Crafting::update_preview(Player& player) {
  // A call that arrives while the preview hooks or the write below are running returns at once,
  // which stops endless recursion.
  if (updating_preview_) return;
  Inventory& inv = player.inventory();
  if (!inv.has_list(kPreview) || !inv.has_list(kGrid)) return;
  updating_preview_ = true;
  ItemStack shown = player_craft_result(player);
  const std::vector<ItemStack> grid = inv.get_list(kGrid);
  const auto& hooks = server_.hooks().craft_preview;
  const size_t n = hooks.size();
  for (size_t i = 0; i < n && i < hooks.size(); ++i) {
    auto hook = hooks[i];
    if (!hook) continue;
    if (std::optional<ItemStack> r = hook(shown, player, grid, inv)) shown = *r;
  }
  if (!(inv.get_stack(kPreview, 0) == shown)) inv.set_stack(kPreview, 0, shown);
  updating_preview_ = false;
}

}  // namespace engine
