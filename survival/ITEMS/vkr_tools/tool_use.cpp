// The procedure the shovels' and the shears' place handlers share: the pointed block's
// right-click handler goes first; then, on a block the tool works on and outside protection,
// the tool wears as one dig, the footstep sound plays and the block is swapped.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// A player who does not sneak uses the pointed block's right-click handler instead; its
// result (the stack itself when it gives none). Absent when the handler is not used.
std::optional<engine::ItemStack> right_click_first(Game& game, const engine::ItemStack& stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed) {
  engine::Player* player = engine::player_of(placer);
  if (!player || player->controls().sneak || !pointed.is_node()) return std::nullopt;
  engine::Server& s = game.server();
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def || !def->on_right_click) return std::nullopt;
  auto handler = def->on_right_click;
  std::optional<engine::ItemStack> result = handler(pointed.under, node, placer, stack, pointed);
  return result ? *result : stack;
}

// The player's name for the protection check ("" for no player).
std::string placer_name(const engine::ObjectRef& placer) {
  return placer ? placer->player_name() : std::string();
}

}  // namespace

engine::ItemStack use_tool_on_block(Game& game, engine::ItemStack stack,
                                    const engine::ObjectRef& placer,
                                    const engine::PointedThing& pointed, const BlockUse& use) {
  if (auto handled = right_click_first(game, stack, placer, pointed)) return *handled;
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  const std::optional<engine::Node> result = use.result(pointed);
  if (!result) return stack;
  const engine::v3i pos = pointed.under;
  const std::string name = placer_name(placer);
  if (s.interact().is_protected(pos, name)) {
    s.interact().record_protection_violation(pos, name);
    return stack;
  }
  if (!s.creative_mode()) {
    const engine::ItemDef& def = s.registry().item_definition(stack.get_name());
    if (def.tool)
      if (auto it = def.tool->dig.find(use.ability(stack.get_name())); it != def.tool->dig.end())
        stack.add_wear(wear_of(it->second));
  }
  engine::SoundParams at;
  at.pos = engine::v3f(pos + engine::v3i{0, 1, 0});
  s.screens().play_sound(engine::SoundSpec{"default_grass_footstep", 1.0}, at);
  s.map().swap_block(pos, *result);
  if (use.after) use.after(pointed);
  return stack;
}

}  // namespace survival
