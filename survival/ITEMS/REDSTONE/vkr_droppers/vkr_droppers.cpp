// The dropper's frame and its drop step.
#include "survival/ITEMS/REDSTONE/vkr_droppers/vkr_droppers.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using namespace vkr_droppers;

namespace {

ContainerFrame dropper_frame(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_droppers");
  ContainerFrame f;
  f.horizontal = kDropper;
  f.up = kDropperUp;
  f.down = kDropperDown;
  f.description = tr("Dropper");
  f.description_up = tr("Upwards-Facing Dropper");
  f.description_down = tr("Downwards-Facing Dropper");
  f.title = tr("Dropper");
  f.front_texture = "vkr_droppers_dropper_front_";
  f.load_rule = "vkr_droppers:update_formspecs_0_51_0";
  f.log_prefix = "[vkr_droppers]";
  f.longdesc =
      tr("A dropper is a redstone component and a container with 9 inventory slots which, "
         "when supplied with redstone power, drops an item or puts it into a container in "
         "front of it.");
  f.usagehelp =
      tr("Droppers can be placed in 6 possible directions, items will be dropped out of the "
         "hole. Use the dropper to access its inventory. Supply it with redstone energy once "
         "to make the dropper drop or transfer a random item.");
  return f;
}

// One item of a random slot into the container in front, or dropped in front of a block
// that lets it through; nothing in front of a solid block or a container that takes none.
void drop_step(Game& game, const ContainerFrame& frame, v3i pos, const Node& block) {
  engine::Server& s = game.server();
  const v3i droppos = pos + VkrDispensers::drop_dir(frame, block);
  // A drop block without a definition counts as one that blocks movement.
  const engine::NodeDef* dropdef = s.registry().block(s.map().get_block(droppos).name);
  if (!dropdef) return;
  const bool container = dropdef->group("container") > 0;
  if (dropdef->blocks_movement && !container) return;
  const int slot = game.vkr_dispensers->random_slot(pos);
  if (slot < 0) return;
  if (game.vkr_util->move_item_container(pos, droppos, std::nullopt, slot + 1)) return;
  if (container) return;
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  if (!meta) return;
  game.vkr_dispensers->drop_item(droppos, meta->inventory().get_stack("main", slot).peek(1));
  game.vkr_dispensers->take_one(pos, slot);
}

}  // namespace

void load_vkr_droppers(Game& game) {
  ContainerFrame frame = dropper_frame(game);
  frame.action_on = [&game, frame](v3i pos, const Node& block) {
    drop_step(game, frame, pos, block);
  };
  game.vkr_dispensers->register_frame(frame);
  const char* cobble = "vkr_core:cobble";
  game.server().crafting().register_craft(engine::CraftRecipe::shaped(
      kDropper,
      {{cobble, cobble, cobble}, {cobble, "", cobble}, {cobble, "ohmlinks:redstone", cobble}}));
}

}  // namespace survival
