// Loading the dropped-item package: the entity kind that takes the platform's dropped-item
// name, the pickup magnet, the drop handling and the default discard handler.
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

#include <memory>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

engine::EntityKind item_kind(VkrItemEntity& items) {
  engine::EntityKind k;
  engine::ObjectProperties& p = k.initial_properties;
  p.max_health = 1;
  p.physical = true;
  p.collide_with_objects = false;
  p.collision_box = engine::Box{{-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}};
  p.selection_box = p.collision_box;
  p.pointable = false;
  p.visual = "wielded_item";
  p.visual_size = {0.4, 0.4, 0.4};
  p.textures = {""};
  p.visible = false;
  p.infotext = "";
  k.slots = item_fields::slot_names();
  // No punch and no right-click handler: punching never collects an item.
  k.on_activate = [&items](engine::Entity& self, const std::string& data, double away) {
    items.on_activate(self, data, away);
  };
  k.on_step = [&items](engine::Entity& self, double dtime, const engine::MoveResult&) {
    items.on_step(self, dtime);
  };
  k.get_saved_data = [&items](engine::Entity& self) { return items.saved_data(self); };
  k.set_item = [&items](engine::Entity& self, const std::string& item) {
    items.set_item(self, item);
  };
  return k;
}

}  // namespace

void load_vkr_item_entity(Game& game) {
  engine::Server& s = game.server();
  game.vkr_item_entity = std::make_unique<VkrItemEntity>(s);
  VkrItemEntity& items = *game.vkr_item_entity;
  items.lifetime = s.settings().get_number("item_entity_ttl", 300);
  // Read at every dig, so that a changed setting counts at once.
  s.settings().declare("vkr_doTileDrops", engine::Settings::kReadAsBool);

  s.entities().register_entity(std::string(":") + VkrItemEntity::kKind, item_kind(items));
  s.scheduler().on_step([&items](double dtime) { items.magnet_step(dtime); });
  s.interact().set_drop_handler(
      [&items](const engine::DigOutcome& dig) { items.drop_handling(dig); });

  // Every item registered from here on without a discard handler of its own gets this
  // package's; placing stays the platform's.
  engine::Registry& reg = s.registry();
  for (const engine::ItemDef* def : reg.registered_items())
    if (!def->origin_package.empty()) {
      s.log().warning(
          "[vkr_item_entity] Loaded after items were registered: they keep the platform's discard "
          "handler");
      break;
    }
  reg.set_default_handlers(
      [&s](engine::ItemStack stack, const engine::ObjectRef& placer,
           const engine::PointedThing& pointed) {
        return s.interact().default_place(std::move(stack), placer, pointed);
      },
      [&items](engine::ItemStack stack, const engine::ObjectRef& dropper, engine::v3f pos) {
        return items.discard(std::move(stack), dropper, pos);
      });

  if (s.settings().get_bool("log_mods", false)) s.log().action("vkr_item_entity loaded");
}

}  // namespace survival
