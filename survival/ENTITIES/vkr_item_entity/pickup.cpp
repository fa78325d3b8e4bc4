// The pickup magnet: every step it pulls the dropped items near each living player
// toward a point above the player's feet and puts those that reach it into the main
// list, unlocking the pickup achievements.
#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace f = item_fields;

namespace {

// A magnet cycle: pulling while the item's timer is in [0, magnet_time); past this the
// item is let go and its timer starts again from kRestartAt.
constexpr double kReleaseAfter = 1.0;
constexpr double kRestartAt = -0.75;
constexpr double kPickupHearing = 16;

struct PickupAchievement {
  const char* item;  // an item name, or "group:" and a group
  const char* id;
};

// Tested in this order; the first match is unlocked.
constexpr PickupAchievement kPickupAchievements[] = {
    {"group:tree", "vkr:mineWood"},
    {"vkr_mobitems:blaze_rod", "vkr:blazeRod"},
    {"vkr_mobitems:leather", "vkr:killCow"},
    {"vkr_core:diamond", "vkr:diamonds"},
};

}  // namespace

void VkrItemEntity::magnet_step(double dtime) {
  const ItemDropSettings& st = item_drop_settings;
  const engine::Registry& reg = server_.registry();
  const bool damage = server_.damage_enabled();
  for (engine::Player* player : server_.players().connected_players()) {
    if (!player || !player->is_valid() || (damage && player->health() <= 0)) continue;
    const engine::v3f point = player->get_pos() + engine::v3f{0, st.player_collect_height, 0};
    for (const engine::ObjectRef& o :
         server_.entities().objects_in_radius(point, st.radius_magnet)) {
      if (!is_dropped_item(*o)) continue;
      engine::Entity& item = *o->entity();
      const engine::Value& timer_field = f::kMagnetTimer.value(item);
      if (!timer_field.is_number() || f::flag(item, f::kRemoved)) continue;
      if (!f::flag(item, f::kInstaCollect) && !(f::number(item, f::kAge) > st.age)) continue;

      double timer = timer_field.as_number() + dtime;
      bool collected = false;
      if (timer >= 0 && timer < st.magnet_time) {
        const std::string& text = f::text(item, f::kItemstring);
        const engine::ItemStack stack = reg.make_stack(text);
        if (player->inventory().room_for_item(reg, "main", stack)) {
          if (engine::distance(item.get_pos(), point) > st.radius_collect) {
            pull(item, point);
          } else if (!text.empty()) {
            collect(item, *player, stack);
            collected = true;
          }
        }
      }
      if (collected) continue;
      if (timer > kReleaseAfter) {
        timer = kRestartAt;
        f::put(item, f::kMagnetActive, false);
      } else if (timer < 0) {
        timer += dtime;  // a waiting item counts up at twice the speed
      }
      f::put(item, f::kMagnetTimer, timer);
    }
  }
}

void VkrItemEntity::pull(engine::Entity& item, engine::v3f point) {
  f::put(item, f::kMagnetActive, true);
  f::put(item, f::kCollectorTimer, 0.0);
  disable_physics(item);
  item.move_to((item.get_pos() + point) / 2);
  std::weak_ptr<engine::Object> weak = item.weak_from_this();
  server_.scheduler().defer(0, [weak] {
    std::shared_ptr<engine::Object> obj = weak.lock();
    if (obj && obj->is_valid()) obj->set_acceleration({0, 0, 0});
  });
}

void VkrItemEntity::collect(engine::Entity& item, engine::Player& player,
                            const engine::ItemStack& stack) {
  player.inventory().add_item(server_.registry(), "main", stack);
  engine::SoundParams at;
  at.pos = player.get_pos();
  at.distance = kPickupHearing;
  server_.screens().play_sound({"item_drop_pickup", 1.0}, at);
  unlock_pickup_achievement(player, stack.get_name());
  remove_item(item);
}

void VkrItemEntity::unlock_pickup_achievement(engine::Player& player, const std::string& item) {
  const engine::Registry& reg = server_.registry();
  for (const PickupAchievement& a : kPickupAchievements) {
    if (!reg.item_matches(item, a.item)) continue;
    server_.screens().unlock_achievement(player.name(), a.id);
    return;
  }
}

}  // namespace survival
