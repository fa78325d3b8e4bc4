// The ender chest: a block without items of its own whose stored form shows the viewing
// player's list "enderchest", which every player gets at join; and the load-time rule that
// renews the stored forms of ender chests and shulker boxes.
#include <string>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_chests/chests_internal.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/game.h"

namespace survival {

namespace {

// One text serves every viewer, because its lists are addressed through "current_player", which
// stands for whoever has the form open. Nothing about a particular player may be written into it,
// since the block stores it once for all of them.
std::string ender_form(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_chests");
  engine::FormBuilder f;
  // Without vkr_vars the header is replaced by an empty text, so the form still builds, only
  // without the shared styling.
  f.size(9, 8.75)
      .bgimage(0, 0, 9, 8.75, "vkr_chests_inventory_chest.png")
      .append(game.vkr_vars ? game.vkr_vars->inventory_header : "");
  f.label(0, 0, tr("Ender Chest"));
  f.list("current_player", kEnderList, 0, 0.5, 9, 3);
  f.label(0, 4, tr("Inventory"));
  // The last argument is the first slot to show: these three rows hold slots 9 to 35 of "main",
  // and the row below shows slots 0 to 8.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1);
  // The ring pairs the two lists for shift-clicks, so a stack goes from "main" into the ender list
  // and back. Without it the slots would still show, but a shift-click would have no target.
  f.ring("current_player", kEnderList).ring("current_player", "main");
  return f.text();
}

}  // namespace

void register_ender_chest(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_chests");
  engine::NodeDef def;
  def.name = kEnderChest;
  def.description = tr("Ender Chest");
  doc_items::kLongdesc.set(
      def, tr("Ender chests grant you access to a single personal interdimensional inventory "
              "with 27 slots. This inventory is the same no matter from which ender chest you "
              "access it from. If you put one item into one ender chest, you will find it in "
              "all other ender chests. Each player will only see their own items, but not the "
              "items of other players."));
  doc_items::kUsagehelp.set(
      def, tr("Rightclick the ender chest to access your personal interdimensional inventory."));
  def.tiles = {"vkr_chests_ender_chest_top.png",   "vkr_chests_ender_chest_bottom.png",
               "vkr_chests_ender_chest_right.png", "vkr_chests_ender_chest_left.png",
               "vkr_chests_ender_chest_back.png",  "vkr_chests_ender_chest_front.png"};
  // No container group: hoppers, droppers and comparators leave it alone.
  def.groups = {{"pickaxey", 1}, {"deco_block", 1}, {"material_stone", 1}};
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.light_source = 7;
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_stone_defaults();
  vkr_autogroup::kHardness.set(def, 22.5);
  vkr_autogroup::kBlastResistance.set(def, 3000);
  // Digging gives the eight obsidian of the recipe and not the chest, so the ender eye is spent.
  // No stored items need handling here, as they belong to the players.
  def.drop = engine::Drop("vkr_core:obsidian 8");
  // The form is written into the block's metadata when the block is constructed and stays as it
  // was then. A change to ender_form therefore reaches chests already standing only through
  // register_form_update_rule. The handler keeps a reference to game, which has to outlive the
  // registry.
  def.on_construct = [&game](engine::v3i pos) {
    if (engine::BlockMeta* meta = game.server().map().meta(pos))
      meta->set_string("formspec", ender_form(game));
  };
  s.registry().register_block(def);

  // Runs at each join, for new and returning players alike, so the list the form refers to exists
  // before a chest can be opened. Setting the size again must leave stored items in place.
  s.hooks().join.push_back([](engine::Player& p, std::optional<double>) {
    p.inventory().set_size(kEnderList, kEnderListSize);
  });
  const std::string o = "vkr_core:obsidian";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kEnderChest, {{o, o, o}, {o, "vkr_end:ender_eye", o}, {o, o, o}}));
}

void register_form_update_rule(Game& game) {
  engine::Server& s = game.server();
  // The rule is remembered under its name once it has run, and run_at_every_load is off. A later
  // change to the forms needs a new name to reach worlds that already ran this one.
  s.rules().register_load_rule({.name = "vkr_chests:update_formspecs_0_51_0",
                                .label = "Update ender chest + shulker box formspecs (0.51.0)",
                                .nodes = {kEnderChest, "group:shulker_box"},
                                .run_at_every_load = false,
                                .action = [&s](engine::v3i pos, const engine::Node&, double) {
                                  // The construct handlers renew the stored form; a box keeps the
                                  // items of "main".
                                  s.map().run_construct(pos);
                                  // The shulker box tests count this line by its exact wording and
                                  // position, so text changes here must be made there too.
                                  s.log().action("[vkr_chests] Node formspec updated at " +
                                                 engine::text_of(pos));
                                }});
}

}  // namespace survival
