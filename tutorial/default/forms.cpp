// The form-text pieces every tutorial form begins with, the hotbar pictures and the
// player's inventory screen outside creative mode.
#include "tutorial/default/forms.h"

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

// Picture i sits at x + i, matching the one-unit columns of a list drawn at the same x and y: for
// (0, 4.25) they run from 0,4.25 to 7,4.25.
std::string Default::get_hotbar_bg(double x, double y) {
  std::string out;
  for (int i = 0; i < 8; ++i)
    out += "image[" + engine::fmt_plain(x + i) + "," + engine::fmt_plain(y) + ";1,1;gui_hb_bg.png]";
  return out;
}

// Must run before any form is built, because the builders copy these strings into their own text.
void set_form_pieces(Game& game) {
  Default& d = *game.default_;
  const engine::Translator S = game.server().translator("default");
  d.gui_bg = "backdrop[#080808BB;true]";
  d.gui_bg_img = "bgimage[5,5;1,1;gui_formbg.png;true]";
  d.gui_slots = "slotcolors[#00000069;#5A5A5A;#141318;#30434C;#FFF]";
  // The hint contains square brackets, which also delimit form elements. It is escaped once here,
  // so forms append it as it is.
  d.gui_controls = engine::form_escape(S("[Tap]: Take/drop stack"));
}

// The text is fixed at this call: later changes to the pieces, or to which packages are present,
// do not reach it.
void build_inventory_form(Game& game) {
  Default& d = *game.default_;
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("default");
  auto esc = [&S](const char* text) { return engine::form_escape(S(text)); };
  std::string f = "size[8,10]" + d.gui_bg + d.gui_bg_img + d.gui_slots;
  f += "button[0,0;2,0.5;teleport;" + esc("Teleport") + "]";
  if (s.package_present("qmu")) f += "button[0,0.5;2,0.5;togglemusic;" + esc("Toggle music") + "]";
  f += "label[3,-0.1;" + esc("Crafting grid:") + "]";
  f += "list[current_player;craft;3,0.5;3,3;]";
  // The bracket in the picture modifier needs escaping too, or it would be read as form syntax.
  f += "image[6,1.5;1,1;" + engine::form_escape("gui_furnace_arrow_bg.png^[transformR270") + "]";
  f += "label[7,-0.1;" + esc("Output slot:") + "]";
  f += "list[current_player;craftpreview;7,1.5;1,1;]";
  f += "label[0,3.75;" + esc("Player inventory:") + "]";
  f += "list[current_player;main;0,4.25;8,1;]";
  f += Default::get_hotbar_bg(0, 4.25);
  f += "list[current_player;main;0,5.5;8,3;8]";
  f += "label[0,8.75;" + d.gui_controls + "]";
  f += "ring[current_player;main]ring[current_player;craft]";
  f += "exitbutton[6,9.25;2,0.75;exit;Exit]";
  d.gui_suvival_form = f;
}

}  // namespace tutorial
