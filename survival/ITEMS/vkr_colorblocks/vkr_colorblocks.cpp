// The coloured blocks loader and their recipes.
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/HELP/doc/doc.h"

#include <string>

#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_colorblocks/colorblocks_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// Plain terracotta, and also the stem of the stained names: "_" and a colour id follow it, as in
// vkr_colorblocks:hardened_clay_red.
constexpr const char* kTerracotta = "vkr_colorblocks:hardened_clay";
constexpr const char* kSand = "vkr_core:sand";
constexpr const char* kGravel = "vkr_core:gravel";
constexpr double kCookTime = 10;

void add_help_aliases(Game& game) {
  if (!game.doc) return;  // no help in the game, nothing to point at
  for (const auto& [entry, alias] : colorblocks_help_aliases())
    game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace

void register_colorblock_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  crafting.register_craft(engine::CraftRecipe::cooking(kTerracotta, "vkr_core:clay", kCookTime));
  for (const BlockColour& c : kBlockColours) {
    const std::string id = c.id;
    const std::string stained = std::string(kTerracotta) + "_" + id;
    const std::string t = kTerracotta;
    // Eight terracotta around one dye give eight back, so one dye colours a full ring and no
    // terracotta is lost.
    crafting.register_craft(
        engine::CraftRecipe::shaped(stained + " 8", {{t, t, t}, {t, c.dye, t}, {t, t, t}}));
    // Four sand, four gravel and one dye fill all nine slots, in any arrangement, and yield eight
    // powder.
    crafting.register_craft(engine::CraftRecipe::shapeless(
        "vkr_colorblocks:concrete_powder_" + id + " 8",
        {kSand, kSand, kSand, kSand, kGravel, kGravel, kGravel, kGravel, c.dye}));
    // The input is the stained block, so plain terracotta has to be dyed before it can be glazed.
    crafting.register_craft(engine::CraftRecipe::cooking("vkr_colorblocks:glazed_terracotta_" + id,
                                                         stained, kCookTime));
  }
}

void load_vkr_colorblocks(Game& game) {
  engine::Server& s = game.server();
  // Built before the registrations and read after them, so that the printed time covers all four.
  const LoadTimer timer(s);
  register_colorblock_nodes(game);
  register_colorblock_recipes(game);
  register_hardening_rule(game);
  add_help_aliases(game);
  s.log().print(timer.line("vkr_colorblocks"));
}

}  // namespace survival
