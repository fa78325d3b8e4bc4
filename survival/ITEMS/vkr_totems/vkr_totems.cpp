/*
 * Looks the totem up in the registry and swaps its groups only if it is found, so its registration
 * must come first.
 */
#include "survival/ITEMS/vkr_totems/vkr_totems.h"

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

void load_vkr_totems(Game& game) {
  engine::Registry& reg = game.server().registry();
  if (!reg.item(kTotem)) return;
  reg.override_item(kTotem, [](engine::ItemDef& def) { def.groups = {{"combat_item", 1}}; });
}

}  // namespace survival
