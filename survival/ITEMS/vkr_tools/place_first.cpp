// What the shovels' and the shears' place handlers share: the pointed block's right-click
// handler goes first, and the placer's name for the protection check.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

std::optional<engine::ItemStack> right_click_first(Game& game, const engine::ItemStack& stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed) {
  engine::Player* player = placer ? placer->as_player() : nullptr;
  if (!player || player->controls().sneak || !pointed.is_node()) return std::nullopt;
  engine::Server& s = game.server();
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def || !def->on_right_click) return std::nullopt;
  auto handler = def->on_right_click;
  std::optional<engine::ItemStack> result = handler(pointed.under, node, placer, stack, pointed);
  return result ? *result : stack;
}

std::string placer_name(const engine::ObjectRef& placer) {
  return placer ? placer->player_name() : std::string();
}

}  // namespace survival
