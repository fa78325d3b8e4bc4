// The anvil screen: two input slots and the output beside the name field, above the
// player's lists.
#include <string>

#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils.h"
#include "survival/game.h"

namespace survival {

std::string VkrAnvils::form(const std::string& name) const {
  const engine::Translator tr = server_.translator("vkr_anvils");
  engine::FormBuilder f;
  // The picture is larger than the 9 by 8.75 form and starts at negative offsets, so it reaches
  // past the edges.
  f.size(9, 8.75).bgimage(-0.19, -0.25, 9.41, 9.49, "vkr_anvils_inventory.png");
  if (game_.vkr_vars) f.append(game_.vkr_vars->inventory_header);
  f.label(3, 0.1, engine::colorize("#313131", tr("Repair and Name")));
  f.field(3.25, 1, 4, 1, "name", "", name);
  // Pressing Enter in the name field submits the form without closing it.
  f.enterclose("name", false);
  f.button(7, 0.7, 2, 1, "name_button", tr("Set Name"));
  // Both views show the one "input" list; the last argument is the slot each starts from, 0 or 1.
  f.list("current_block", "input", 1, 2.5, 1, 1, 0);
  f.list("current_block", "input", 4, 2.5, 1, 1, 1);
  f.list("current_block", "output", 8, 2.5, 1, 1);
  f.label(0, 4.0, engine::colorize("#313131", tr("Inventory")));
  // Slots 9 to 35 come first; the row below shows slots 0 to 8.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1);
  f.ring("current_block", "output").ring("current_player", "main");
  f.ring("current_block", "input").ring("current_player", "main");
  return f.text();
}

}  // namespace survival
