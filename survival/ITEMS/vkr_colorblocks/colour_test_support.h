// Test helpers of the coloured blocks and the wool: a world with stand-ins of the dyes and
// of string (their packages are not part of the game yet) and crafting in a player's grid.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/testing/dig_session.h"

namespace survival::colour_test {

// Registers the 16 dyes and string as plain craft items where their packages have not.
inline engine::PackageSpec dye_standin_package() {
  return engine::testing::test_package("test_dyes", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    std::vector<std::string> names = {"vkr_mobitems:string"};
    for (const BlockColour& c : kBlockColours) names.push_back(c.dye);
    for (const std::string& name : names) {
      if (reg.item(name)) continue;
      engine::ItemDef def;
      def.name = ":" + name;
      def.description = name;
      reg.register_craft_item(def);
    }
  });
}

// Every package of the game, the stand-ins of standin_blocks.h and the dye stand-ins.
inline testing::SurvivalWorldOptions colour_world(
    std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(dye_standin_package());
  return o;
}

// Lays the cells (row by row, "" empty) into the player's craft grid of that width and
// takes the result once into main slot 10; gives what arrived there ("" for nothing).
inline std::string craft(engine::Server& s, engine::Player& p, int width,
                         const std::vector<std::string>& cells) {
  engine::Inventory& inv = p.inventory();
  inv.set_size("craft", width * width);
  inv.set_width("craft", width);
  for (int i = 0; i < width * width; ++i) inv.set_stack("craft", i, engine::ItemStack());
  for (size_t i = 0; i < cells.size(); ++i)
    if (!cells[i].empty())
      inv.set_stack("craft", static_cast<int>(i), engine::ItemStack::from_string(cells[i]));
  inv.set_stack("main", 10, engine::ItemStack());
  s.crafting().update_preview(p);
  if (inv.get_stack("craftpreview", 0).is_empty()) return "";
  if (!s.inventories().inventory_move(p, "current_player", "craftpreview", 0, "current_player",
                                      "main", 10))
    return "";
  return inv.get_stack("main", 10).to_string();
}

// What one item cooks into ("" for nothing) and the cook time.
inline std::pair<std::string, double> cook(engine::Server& s, const std::string& item) {
  const engine::CraftResult r =
      s.crafting().craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(item)}).first;
  return {r.item.to_string(), r.time};
}

}  // namespace survival::colour_test
