// The form-text pieces and the inventory screen of the base package.
#pragma once

namespace tutorial {

class Game;

// Sets default.gui_bg, gui_bg_img, gui_slots and gui_controls.
void set_form_pieces(Game& game);
// Builds default.gui_suvival_form once (its Toggle music button only with `qmu` present).
void build_inventory_form(Game& game);

}  // namespace tutorial
