// The shovels' place handler: a grass block with air above, used on its top or a side,
// becomes a grass path for the wear of one dig.
#include "engine/core/registry.h"
#include "engine/map/map.h"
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

BlockUse grass_path_use(Game& game) {
  BlockUse use;
  use.result = [&game](const engine::PointedThing& pointed) -> std::optional<engine::Node> {
    if (pointed.above.y < pointed.under.y) return std::nullopt;  // the bottom face
    engine::Server& s = game.server();
    const engine::v3i pos = pointed.under;
    engine::Node node = s.map().get_block(pos);
    if (s.registry().group_rating(node.name, "grass_block") != 1) return std::nullopt;
    if (s.map().get_block(pos + engine::v3i{0, 1, 0}).name != "air") return std::nullopt;
    node.name = "vkr_core:grass_path";
    return node;
  };
  use.ability = shovel_ability;
  return use;
}

}  // namespace

engine::OnPlace grass_path_handler(Game& game) {
  return
      [&game, use = grass_path_use(game)](engine::ItemStack stack, const engine::ObjectRef& placer,
                                          const engine::PointedThing& pointed) {
        return std::optional<engine::ItemStack>(
            use_tool_on_block(game, std::move(stack), placer, pointed, use));
      };
}

}  // namespace survival
