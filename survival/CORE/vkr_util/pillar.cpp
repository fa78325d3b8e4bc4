// Pillar placement: a pillar-like block lies along the axis of the face the player clicks,
// or across it while the player sneaks.
#include <cstdlib>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/game.h"

namespace survival {

namespace {

enum class Axis { X, Y, Z };

// The axis along which the pointed cell and the cell in front of the clicked face differ.
std::optional<Axis> clicked_axis(const engine::PointedThing& pointed) {
  // For under (0,30,0) and above (1,30,0) the difference is (1,0,0), which gives X. The sum is 0
  // for equal cells and 2 or more for diagonal or distant ones, and those have no clicked face.
  const engine::v3i d = pointed.above - pointed.under;
  if (std::abs(d.x) + std::abs(d.y) + std::abs(d.z) != 1) return std::nullopt;
  if (d.x != 0) return Axis::X;
  if (d.y != 0) return Axis::Y;
  return Axis::Z;
}

// The horizontal facing nearest to where the placer looks (0 +Z, 1 +X, 2 -Z, 3 -X).
uint8_t look_facing(const engine::ObjectRef& placer) {
  // Without a placer the facing is 0, which pillar_state treats as looking along z.
  if (!placer) return 0;
  if (engine::Player* player = placer->as_player())
    return engine::dir_to_facing(player->look_dir());
  return engine::dir_to_facing(engine::yaw_to_dir(placer->yaw()));
}

// The tests pin the states as 0 for upright, 12 along x and 6 along z. A side face alone decides
// its result, while a top or bottom face needs the facing once invert_wall is set: facing 3 (-X)
// then gives 12, facing 0 gives 6.
uint8_t pillar_state(Axis face, uint8_t facing, bool invert_wall) {
  const bool looks_along_x = facing == 1 || facing == 3;
  switch (face) {
    case Axis::Y:
      if (!invert_wall) return kPillarUpright;
      return looks_along_x ? kPillarAlongX : kPillarAlongZ;
    case Axis::X: return invert_wall ? kPillarUpright : kPillarAlongX;
    case Axis::Z: return invert_wall ? kPillarUpright : kPillarAlongZ;
  }
  return kPillarUpright;
}

// An absent cell and an "ignore" block both count as not loaded.
bool loaded(engine::Map& map, engine::v3i pos) {
  const std::optional<engine::Node> node = map.get_block_or_absent(pos);
  return node && node->name != "ignore";
}

// A name without a definition is not replaceable, so an unknown block is never overwritten.
bool is_replaceable(const engine::Registry& reg, const std::string& name) {
  const engine::NodeDef* def = reg.block(name);
  return def && def->replaceable;
}

}  // namespace

// Gives a stack back only when an item was used up. Every refusal, a right-click handler and an
// infinite stack give nullopt, so nullopt does not mean that nothing was placed.
std::optional<engine::ItemStack> VkrUtil::rotate_axis_and_place(engine::ItemStack stack,
                                                                const engine::ObjectRef& placer,
                                                                const engine::PointedThing& pointed,
                                                                bool infinitestacks,
                                                                bool invert_wall) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  if (!pointed.is_node() || !loaded(map, pointed.under)) return std::nullopt;

  const engine::Node under = map.get_block(pointed.under);
  // The handler runs whether or not the placer sneaks, and its result is dropped.
  if (const engine::NodeDef* def = reg.block(under.name); def && def->on_right_click) {
    auto handler = def->on_right_click;
    handler(pointed.under, under, placer, stack, pointed);
    return std::nullopt;
  }

  const std::optional<Axis> face = clicked_axis(pointed);
  if (!face) return std::nullopt;
  const uint8_t facing = look_facing(placer);
  if (!loaded(map, pointed.above)) return std::nullopt;
  // A replaceable pointed block gives up its own cell; otherwise the pillar goes in front of the
  // clicked face.
  const engine::v3i target = is_replaceable(reg, under.name) ? pointed.under : pointed.above;

  const std::string name = placer ? placer->player_name() : std::string();
  // Protection is tested before occupancy, so a click at a protected cell records a violation even
  // when the cell is full.
  if (s.interact().is_protected(target, name)) {
    s.interact().record_protection_violation(target, name);
    return std::nullopt;
  }
  if (!is_replaceable(reg, map.get_block(target).name)) return std::nullopt;

  // Only a registered block is set; an item of another kind never becomes an unknown block.
  const engine::NodeDef* placed = reg.block(reg.resolve_alias(stack.get_name()));
  if (stack.is_empty() || !placed) return std::nullopt;
  // The item is taken only after the map accepted the block, so a failed set costs nothing.
  if (!map.set_block(target,
                     engine::Node{placed->name, 0, pillar_state(*face, facing, invert_wall)}))
    return std::nullopt;
  if (infinitestacks) return std::nullopt;
  stack.take(1);
  return stack;
}

// The stack is passed on as a copy, which leaves the untouched one to return when
// rotate_axis_and_place gives nullopt. A placer that is no player counts as not sneaking.
engine::ItemStack VkrUtil::rotate_axis(engine::ItemStack stack, const engine::ObjectRef& placer,
                                       const engine::PointedThing& pointed) {
  const bool creative = game_.server().settings().get_bool("creative_mode", false);
  const engine::Player* player = engine::player_of(placer);
  const bool sneaking = player && player->controls().sneak;
  if (std::optional<engine::ItemStack> used =
          rotate_axis_and_place(stack, placer, pointed, creative, sneaking))
    return *used;
  return stack;
}

engine::OnPlace VkrUtil::rotate_axis_handler() {
  // Captures this, so the VkrUtil must outlive every block definition that holds the handler.
  return [this](engine::ItemStack stack, const engine::ObjectRef& placer,
                const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(rotate_axis(std::move(stack), placer, pointed));
  };
}

}  // namespace survival
