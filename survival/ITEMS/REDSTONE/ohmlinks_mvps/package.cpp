// Loading the block mover: the blocks that never move, and the move callbacks that update
// circuits, overheat counts and support after each move.
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/support.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_mvps/ohmlinks_mvps.h"
#include "survival/game.h"

namespace survival {

const std::vector<std::string_view>& mvps_default_stoppers() {
  static const std::vector<std::string_view> kNames = {
      // Unmovable by nature.
      "vkr_core:barrier",
      "vkr_core:realm_barrier",
      "vkr_core:void",
      "vkr_core:bedrock",
      "vkr_core:obsidian",
      "vkr_chests:ender_chest",
      "vkr_mobspawners:spawner",
      "ohmlinks_commandblock:commandblock_off",
      "ohmlinks_commandblock:commandblock_on",
      "vkr_portals:portal",
      "vkr_portals:portal_end",
      "vkr_portals:end_portal_frame",
      "vkr_portals:end_portal_frame_eye",
      // Blocks with screens or working state.
      "vkr_furnaces:furnace",
      "vkr_furnaces:furnace_active",
      "vkr_hoppers:hopper",
      "vkr_hoppers:hopper_side",
      "vkr_droppers:dropper",
      "vkr_droppers:dropper_up",
      "vkr_droppers:dropper_down",
      "vkr_dispensers:dispenser",
      "vkr_dispensers:dispenser_up",
      "vkr_dispensers:dispenser_down",
      "vkr_anvils:anvil",
      "vkr_anvils:anvil_damage_1",
      "vkr_anvils:anvil_damage_2",
  };
  return kNames;
}

void load_ohmlinks_mvps(Game& game) {
  engine::Server& server = game.server();
  Ohmlink& o = *game.ohmlink;
  for (std::string_view name : mvps_default_stoppers()) o.register_mvps_stopper(std::string(name));

  o.register_on_mvps_move([&o](const std::vector<Ohmlink::MovedNode>& moved) {
    for (const Ohmlink::MovedNode& m : moved) o.on_placenode(m.pos, m.node);
  });
  o.register_on_mvps_move(
      [&o](const std::vector<Ohmlink::MovedNode>& moved) { o.move_hot_nodes(moved); });
  // Falling and attached blocks around the old and new cells react in a later step, once
  // the caller (the piston, setting its pusher) has finished its own changes.
  o.register_on_mvps_move([&server](const std::vector<Ohmlink::MovedNode>& moved) {
    for (const Ohmlink::MovedNode& m : moved) {
      const engine::v3i from = m.oldpos, to = m.pos;
      server.scheduler().defer(0, [&server, from, to] {
        server.support().check_support_around(from);
        server.support().check_support_around(to);
      });
    }
  });
}

}  // namespace survival
