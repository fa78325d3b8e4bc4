// Giving a list's items back to the player: into the main list when a stack fits whole,
// else thrown out in front of the player with a pickup delay.
#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kThrowHeight = 1.2;
constexpr double kSpread = 0.2;  // times a whole number from 1 to 3, in x and in z
constexpr double kThrowSpeed = 4;
constexpr double kThrowLift = 2;

// The stack as a dropped item in front of the player; false when it could not be made.
bool throw_out(engine::Server& s, engine::Player& player, const engine::ItemStack& stack) {
  engine::Pcg32& random = s.random();
  engine::v3f pos = player.get_pos();
  pos.y += kThrowHeight;
  pos.x += kSpread * random.next_int(1, 3);
  pos.z += kSpread * random.next_int(1, 3);
  engine::ObjectRef item = s.entities().spawn_item(pos, stack);
  if (!item) return false;
  const engine::v3f look = player.look_dir();
  item->set_velocity(
      {kThrowSpeed * look.x, kThrowSpeed * look.y + kThrowLift, kThrowSpeed * look.z});
  if (engine::Entity* e = item->entity()) vkr_item_entity::kInstaCollect.set(*e, false);
  return true;
}

}  // namespace

bool VkrInventory::return_items(engine::Player& player, const std::string& list, int first) {
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  engine::Inventory& inv = player.inventory();
  bool all_given = true;
  for (int i = std::max(first, 0); i < inv.get_size(list); ++i) {
    const engine::ItemStack stack = inv.get_stack(list, i);
    if (stack.is_empty()) continue;
    if (inv.room_for_item(reg, "main", stack)) {
      inv.add_item(reg, "main", stack);
    } else if (!throw_out(s, player, stack)) {
      // Nowhere to throw it: what fits goes into the main list, the rest stays here.
      inv.set_stack(list, i, inv.add_item(reg, "main", stack));
      s.log().warning("[vkr_inventory] Could not give back " + stack.to_string() + " to " +
                      player.name());
      all_given = false;
      continue;
    }
    inv.set_stack(list, i, engine::ItemStack());
  }
  return all_given;
}

}  // namespace survival
