/*
 * Appends a red, translated mark to the descriptions of a fixed list of items and hides them from
 * the recipe book through a group. It changes definitions already in the registry, so the items
 * must be registered before it runs.
 */
#include "survival/MISC/vkr_wip/vkr_wip.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kMarked[] = {
    "vkr_fishing:fishing_rod",
    "vkr_maps:empty_map",
    "vkr_comparators:comparator_off_comp",
    "vkr_minecarts:hopper_minecart",
    "vkr_minecarts:command_block_minecart",
    "vkr_minecarts:chest_minecart",
    "vkr_minecarts:furnace_minecart",
    "vkr_minecarts:tnt_minecart",
    "vkr_minecarts:activator_rail",
    "zuva_da:enderdragon",
    "zuva_da:wither",
    "zuva_da:parrot",
    "zuva_da:witch",
};

constexpr const char* kMarkColour = "#FF0000";

}  // namespace

void load_vkr_wip(Game& game) {
  engine::Server& s = game.server();
  const std::string mark = engine::colorize(kMarkColour, s.translator("vkr_wip")("(WIP)"));
  for (const char* name : kMarked) {
    const engine::ItemDef* def = s.registry().item(name);
    if (!def) {
      s.log().error(std::string("[vkr_wip] Unknown item: ") + name);
      return;
    }
    // An item without a description shows its name instead: vkr_maps:empty_map then reads as that
    // name with the mark below. The text is copied before the override changes the definition.
    const std::string first_line = def->description.empty() ? std::string(name) : def->description;
    s.registry().override_item(name, [&](engine::ItemDef& d) {
      d.description = first_line + "\n" + mark;
      d.groups["not_in_craft_guide"] = 1;
    });
  }
}

}  // namespace survival
