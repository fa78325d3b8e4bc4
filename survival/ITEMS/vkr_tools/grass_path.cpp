// The shovels' place handler: a grass block with air above, used on its top or a side,
// becomes a grass path for the wear of one dig.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// The dig ability whose uses the grass path wears: the shovel's own.
std::string shovel_ability(const std::string& item) {
  for (const ToolMaterial& m : kToolMaterials)
    if (item == std::string("vkr_tools:shovel_") + m.name)
      return std::string("shovely_dig_") + m.name;
  return "shovely_dig_wood";
}

engine::ItemStack make_grass_path(Game& game, engine::ItemStack stack,
                                  const engine::ObjectRef& placer,
                                  const engine::PointedThing& pointed) {
  if (auto handled = right_click_first(game, stack, placer, pointed)) return *handled;
  if (!pointed.is_node() || pointed.above.y < pointed.under.y) return stack;  // the bottom face
  engine::Server& s = game.server();
  const engine::v3i pos = pointed.under;
  const engine::v3i up = pos + engine::v3i{0, 1, 0};
  if (s.registry().group_rating(s.map().get_block(pos).name, "grass_block") != 1) return stack;
  if (s.map().get_block(up).name != "air") return stack;
  const std::string name = placer_name(placer);
  if (s.interact().is_protected(pos, name)) {
    s.interact().record_protection_violation(pos, name);
    return stack;
  }
  if (!s.creative_mode()) {
    const engine::ItemDef& def = s.registry().item_definition(stack.get_name());
    if (def.tool)
      if (auto it = def.tool->dig.find(shovel_ability(stack.get_name())); it != def.tool->dig.end())
        stack.add_wear(wear_of(it->second));
  }
  engine::SoundParams at;
  at.pos = engine::v3f(up);
  s.screens().play_sound(engine::SoundSpec{"default_grass_footstep", 1.0}, at);
  engine::Node node = s.map().get_block(pos);
  node.name = "vkr_core:grass_path";
  s.map().swap_block(pos, node);
  return stack;
}

}  // namespace

engine::OnPlace grass_path_handler(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(
        make_grass_path(game, std::move(stack), placer, pointed));
  };
}

}  // namespace survival
