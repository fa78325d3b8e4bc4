// The spawner block: placed only by players with `maphack` (and set up with the defaults),
// its doll removed with it and brought back by a punch, its timer running the spawn cycle.
#include <string>

#include "engine/core/item_stack.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_mobspawners/parts.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/game.h"

namespace survival {

namespace {

// Returns the stack the placer is left with; every refusal hands it back unchanged. The pointed
// block's own right click comes before the privilege check, so a player without `maphack` can
// still use that block with a spawner in hand.
std::optional<engine::ItemStack> place_spawner(Game& game, engine::ItemStack stack,
                                               const engine::ObjectRef& placer,
                                               const engine::PointedThing& pointed) {
  engine::Server& s = game.server();
  if (!pointed.is_node()) return stack;
  engine::Player* player = engine::player_of(placer);
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* under_def = s.registry().block(under.name);
  // Sneaking skips the pointed block's own action. A placer that is not a player cannot sneak, so
  // for it the action runs whenever there is one.
  if (!(player && player->controls().sneak) && under_def && under_def->on_right_click) {
    std::optional<engine::ItemStack> result =
        under_def->on_right_click(pointed.under, under, placer, stack, pointed);
    // No result means that the action left the stack as it was.
    return result ? *result : stack;
  }
  // Only a player can hold the privilege that placing asks for.
  if (!player) {
    s.log().warning("[vkr_mobspawners] a mob spawner placed without a player is refused");
    return stack;
  }
  if (!s.commands().has_priv(player->name(), "maphack")) {
    s.screens().send_chat(
        player->name(),
        "Placement denied. You need the “maphack” privilege to place mob spawners.");
    return stack;
  }
  auto [left, placed] = s.interact().place_block_item(stack, placer, pointed);
  // The position comes from the placing itself, not from `pointed`: the block may replace the
  // pointed cell, as with tall grass, or stand beside it. It is empty when nothing was placed, and
  // then there is nothing to set up.
  if (placed && game.vkr_mobspawners) game.vkr_mobspawners->setup_spawner(*placed);
  return left;
}

}  // namespace

// The handlers keep a reference to `game` and look up `vkr_mobspawners` when they run, so `game`
// must outlive the registered block.
void register_spawner_block(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_mobspawners");
  engine::NodeDef d;
  d.name = VkrMobspawners::kSpawner;
  d.description = tr("Mob Spawner");
  d.tiles = {"mob_spawner.png"};
  d.drawtype = "glasslike";
  d.carries_light = true;
  d.ground_content = false;
  d.groups = {{"pickaxey", 1}, {"material_stone", 1}, {"deco_block", 1}};
  d.drop = engine::Drop(std::string());
  d.sounds = VkrSounds::node_sound_metal_defaults();
  vkr_autogroup::kBlastResistance.set(d, 25);
  vkr_autogroup::kHardness.set(d, 5);
  doc_items::kLongdesc.set(
      d, tr("A mob spawner regularily causes mobs to appear around it while a player is nearby. "
            "Some mob spawners are disabled while in light."));
  doc_items::kUsagehelp.set(
      d, tr("If you have a spawn egg, you can use it to change the mob to spawn. Just place the "
            "item on the mob spawner. Player-set mob spawners always spawn mobs regardless of the "
            "light level."));
  d.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                       const engine::PointedThing& pointed) {
    return place_spawner(game, std::move(stack), placer, pointed);
  };
  // The doll goes with its spawner.
  d.on_destruct = [&game](engine::v3i pos) {
    // The doll would also remove itself on finding no spawner, but only after its first second;
    // this takes it away at once.
    if (engine::ObjectRef doll = game.vkr_mobspawners->find_doll(pos)) doll->remove();
  };
  // A punch just restores a missing doll; it does not touch the settings or the timer.
  d.on_punch = [&game](engine::v3i pos, const engine::Node&, const engine::ObjectRef&,
                       const engine::PointedThing&) { game.vkr_mobspawners->respawn_doll(pos); };
  // `VkrMobspawners::on_timer` picks the next timeout and starts the timer itself, or leaves it
  // stopped for an unknown creature or a limit of 0. Returning false keeps that decision; asking
  // for a repeat here would bring stopped spawners back to life.
  d.on_timer = [&game](engine::v3i pos, double) {
    game.vkr_mobspawners->on_timer(pos);
    return false;
  };
  s.registry().register_block(std::move(d));
}

}  // namespace survival
