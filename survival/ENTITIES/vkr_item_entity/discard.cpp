// The discard handler of every item without its own: a player throws the stack, or one
// item while sneaking, from above the feet along the look direction, with a pickup delay.
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace {

constexpr double kThrowHeight = 1.2;
constexpr double kThrowSpeed = 4;
constexpr double kThrowLift = 2;

}  // namespace

engine::ItemStack VkrItemEntity::discard(engine::ItemStack stack, const engine::ObjectRef& dropper,
                                         engine::v3f pos) {
  engine::Player* player = engine::player_of(dropper);
  // Not thrown: the whole stack stays where it was.
  if (!player || stack.is_empty()) return stack;
  const int count = player->controls().sneak ? 1 : stack.get_count();
  engine::ItemStack rest = stack;
  const engine::ItemStack thrown = rest.take(count);
  engine::ObjectRef item =
      server_.entities().spawn_item(pos + engine::v3f{0, kThrowHeight, 0}, thrown);
  if (!item) return stack;
  const engine::v3f look = player->look_dir();
  item->set_velocity(
      {kThrowSpeed * look.x, kThrowSpeed * look.y + kThrowLift, kThrowSpeed * look.z});
  item_fields::put(*item->entity(), item_fields::kInstaCollect, false);
  return rest;
}

}  // namespace survival
