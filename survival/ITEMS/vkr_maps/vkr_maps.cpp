// The two map items and the minimap check.
#include "survival/ITEMS/vkr_maps/vkr_maps.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

// Starts from the player's current switches and changes just the minimap and the radar, so the
// other switches are written back as they were.
void VkrMaps::check(engine::Player& player) {
  engine::Server& s = game_.server();
  engine::DisplaySwitches switches = s.screens().display_switches(player);
  if (s.creative_mode()) {
    switches.minimap = switches.radar = true;
  } else {
    const engine::Inventory& inv = player.inventory();
    bool held = false;
    // The hotbar is the front part of the main list: with nine slots, indices 0 to 8 count and a
    // map at 14 does not. The search ends at the first map found.
    for (int i = 0; i < player.hotbar_size() && !held; ++i)
      held = inv.get_stack("main", i).get_name() == vkr_maps::kFilledMap;
    switches.minimap = held;
    switches.radar = false;
  }
  s.screens().set_display_switches(player, switches);
}

// The caller must put the returned stack in the hand, since the held stack is taken by value. From
// ten empty maps nine come back and the filled one goes to the main list; from a single one the
// filled map itself comes back.
engine::ItemStack VkrMaps::use_empty_map(engine::ItemStack stack, engine::Player& player) {
  engine::Server& s = game_.server();
  stack.take(1);
  const engine::ItemStack map(vkr_maps::kFilledMap);
  // The filled map takes the place of the last empty one, so this case needs no free slot and has
  // to be settled before anything is added to the list.
  if (stack.is_empty()) return map;
  const engine::ItemStack left = player.inventory().add_item(s.registry(), "main", map);
  // Whatever found no room is dropped at the player's position; without this the map would be
  // lost, as the empty one is already used up.
  if (!left.is_empty()) s.entities().spawn_item(player.get_pos(), left);
  return stack;
}

void VkrMaps::step(double dtime) {
  timer_ += dtime;
  if (timer_ < kCheckInterval) return;
  // Starting again from zero drops the excess. With steps of 0.03 s the check runs on the fourth,
  // at 0.12 s, and the extra 0.02 s is not carried over.
  timer_ = 0;
  for (engine::Player* p : game_.server().players().connected_players()) check(*p);
}

void load_vkr_maps(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_maps");
  game.vkr_maps = std::make_unique<VkrMaps>(game);
  // The callbacks below keep this reference, so the object in `game.vkr_maps` must stay in place
  // for as long as they can be called.
  VkrMaps& maps = *game.vkr_maps;

  engine::ItemDef empty;
  empty.name = vkr_maps::kEmptyMap;
  empty.description = tr("Empty Map");
  empty.inventory_image = "vkr_maps_map_empty.png";
  empty.stack_max = 64;
  empty.groups = {{"not_in_creative_inventory", 1}};
  doc_items::kLongdesc.set(empty, tr("Empty maps are not useful as maps, but they can be stacked "
                                     "and turned to maps which can be used."));
  doc_items::kUsagehelp.set(
      empty, tr("Rightclick to start using the map (which can't be stacked anymore)."));
  // Pointing at a block or at nothing: the pointed block's own handler is not asked.
  const engine::OnPlace use = [&maps](engine::ItemStack stack, const engine::ObjectRef& user,
                                      const engine::PointedThing&) {
    engine::Player* p = engine::player_of(user);
    // A user that is not a player gets the stack back unchanged.
    if (!p) return std::optional<engine::ItemStack>(stack);
    return std::optional<engine::ItemStack>(maps.use_empty_map(std::move(stack), *p));
  };
  empty.on_place = use;
  empty.on_secondary_use = use;
  reg.register_craft_item(empty);

  engine::ItemDef filled;
  filled.name = vkr_maps::kFilledMap;
  filled.description = tr("Map");
  filled.inventory_image =
      "vkr_maps_map_filled.png^(vkr_maps_map_filled_markings.png^[colorize:#000000)";
  filled.stack_max = 1;
  filled.groups = {{"tool", 1}};
  doc_items::kLongdesc.set(filled, tr("Maps show your surroundings as you explore the world."));
  doc_items::kUsagehelp.set(
      filled,
      tr("Hold the map in any of the hotbar slots. This allows you to access the minimap by "
         "pressing the minimap key (see controls settings).") +
          "\n" +
          tr("In Creative Mode, you don't need this item; the minimap is always "
             "available."));
  reg.register_craft_item(filled);

  const char* paper = "vkr_core:paper";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      vkr_maps::kFilledMap,
      {{paper, paper, paper}, {paper, "group:compass", paper}, {paper, paper, paper}}));

  // Sets the switches as soon as a player joins. In creative mode this is the only check
  // registered here, which is enough because the result there does not depend on the inventory.
  s.hooks().join.push_back([&maps](engine::Player& p, std::optional<double>) { maps.check(p); });
  if (!s.creative_mode()) s.scheduler().on_step([&maps](double dtime) { maps.step(dtime); });
}

}  // namespace survival
