// The survival inventory screen: the craft grid set to 2x2, the player picture with the
// worn pieces, the armor slots with their empty-slot pictures, the main list and the four
// inventory buttons.
#include <string>

#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/PLAYER/vkr_inventory/creative.h"
#include "survival/PLAYER/vkr_inventory/inventory_parts.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kGridSlots = 4;
constexpr int kGridWidth = 2;

// Shrinks the craft grid to 2x2. A larger grid (the crafting table's, when a rebuild
// comes while its screen is open) first gives back what lies past the fourth slot, so
// that the resize loses nothing; a stack that could go nowhere keeps the grid's size.
void shrink_craft_grid(VkrInventory& inventory, engine::Player& player) {
  engine::Inventory& inv = player.inventory();
  if (inv.get_size("craft") > kGridSlots && !inventory.return_items(player, "craft", kGridSlots)) {
    inventory.game().server().log().warning("[vkr_inventory] The craft grid of " + player.name() +
                                            " keeps its size: a stack could not be given back");
  } else {
    inv.set_size("craft", kGridSlots);
  }
  inv.set_width("craft", kGridWidth);
}

std::string survival_screen(Game& game, const engine::Player& player) {
  const engine::Translator tr = game.server().translator("vkr_inventory");
  const std::string header = game.vkr_vars ? game.vkr_vars->inventory_header : "";
  const std::string mirror = armor_mirror_location(player);
  engine::FormBuilder f;
  f.size(9, 8.75);
  f.bgimage(0, 0, 9, 8.75, "crafting_formspec_bg.png");
  f.append(header);
  f.image(has_armor_record(game, player) ? 1.1 : 0.6, 0.2, 2, 4, player_picture(game, player));
  for (int i = 0; i < 4; ++i) {
    const int slot = kFirstArmorSlot + i;
    f.list(mirror, "armor", 0, i, 1, 1, slot);
    if (armor_slot_empty(player, slot)) f.image(0, i, 1, 1, kEmptyArmorSlots[i]);
  }
  f.label(4, 0.5, engine::colorize(kLabelColour, tr("Crafting")));
  f.list("current_player", "craft", 4, 1, 2, 2);
  f.list("current_player", "craftpreview", 7, 1.5, 1, 1);
  for (const InventoryButton& b : kInventoryButtons) {
    f.imagebutton(b.survival_column, 3, 1, 1, b.image, b.field, "");
    f.tooltip(b.field, tr(b.tooltip));
  }
  f.label(0, 4, engine::colorize(kLabelColour, tr("Inventory")));
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1, 0);
  f.ring("current_player", "main");
  f.ring("current_player", "craft");
  f.ring("current_player", "main");
  f.ring(mirror, "armor");
  return f.text();
}

}  // namespace

void VkrInventory::set_inventory(engine::Player& player, bool armor_change_only) {
  engine::Server& s = game_.server();
  if (s.creative_mode() && creative_) {
    if (armor_change_only) {
      creative_->set_creative_formspec(player, 0, 0, std::nullopt, "inv", std::nullopt);
    } else {
      creative_->update_inventory_formspec(player);
    }
    return;
  }
  shrink_craft_grid(*this, player);
  s.screens().set_inventory_form(player, survival_screen(game_, player));
}

}  // namespace survival
