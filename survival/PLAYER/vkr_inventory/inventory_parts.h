// What the survival screen and the creative screen's survival page share: the four
// inventory buttons, the empty armor slot pictures, the player picture and the names of
// the lists they show.
#pragma once

#include <string>

#include "survival/HELP/doc/doc.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide_fields.h"
#include "survival/PLAYER/vkr_achievements/vkr_achievements_fields.h"
#include "survival/PLAYER/vkr_skins/vkr_skins_fields.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

// The colour of the screens' labels and captions.
inline constexpr const char* kLabelColour = "#313131";

// An inventory button: a picture button whose field another package answers.
struct InventoryButton {
  const char* field;
  const char* image;
  const char* tooltip;
  double survival_column;  // on row 3 of the survival screen
};

// In the order of the creative survival page's column (rows 1 to 4): recipe book, help,
// skins, achievements.
inline constexpr InventoryButton kInventoryButtons[] = {
    {vkr_craftguide::kInventoryButton, "craftguide_book.png", "Recipe book", 4.5},
    {doc::kInventoryButton, "doc_button_icon_lores.png", "Help", 8},
    {vkr_skins::kButton, "vkr_skins_button.png", "Select player skin", 3},
    {vkr_achievements::kButton, "vkr_achievements_button.png", "Achievements", 7},
};

// The pictures of empty armor slots 2 to 5 (head, torso, legs, feet).
inline constexpr const char* kEmptyArmorSlots[] = {
    "vkr_inventory_empty_armor_slot_helmet.png",
    "vkr_inventory_empty_armor_slot_chestplate.png",
    "vkr_inventory_empty_armor_slot_leggings.png",
    "vkr_inventory_empty_armor_slot_boots.png",
};
// The 0-based index of the first shown armor slot (slot 2, the head).
inline constexpr int kFirstArmorSlot = 1;

// The form location of the player's armor mirror.
std::string armor_mirror_location(const engine::Player& player);
// The player's own preview picture with the overlays of the worn pieces.
std::string player_picture(Game& game, const engine::Player& player);
// Whether the armor package keeps a texture record for the player.
bool has_armor_record(Game& game, const engine::Player& player);
// Whether the player's own armor slot (0-based) is empty.
bool armor_slot_empty(const engine::Player& player, int slot);

}  // namespace survival
