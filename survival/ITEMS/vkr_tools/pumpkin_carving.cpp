// The shears' place handler: a faceless pumpkin used on a side gets a face towards that
// side and gives four pumpkin seeds.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kPumpkin = "vkr_farming:pumpkin";
constexpr const char* kPumpkinFace = "vkr_farming:pumpkin_face";
constexpr const char* kSeeds = "vkr_farming:pumpkin_seeds 4";

BlockUse carving_use(Game& game) {
  BlockUse use;
  use.result = [&game](const engine::PointedThing& pointed) -> std::optional<engine::Node> {
    const engine::v3i pos = pointed.under;
    const engine::v3i front = pointed.above;
    // Only a side face: the cell in front lies at the pumpkin's height, beside it.
    if (front.y != pos.y || front == pos) return std::nullopt;
    engine::Node node = game.server().map().get_block(pos);
    if (node.name != kPumpkin) return std::nullopt;
    node.name = kPumpkinFace;
    node.state = engine::dir_to_facing(engine::v3f(pos - front));
    return node;
  };
  use.ability = [](const std::string&) { return std::string("shearsy_dig"); };
  use.after = [&game](const engine::PointedThing& pointed) {
    engine::Server& s = game.server();
    s.entities().spawn_item(engine::v3f(pointed.above), s.registry().make_stack(kSeeds));
  };
  return use;
}

}  // namespace

engine::OnPlace pumpkin_carving_handler(Game& game) {
  return [&game, use = carving_use(game)](engine::ItemStack stack, const engine::ObjectRef& placer,
                                          const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(
        use_tool_on_block(game, std::move(stack), placer, pointed, use));
  };
}

}  // namespace survival
