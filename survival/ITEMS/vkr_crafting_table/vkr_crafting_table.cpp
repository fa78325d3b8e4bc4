/*
 * Registers the crafting table with its recipe, fuel value and old names, and builds the screen it
 * opens. The block keeps no items of its own: a right-click enlarges the player's own "craft" list
 * to 3x3 and then shows a form that displays that list. Whoever handles the closing of the form
 * has to empty the grid and set its size again, as nothing here does so.
 */
#include "survival/ITEMS/vkr_crafting_table/vkr_crafting_table.h"

#include <optional>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kLabelColour = "#313131";
constexpr double kFuelTime = 15;
constexpr const char* kOldNames[] = {"crafting:workbench", "vkr_inventory:workbench"};

// Gives the player the 3x3 grid and shows the crafting screen; the wielded stack stays.
std::optional<engine::ItemStack> on_right_click(Game& game, const engine::ObjectRef& clicker) {
  engine::Player* player = engine::player_of(clicker);
  // A clicker that is not a player has no grid or screen, so the click does nothing.
  if (!player) return std::nullopt;
  // Width and size belong together: 3 columns and 9 slots make the 3 rows that the form draws, and
  // recipes are matched by that width. Both are set before the form is shown.
  player->inventory().set_width("craft", 3);
  player->inventory().set_size("craft", 9);
  game.server().screens().show_form(player->name(), kCraftingFormName, crafting_screen(game));
  return std::nullopt;
}

engine::NodeDef crafting_table_def(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_crafting_table");
  engine::NodeDef def;
  def.name = kCraftingTable;
  def.description = tr("Crafting Table");
  doc_items::kLongdesc.set(def, tr("A crafting table is a block which grants you access to "
                                   "a 3×3 crafting grid which allows you to "
                                   "perform advanced crafts."));
  doc_items::kUsagehelp.set(def,
                            tr("Rightclick the crafting table to access the 3×3 crafting grid."));
  doc_items::kHidden.set(def, false);
  // Top, bottom, then the sides facing +X, -X, +Z and -Z.
  def.tiles = {"crafting_workbench_top.png",   "default_wood.png",
               "crafting_workbench_side.png",  "crafting_workbench_side.png",
               "crafting_workbench_front.png", "crafting_workbench_front.png"};
  def.state_mode = engine::StateMode::Facing;
  def.ground_content = false;
  def.groups = {{"handy", 1}, {"axey", 1}, {"deco_block", 1}, {"material_wood", 1}};
  vkr_autogroup::kHardness.set(def, 2.5);
  vkr_autogroup::kBlastResistance.set(def, 12.5);
  def.sounds = VkrSounds::node_sound_wood_defaults();
  // The callback holds game by reference, so the Game must outlive the registered block.
  def.on_right_click = [&game](engine::v3i, const engine::Node&, const engine::ObjectRef& clicker,
                               engine::ItemStack, const engine::PointedThing&) {
    return on_right_click(game, clicker);
  };
  return def;
}

}  // namespace

std::string crafting_screen(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_crafting_table");
  engine::FormBuilder f;
  f.size(9, 8.75);
  f.bgimage(0, 0, 9, 8.75, "crafting_formspec_bg.png^crafting_inventory_workbench.png");
  // The shared header is optional: without vkr_vars the form simply gets no extra text.
  f.append(game.vkr_vars ? game.vkr_vars->inventory_header : "");
  f.label(1.75, 0, engine::colorize(kLabelColour, tr("Crafting")));
  f.list("current_player", "craft", 1.75, 0.5, 3, 3);
  f.imagebutton(0.75, 1.5, 1, 1, "craftguide_book.png", vkr_craftguide::kInventoryButton, "");
  f.tooltip(vkr_craftguide::kInventoryButton, tr("Recipe book"));
  f.list("current_player", "craftpreview", 6.1, 1.5, 1, 1);
  f.label(0, 4, engine::colorize(kLabelColour, tr("Inventory")));
  // One list in two parts: 9x3 slots from index 9 (9 to 35) here, and the first nine (0 to 8) as a
  // separate row below.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1, 0);
  // The two rings link the main list and the grid for quick moves between them. The preview is in
  // no ring.
  f.ring("current_player", "main");
  f.ring("current_player", "craft");
  return f.text();
}

void load_vkr_crafting_table(Game& game) {
  engine::Server& s = game.server();
  s.registry().register_block(crafting_table_def(game));
  // Matching by group lets any planks fill the four cells, mixed kinds included.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kCraftingTable, {{"group:wood", "group:wood"}, {"group:wood", "group:wood"}}));
  s.crafting().register_craft(engine::CraftRecipe::fuel(kCraftingTable, kFuelTime));
  // Aliases keep stacks and placed blocks stored under an old name usable as the crafting table.
  for (const char* old_name : kOldNames) s.registry().register_alias(old_name, kCraftingTable);
}

}  // namespace survival
