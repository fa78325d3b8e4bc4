// The shears' place handler: a faceless pumpkin used on a side gets a face towards that
// side and gives four pumpkin seeds.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kPumpkin = "vkr_farming:pumpkin";
constexpr const char* kPumpkinFace = "vkr_farming:pumpkin_face";
constexpr const char* kSeeds = "vkr_farming:pumpkin_seeds 4";

engine::ItemStack carve(Game& game, engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
  if (auto handled = right_click_first(game, stack, placer, pointed)) return *handled;
  if (!pointed.is_node()) return stack;
  const engine::v3i pos = pointed.under;
  const engine::v3i front = pointed.above;
  // Only a side face: the cell in front lies at the pumpkin's height, beside it.
  if (front.y != pos.y || front == pos) return stack;
  engine::Server& s = game.server();
  if (s.map().get_block(pos).name != kPumpkin) return stack;
  const std::string name = placer_name(placer);
  if (s.interact().is_protected(pos, name)) {
    s.interact().record_protection_violation(pos, name);
    return stack;
  }
  if (!s.creative_mode()) {
    const engine::ItemDef& def = s.registry().item_definition(stack.get_name());
    if (def.tool)
      if (auto it = def.tool->dig.find("shearsy_dig"); it != def.tool->dig.end())
        stack.add_wear(wear_of(it->second));
  }
  engine::SoundParams at;
  at.pos = engine::v3f(pos + engine::v3i{0, 1, 0});
  s.screens().play_sound(engine::SoundSpec{"default_grass_footstep", 1.0}, at);
  engine::Node node = s.map().get_block(pos);
  node.name = kPumpkinFace;
  node.state = engine::dir_to_facing(engine::v3f(pos - front));
  s.map().swap_block(pos, node);
  s.entities().spawn_item(engine::v3f(front), s.registry().make_stack(kSeeds));
  return stack;
}

}  // namespace

engine::OnPlace pumpkin_carving_handler(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(carve(game, std::move(stack), placer, pointed));
  };
}

}  // namespace survival
