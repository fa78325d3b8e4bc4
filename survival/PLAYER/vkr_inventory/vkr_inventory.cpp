// Loading the inventory package: the join hook (main list, hotbar, the armor extension,
// the first screen), the close handler of every form and the leave hook, all of which
// give the craft grid back; in creative mode the creative inventory as well.
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_inventory/creative.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kMainSlots = 36;
constexpr int kMainWidth = 9;
constexpr int kHotbarSlots = 9;

void on_join(VkrInventory& inventory, engine::Player& player) {
  Game& game = inventory.game();
  engine::Server& s = game.server();
  player.inventory().set_size("main", kMainSlots);
  player.inventory().set_width("main", kMainWidth);
  s.screens().set_hotbar_size(player, kHotbarSlots);
  s.screens().set_hotbar_background(player, "vkr_inventory_hotbar.png");
  s.screens().set_hotbar_selection(player, "vkr_inventory_hotbar_selected.png");
  if (game.armor) {
    // Every later armor change (the armor slots, a worn-out piece, a dispenser, the death
    // drop) rebuilds the screen through this one extension.
    if (!inventory.armor_extended()) {
      game.armor->extend_update_inventory(
          [&inventory](engine::Player& p) { inventory.set_inventory(p, true); });
      inventory.set_armor_extended();
    }
    game.armor->set_player_armor(player);
    game.armor->update_inventory(player);
  }
  if (!s.creative_mode()) inventory.set_inventory(player);
  // Left over from a server that stopped without the player leaving.
  inventory.return_items(player, "craft");
}

// Closing any form gives the craft grid back; the inventory screen and the crafting
// table's screen (form "main") then get the survival screen anew, with a 2x2 grid.
void on_form_submit(VkrInventory& inventory, engine::Player& player, const std::string& form,
                    const engine::Fields& fields) {
  if (!fields.count("quit")) return;
  inventory.return_items(player, "craft");
  if (!inventory.game().server().creative_mode() && (form.empty() || form == "main"))
    inventory.set_inventory(player);
}

}  // namespace

VkrInventory::VkrInventory(Game& game) : game_(game) {}
VkrInventory::~VkrInventory() = default;

void VkrInventory::set_creative(std::unique_ptr<CreativeInventory> creative) {
  creative_ = std::move(creative);
}

void VkrInventory::update_inventory_formspec(engine::Player& player) {
  if (game_.server().creative_mode() && creative_) {
    creative_->update_inventory_formspec(player);
  } else {
    set_inventory(player);
  }
}

void VkrInventory::set_creative_formspec(engine::Player& player, int start_i, int pagenum,
                                         std::optional<int> inv_size, bool /*show*/,
                                         const std::optional<std::string>& page,
                                         const std::optional<std::string>& filter) {
  if (creative_) creative_->set_creative_formspec(player, start_i, pagenum, inv_size, page, filter);
}

void load_vkr_inventory(Game& game) {
  engine::Server& s = game.server();
  game.vkr_inventory = std::make_unique<VkrInventory>(game);
  VkrInventory& inventory = *game.vkr_inventory;
  engine::Hooks& hooks = s.hooks();
  hooks.join.push_back(
      [&inventory](engine::Player& p, std::optional<double>) { on_join(inventory, p); });
  hooks.form_submit.push_back(
      [&inventory](engine::Player& p, const std::string& form, const engine::Fields& fields) {
        on_form_submit(inventory, p, form, fields);
      });
  hooks.leave.push_back(
      [&inventory](engine::Player& p, bool) { inventory.return_items(p, "craft"); });
  if (s.creative_mode()) load_creative_inventory(game);
}

}  // namespace survival
